// Drawers of sets saved under other conditions: conversion into a drawer without enclosure
// services, and the repair of four enclosure types saved by an older program level.
#include "core/attrtypes.h"
#include "model/disk/alias.h"
#include "model/host/host.h"
#include "model/tests/encl.h"

namespace kovra {
namespace {

using namespace test;

// A set with the program's own rules file installed.
class ShippedRules : public ::testing::Test {
 protected:
  ShippedRules() : rules(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul") {
    NetworkImages::setRules(&rules);
    set.open();
    eventLog::instance().clear();
  }
  ~ShippedRules() override {
    eventLog::instance().clear();
    NetworkImages::setRules(nullptr);
  }
  static std::vector<std::string> texts(int type) {
    std::vector<std::string> found;
    for (const LoggedEvent& e : eventLog::instance().entries())
      if (e.type() == type) found.push_back(e.text());
    return found;
  }

  RuleSet rules;
  NetworkImages set{NetworkImages::planMode};
};

TEST_F(ShippedRules, OnlyTheFourOlderTypesAreMigrated) {
  auto* plain = new DumbDrawer(set);
  EXPECT_TRUE(plain->migrate395toC2().empty());
  plain->setType("Storage Enclosure");
  plain->add(*new Blank(set, true), 12, true);
  EXPECT_TRUE(plain->migrate395toC2().empty());
  EXPECT_TRUE(eventLog::instance().entries().empty());

  for (const char* type : {"VexilDrawer", "VexilTower", "CorvidwingDrawer", "CorvidwingTower"}) {
    eventLog::instance().clear();
    auto* drawer = new DumbDrawer(set);
    drawer->setType(type);
    drawer->add(*new PhysicalDisk(set), 3, true);
    EXPECT_TRUE(drawer->migrate395toC2().empty()) << type;
    EXPECT_EQ(texts(40), std::vector<std::string>{drawer->uniqueId() + resourceText(12466)});
  }
}

TEST_F(ShippedRules, UpperSlotsHaveTheirPortsExchangedOrTheirFixedDisksTakenOut) {
  auto* drawer = new DumbDrawer(set);
  drawer->setType("Vexil 16-Slot Drawer");
  auto* planned = new PhysicalDisk(set);
  auto* blank = new Blank(set, true);
  auto* fixed = new PhysicalDisk(set);
  auto* lower = new PhysicalDisk(set);
  drawer->slot(12)->replaceDevice(planned, true);
  drawer->slot(14)->replaceDevice(blank, true);
  drawer->slot(9)->replaceDevice(fixed, true);
  drawer->slot(8)->replaceDevice(lower, true);
  auto* adapter = new IntController(set);
  Connection* toPlanned = planned->makeConnection(2, adapter, 1);
  Port* plannedTwo = planned->port(2);
  Port* blankOne = blank->port(1);
  for (PhysicalDisk* d : {fixed, lower}) d->port(1)->iValidPortNumber = 1;
  Port* lowerOne = lower->port(1);

  const DrawerChanges changes = drawer->migrate395toC2();
  EXPECT_EQ(planned->port(1), plannedTwo);
  EXPECT_EQ(planned->getConnection(1), toPlanned);
  EXPECT_EQ(blank->port(2), blankOne);
  EXPECT_EQ(fixed->slot(), nullptr);
  EXPECT_EQ(lower->slot(), drawer->slot(8));
  EXPECT_EQ(lower->port(1), lowerOne);
  EXPECT_TRUE(changes.iAddedDevices.empty());
  EXPECT_TRUE(changes.iRemovedDevices.empty());
  EXPECT_EQ(texts(21), std::vector<std::string>{drawer->uniqueId() + resourceText(12467)});
  EXPECT_EQ(texts(40), (std::vector<std::string>{drawer->uniqueId() + resourceText(12466),
                                                 drawer->uniqueId() + resourceText(12468)}));
}

TEST_F(ShippedRules, ADrawerBecomesADumbOneWithTheSameSlotsAndElements) {
  set.setMode(NetworkImages::liveMode);
  auto* smart = set.addSmartDrawer(new SmartDrawer(ResourceId(1, 15, 0, "E7"), set));
  smart->setAttribute(std::make_unique<ProductIdAttribute>(10000, "VEXIL-D16", "", "", ""));
  static_cast<SmartDrawer*>(smart)->identifyRule();
  ASSERT_EQ(smart->ruleName(), "VexilDrawer");
  Host* host = set.addHost("h1");
  smart->setAttribute(std::make_unique<StringAttribute>(5, "enc"), *host);
  smart->setDiscoverHost(host);
  smart->setAttribute(std::make_unique<StringAttribute>(14, "there"), *host);
  const std::vector<Slot*> slots = smart->slots();
  const std::vector<Resiliency*> elements = smart->resiliencyElements();
  ASSERT_EQ(slots.size(), 16u);
  ASSERT_EQ(elements.size(), 4u);
  ResourceId rd(1, 7, 0, "D");
  auto* disk = new PhysicalDisk(rd, set);
  set.defaultNetwork()->addPhysicalDisk(disk);
  slots[2]->replaceDevice(disk, true);

  auto copy = std::make_unique<DumbDrawer>(*smart);  // smart stays in the set, emptied
  EXPECT_EQ(copy->slots(), slots);
  EXPECT_EQ(copy->resiliencyElements(), elements);
  for (Slot* s : copy->slots()) EXPECT_EQ(&s->drawer(), copy.get());
  for (Resiliency* r : copy->resiliencyElements()) EXPECT_EQ(&r->drawer(), copy.get());
  EXPECT_EQ(copy->rule(), smart->rule());
  EXPECT_EQ(copy->uniqueId(), smart->uniqueId());
  EXPECT_EQ(copy->resourceId(), smart->resourceId());
  EXPECT_EQ(copy->locationString(), "there");
  EXPECT_TRUE(copy->aliases().empty());
  EXPECT_EQ(copy->discoverHost(), nullptr);
  EXPECT_TRUE(copy->inSync());
  EXPECT_EQ(disk->slot(), slots[2]);
  EXPECT_TRUE(smart->slots().empty());
  EXPECT_TRUE(smart->resiliencyElements().empty());
  EXPECT_TRUE(set.dumbDrawers().empty());  // the caller files it
  set.addDumbDrawer(copy.release());
}

}  // namespace
}  // namespace kovra
