// Drawers: kinds, construction, state, rule, geometry, wiring and resiliency elements.
#include <functional>
#include <thread>

#include "core/attrtypes.h"
#include "core/resattrs.h"
#include "model/tests/encl.h"

namespace kovra {
namespace {

using namespace test;

using DrawerKinds = EnclosureSet;

TEST_F(DrawerKinds, APlannedDrawerHasSixteenEmptySlotsAndNoRuleAndIsInTheSet) {
  auto* drawer = new DumbDrawer(set);
  ASSERT_EQ(drawer->slots().size(), 16u);
  for (int n = 1; n <= 16; ++n) {
    ASSERT_NE(drawer->slot(n), nullptr);
    EXPECT_EQ(drawer->slot(n)->physicalDevice(), nullptr);
    EXPECT_EQ(drawer->slot(n)->contents(), Slot::contentsNothing);
  }
  EXPECT_EQ(drawer->slot(0), nullptr);
  EXPECT_EQ(drawer->type(), "");
  EXPECT_FALSE(drawer->isNew());
  EXPECT_EQ(set.dumbDrawers().elements(), std::vector<Drawer*>{drawer});
  EXPECT_EQ(raisedText([&] { drawer->ruleName(); }), kAssert + "iRule != NULL");
  EXPECT_EQ(raisedText([&] { drawer->validate(true); }), kAssert + "iRule != NULL");
  EXPECT_EQ(raisedText([&] { drawer->whatRuleAmI(true); }), "WhatRuleAmI is not implemented !!!");
}

TEST_F(DrawerKinds, PlannedDrawersTakeConsecutiveNamesAndIdsADiscoveredOneOnlyAName) {
  auto* first = new DumbDrawer(set);
  auto* second = new DumbDrawer(set);
  EXPECT_EQ(first->uniqueId(), "DRAWER1");
  EXPECT_EQ(second->uniqueId(), "DRAWER2");
  EXPECT_EQ(first->resourceId(), ResourceId("DRAWER1"));
  EXPECT_EQ(second->resourceId(), ResourceId("DRAWER2"));
  EXPECT_EQ(raisedText([&] { SmartDrawer(ResourceId(1, 15, 0, "E"), set); }),
            kAssert + "true == netImage.isLiveMode()");
  set.setMode(NetworkImages::liveMode);
  SmartDrawer found(ResourceId(1, 15, 0, "E"), set);
  EXPECT_EQ(found.resourceId(), ResourceId(1, 15, 0, "E"));
  EXPECT_TRUE(found.slots().empty());
  EXPECT_TRUE(found.isNew());
  EXPECT_TRUE(found.gatheredFullAttrs());
  EXPECT_TRUE(set.smartDrawers().empty());
  auto* third = new DumbDrawer(set);
  EXPECT_EQ(third->resourceId(), ResourceId("DRAWER3"));
  EXPECT_EQ(third->uniqueId(), "DRAWER5");  // the two refused and found drawers took names
}

TEST_F(DrawerKinds, AStateUpdateNotifiesAndAPlannedDrawerAlwaysReportsGood) {
  auto* drawer = new DumbDrawer(set);
  EXPECT_EQ(
      countNotifications(
          *drawer, NetworkResource::stateChangedId,
          [&] { EXPECT_TRUE(drawer->updateState(kEventChanged, drawer->state().iRealState)); }),
      1);
  EXPECT_TRUE(drawer->isModifiedAttribute());
  EXPECT_EQ(drawer->realState(), SC_Good);
  EXPECT_EQ(drawer->stateText(), resourceText(12260));
  EXPECT_EQ(countNotifications(*drawer, NetworkResource::stateChangedId,
                               [&] { EXPECT_TRUE(drawer->clearChanges()); }),
            1);
  EXPECT_EQ(countNotifications(*drawer, NetworkResource::stateChangedId,
                               [&] { EXPECT_FALSE(drawer->clearChanges()); }),
            0);
  EXPECT_EQ(countNotifications(*drawer, NetworkResource::syncChangedId,
                               [&] {
                                 EXPECT_TRUE(drawer->setSync(true));
                                 EXPECT_FALSE(drawer->setSync(true));
                               }),
            1);
}

TEST_F(DrawerKinds, EveryEnclosureServiceOfAPlannedDrawerFailsItsCheck) {
  DumbDrawer& drawer = *new DumbDrawer(set);
  ResiliencyStateRefColl states;
  PhysicalDevice* found = nullptr;
  Port* port = nullptr;
  const std::vector<std::function<void()>> calls{
      [&] { drawer.setResilStates(states); },
      [&] { drawer.createBlanks(); },
      [&] { drawer.swapPorts(); },
      [&] { drawer.reRouteConn(nullptr); },
      [&] { drawer.findOpenPort(nullptr, 1, found, port, nullptr, nullptr); },
      [&] { drawer.makeBackPlaneConns(*drawer.slot(1), 1); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(raisedText(calls[i]), kAssert + "false") << "call " << i;
  EXPECT_EQ(raisedText([&] { drawer.availablePortsFor(0, false); }), "not implemented");
}

// ---- Geometry without a rule

TEST_F(DrawerKinds, WithoutARuleTheGeometryFollowsTheSlotCount) {
  struct Case {
    int maxSlot;  // 0: the enclosure reports none
    int slots, ports;
    IPoint first, last, state, sesId;
  };
  const std::vector<Case> cases{
      {0, 16, 32, {0, -105}, {0, 105}, {20, 105}, {-36, 105}},
      {8, 8, 16, {0, -49}, {0, 49}, {20, 49}, {-36, 49}},
      {7, 7, 14, {0, -35}, {0, 49}, {20, 49}, {-36, 49}},
  };
  for (const Case& c : cases) {
    auto* drawer = new DumbDrawer(set);
    if (c.maxSlot) drawer->setAttribute(std::make_unique<SesValueAttribute>(11300, c.maxSlot));
    ITrace::Capture trace;
    EXPECT_EQ(drawer->numberOfSlots(), c.slots) << c.maxSlot;
    const std::vector<std::string> lines = trace.lines();
    const auto defaulted =
        std::count(lines.begin(), lines.end(),
                   " Drawer::numberOfSlots not found...defaulting to SES_MAXSLOTS");
    EXPECT_EQ(defaulted, c.maxSlot ? 0 : 1);
    EXPECT_EQ(drawer->numberOfPorts(), c.ports);
    EXPECT_EQ(drawer->numberOfQuadrants(), 0);
    EXPECT_EQ(drawer->slotOffset(1), c.first);
    EXPECT_EQ(drawer->slotOffset(c.slots), c.last);
    EXPECT_EQ(drawer->stateOffset(), c.state);
    EXPECT_EQ(drawer->SESIdentifierOffset(), c.sesId);
    EXPECT_EQ(drawer->externalPortName(1), "");
  }
}

TEST_F(DrawerKinds, WithoutARuleEverySlotPortHasAnExternalPortOfItsOwn) {
  auto* drawer = new DumbDrawer(set);
  const std::vector<std::pair<DrawerPort, DrawerPort>> wiring{
      {DrawerPort::externalPort(1), DrawerPort::slotPort(1, 2)},
      {DrawerPort::externalPort(2), DrawerPort::slotPort(1, 1)},
      {DrawerPort::externalPort(3), DrawerPort::slotPort(2, 2)},
      {DrawerPort::slotPort(5, 1), DrawerPort::externalPort(10)},
      {DrawerPort::slotPort(5, 2), DrawerPort::externalPort(9)},
      {DrawerPort::slotPort(16, 2), DrawerPort::externalPort(31)},
  };
  for (auto& [from, to] : wiring) EXPECT_EQ(drawer->connectionTo(from), to);
  for (int s = 1; s <= 16; ++s) {
    EXPECT_EQ(drawer->neighbourSlot(s, 1), 0);
    EXPECT_EQ(drawer->neighbourSlot(s, 2), 0);
    EXPECT_TRUE(drawer->isBoundarySlot(s));
  }
  EXPECT_EQ(drawer->slotOfDrawerPort(3), 2);
  EXPECT_FALSE(drawer->isResiliencyPair(DrawerPort::slotPort(1, 1), DrawerPort::slotPort(2, 2)));
  auto* disk = new PhysicalDisk(set);
  auto* adapter = new IntController(set);
  Blank blank(set, false);
  EXPECT_TRUE(drawer->isValidDevice(*disk));
  EXPECT_TRUE(drawer->isValidDevice(blank));
  EXPECT_FALSE(drawer->isValidDevice(*adapter));
}

TEST_F(DrawerKinds, RefreshingAPlannedDrawerKeepsItsType) {
  auto* drawer = new DumbDrawer(set);
  drawer->setType("Plan16");
  EXPECT_EQ(countNotifications(*drawer, Drawer::typeChangeId, [&] { drawer->refresh(); }), 0);
  EXPECT_EQ(drawer->ruleName(), "Plan16");
  EXPECT_TRUE(eventLog::instance().entries().empty());
}

TEST_F(DrawerKinds, TheQuadrantLayoutNeedsARule) {
  auto* drawer = new DumbDrawer(set);
  const std::vector<std::function<void()>> calls{
      [&] { drawer->slotsInQuad(1); },
      [&] { drawer->quadrantOffset(1); },
      [&] { drawer->slotOffsetInQuadrant(1); },
      [&] { drawer->stateOffsetInQuadrant(); },
      [&] { drawer->SESIdentifierOffsetInQuadrant(); },
  };
  for (auto& call : calls) EXPECT_EQ(raisedText(call), kAssert + "iRule != NULL");
  drawer->setType("Planned Sixteen");
  EXPECT_EQ(drawer->numberOfQuadrants(), 4);
  EXPECT_EQ(drawer->slotsInQuad(2), (std::vector<std::int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(drawer->quadrantOffset(4), (IPoint{0, 96}));
  EXPECT_EQ(drawer->slotOffset(16), (IPoint{0, 105}));
  EXPECT_EQ(drawer->externalPortName(8), "J8");
  EXPECT_EQ(drawer->numberOfPorts(), 8);
  EXPECT_EQ(drawer->neighbourSlot(2, 1), 1);
  EXPECT_EQ(drawer->neighbourSlot(4, 2), 0);
  EXPECT_FALSE(drawer->isBoundarySlot(3));
  EXPECT_TRUE(drawer->isBoundarySlot(5));
  EXPECT_EQ(drawer->slotOfDrawerPort(8), 16);
}

// ---- The rule

TEST_F(DrawerKinds, SetTypeRebuildsSlotsAndElementsOnlyWhenTheRuleChanges) {
  auto* drawer = new DumbDrawer(set);
  auto* disk = new PhysicalDisk(set);
  drawer->slot(3)->replaceDevice(disk, true);
  EXPECT_EQ(
      countNotifications(*drawer, Drawer::typeChangeId, [&] { drawer->setType("Eight In A Row"); }),
      1);
  EXPECT_EQ(drawer->slots().size(), 8u);
  EXPECT_EQ(disk->slot(), nullptr);  // detached, not deleted
  EXPECT_EQ(drawer->ruleName(), "Eight");
  ASSERT_EQ(drawer->resiliencyElements().size(), 1u);  // both pairs have the key 1

  drawer->setType("Plan16");
  drawer->slot(3)->replaceDevice(disk, true);
  Resiliency* element = drawer->getResiliency(4);
  ASSERT_NE(element, nullptr);
  drawer->setAttribute(std::make_unique<StringAttribute>(38, "S1"));
  EXPECT_EQ(countNotifications(*drawer, Drawer::typeChangeId,
                               [&] { drawer->setType("Planned Sixteen"); }),
            0);
  EXPECT_EQ(drawer->slot(3)->physicalDevice(), disk);
  EXPECT_EQ(drawer->getResiliency(4), element);
  EXPECT_EQ(drawer->getAttribute(8), "Plan-VPD");
  EXPECT_EQ(raisedText([&] { drawer->getAttribute(38); }), "Drawer  does not have attribute 38");
}

TEST_F(DrawerKinds, ARefusedRuleLeavesTheDrawerAsItWas) {
  auto* drawer = new DumbDrawer(set);
  drawer->setType("Plan16");
  const std::vector<Slot*> slots = drawer->slots();
  const std::vector<Resiliency*> elements = drawer->resiliencyElements();
  struct Case {
    std::string type, text;
  };
  for (const Case& c :
       std::vector<Case>{{"Resilient To A Drawer Port", "throw rules specified drawer ports"},
                         {"No Such Drawer", "Drawer Rule Not Found"}}) {
    EXPECT_EQ(countNotifications(
                  *drawer, Drawer::typeChangeId,
                  [&] { EXPECT_EQ(raisedText([&] { drawer->setType(c.type); }), c.text); }),
              0);
    EXPECT_EQ(drawer->ruleName(), "Plan16");
    EXPECT_EQ(drawer->slots(), slots);
    EXPECT_EQ(drawer->resiliencyElements(), elements);
    EXPECT_EQ(drawer->getAttribute(8), "Plan-VPD");
  }
}

TEST_F(DrawerKinds, TheFirstResiliencyPairHoldingAPortDecides) {
  auto* drawer = new DumbDrawer(set);
  drawer->setType("Eight");
  const auto s = [](int slot, int port) { return DrawerPort::slotPort(slot, port); };
  EXPECT_TRUE(drawer->isResiliencyPair(s(1, 1), s(2, 2)));
  EXPECT_TRUE(drawer->isResiliencyPair(s(2, 2), s(1, 1)));
  EXPECT_FALSE(drawer->isResiliencyPair(s(1, 1), s(3, 2)));
  EXPECT_FALSE(drawer->isResiliencyPair(s(4, 1), s(5, 2)));
}

TEST_F(DrawerKinds, ResiliencyElementsAreNamedAndKeyedByTheirSlots) {
  auto* drawer = new DumbDrawer(set);
  drawer->setType("Plan16");
  struct Case {
    int slot;
    std::string id;
    int key, other, resilPort;
    std::vector<int> ports;
  };
  const std::vector<Case> cases{
      {1, "116", 1, 16, 1, {1, 8}},
      {16, "116", 1, 1, 2, {1, 8}},
      {8, "98", 8, 9, 2, {5, 4}},
      {4, "45", 4, 5, 2, {2, 3}},
  };
  for (const Case& c : cases) {
    Resiliency* element = drawer->getResiliency(c.slot);
    ASSERT_NE(element, nullptr) << c.slot;
    EXPECT_EQ(element->resourceId(), ResourceId(c.id)) << c.slot;
    EXPECT_EQ(element->lowestSlot(), c.key);
    EXPECT_EQ(element->otherSlot(c.slot), c.other);
    EXPECT_EQ(element->iPorts, c.ports) << c.slot;
    EXPECT_EQ(element->iOpenFlag, 1);
    EXPECT_EQ(element->whatClassAmI(), CT_Resiliency);
    EXPECT_EQ(drawer->getResilPort(c.slot), c.resilPort) << c.slot;
  }
  EXPECT_EQ(drawer->getResiliency(2), nullptr);
  EXPECT_EQ(drawer->getResilPort(2), 0);
  EXPECT_EQ(drawer->getResiliency(8)->otherSlot(3), 9);  // not in the pair: the first slot

  // A closed element bridges the outward slot port to the other slot's resilient port.
  EXPECT_EQ(drawer->backplaneNeighbour(1, 1), DrawerPort::externalPort(1));
  drawer->getResiliency(1)->iOpenFlag = 0;
  EXPECT_EQ(drawer->backplaneNeighbour(1, 1), DrawerPort::slotPort(16, 2));
  EXPECT_EQ(drawer->backplaneNeighbour(16, 2), DrawerPort::slotPort(1, 1));
  EXPECT_EQ(drawer->backplaneNeighbour(1, 2), DrawerPort::slotPort(2, 1));
}

// ---- Whether a slot's content was placed by the user

TEST_F(DrawerKinds, InPlanModeEveryDeviceButAnEmptyOneIsUserPlaced) {
  auto* drawer = new DumbDrawer(set);
  auto* disk = new PhysicalDisk(set);
  auto* empty = new EmptyDevice(set);
  drawer->slot(1)->replaceDevice(disk, true);
  drawer->slot(2)->replaceDevice(empty, true);
  EXPECT_TRUE(drawer->isUserPlaced(1));
  EXPECT_FALSE(drawer->isUserPlaced(2));
  EXPECT_FALSE(drawer->isUserPlaced(3));
}

using LiveDrawers = LiveEnclosureSet;

TEST_F(LiveDrawers, ABlankIsUserPlacedWhenOneOfItsPortsLeadsThroughBlanksToNoPlacedDevice) {
  auto* drawer = new DumbDrawer(set);
  Network* net = set.defaultNetwork();
  // Live blanks take their identity from the slot they are put in.
  auto blankIn = [&](int slot) {
    auto* b = new Blank(set, false);
    if (slot) drawer->slot(slot)->replaceDevice(b, true);
    net->addBlank(b);
    return b;
  };
  ResourceId r1(1, 7, 0, "D1"), r2(1, 7, 0, "D2");
  auto* d1 = new PhysicalDisk(r1, set);
  auto* d2 = new PhysicalDisk(r2, set);
  net->addPhysicalDisk(d1);
  net->addPhysicalDisk(d2);
  Blank* b1 = blankIn(2);
  Blank* b2 = blankIn(3);
  drawer->slot(1)->replaceDevice(d1, true);
  drawer->slot(4)->replaceDevice(d2, true);
  net->addConnection(d1->makeConnection(2, b1, 1));
  net->addConnection(b1->makeConnection(2, b2, 1));
  net->addConnection(b2->makeConnection(2, d2, 1));
  EXPECT_FALSE(drawer->isUserPlaced(2));  // both ways lead to placed disks
  drawer->slot(4)->replaceDevice(nullptr, true);
  EXPECT_TRUE(drawer->isUserPlaced(2));  // d2 sits in no slot now
  drawer->slot(4)->replaceDevice(d2, true);
  drawer->slot(2)->replaceDevice(b1, false);
  drawer->slot(2)->replaceDevice(nullptr, false);
  drawer->slot(2)->replaceDevice(b1, false);
  EXPECT_FALSE(drawer->isUserPlaced(2));  // not manually specified
  // A ring of blanks that closes on itself leads nowhere and ends the walk.
  Blank* b3 = blankIn(5);
  Blank* b4 = blankIn(0);
  net->addConnection(b3->makeConnection(1, b4, 1));
  net->addConnection(b3->makeConnection(2, b4, 2));
  EXPECT_TRUE(drawer->isUserPlaced(5));
}

// ---- A drawer with enclosure services

TEST_F(LiveDrawers, IdentificationBuildsElementsOnlyForANewRuleAndDefaultsTheSlotCount) {
  SmartDrawer drawer(ResourceId(1, 15, 0, "E1"), set);
  drawer.addSlot(new Slot(3, drawer));
  Slot* three = drawer.slot(3);
  drawer.identifyRule();  // no VPD yet: no rule, defaults for a drawer without slot count
  EXPECT_EQ(drawer.rule(), nullptr);
  EXPECT_EQ(drawer.slots().size(), 16u);
  EXPECT_EQ(drawer.slot(3), three);
  EXPECT_EQ(drawer.getAttribute(11300), "16");
  EXPECT_EQ(drawer.numberOfSlots(), 16);

  drawer.setAttribute(std::make_unique<StringAttribute>(8, "SMART16-A"));
  EXPECT_EQ(countNotifications(drawer, Drawer::typeChangeId, [&] { drawer.identifyRule(); }), 1);
  EXPECT_EQ(drawer.ruleName(), "Smart16");
  ASSERT_EQ(drawer.resiliencyElements().size(), 4u);
  Resiliency* element = drawer.getResiliency(1);
  element->iOpenFlag = 0;
  const ResiliencyStateRefColl states{{0, 8}, {0, 2}};
  ITrace::Capture trace;
  drawer.setResilStates(states);
  EXPECT_TRUE(trace.contains("Resiliency element not found in SmartDrawer::setResilStates"));
  EXPECT_EQ(drawer.getResiliency(8)->iOpenFlag, 0);
  EXPECT_EQ(countNotifications(drawer, Drawer::typeChangeId, [&] { drawer.identifyRule(); }), 0);
  EXPECT_EQ(drawer.getResiliency(1), element);
  EXPECT_EQ(element->iOpenFlag, 0);

  drawer.setAttribute(std::make_unique<StringAttribute>(8, "OTHER"));
  drawer.identifyRule();
  EXPECT_EQ(drawer.rule(), nullptr);
  EXPECT_TRUE(drawer.resiliencyElements().empty());
}

TEST_F(LiveDrawers, AnIdentifiedRuleWithDrawerPortsInItsPairsLeavesTheDrawerAsItWas) {
  SmartDrawer drawer(ResourceId(1, 15, 0, "E1"), set);
  drawer.setAttribute(std::make_unique<StringAttribute>(8, "SMART16-A"));
  drawer.identifyRule();
  const std::vector<Resiliency*> elements = drawer.resiliencyElements();
  ASSERT_EQ(elements.size(), 4u);
  drawer.setAttribute(std::make_unique<StringAttribute>(8, "WRONG-1"));
  EXPECT_EQ(countNotifications(drawer, Drawer::typeChangeId,
                               [&] {
                                 EXPECT_EQ(raisedText([&] { drawer.identifyRule(); }),
                                           "throw rules specified drawer ports");
                               }),
            0);
  EXPECT_EQ(drawer.ruleName(), "Smart16");
  EXPECT_EQ(drawer.resiliencyElements(), elements);
}

TEST_F(LiveDrawers, TwoBulkUpdatesAtOnceStoreEveryAttribute) {
  SmartDrawer drawer(ResourceId(1, 15, 0, "E1"), set);
  Host* host = set.addHost("h1");
  auto fill = [](int first) {
    AttributeColl values;
    for (int i = 0; i < 10; ++i)
      values.add(std::make_unique<SesValueAttribute>(AttributeId(120000 + first + i), i));
    return values;
  };
  AttributeColl own = fill(0), forHost = fill(0), more = fill(100);
  std::thread a([&] { drawer.setAttributes(own); });
  std::thread b([&] { drawer.setHostAttributes(forHost, *host); });
  std::thread c([&] { drawer.setAttributes(more); });
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(drawer.attributes().numberOfElements(), 20u);
  EXPECT_EQ(drawer.attrs(*host).numberOfElements(), 10u);
  EXPECT_TRUE(own.isEmpty());  // handed over
}

}  // namespace
}  // namespace kovra
