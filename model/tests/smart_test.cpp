// Drawers with enclosure services: comparison with discovery, Blanks of reported blank slots,
// port order against the backplane, re-routed cables, refresh and location text.
#include "core/attrtypes.h"
#include "model/disk/alias.h"
#include "model/discres.h"
#include "model/host/host.h"
#include "model/tests/encl.h"
#include "model/tests/standin.h"

namespace kovra {
namespace {

using namespace test;

class Smart : public LiveEnclosureSet {
 protected:
  Smart() { AgentScripts::clear(); }
  ~Smart() override { AgentScripts::clear(); }

  // A drawer of the Smart16 type whose sixteen slots the enclosure reports as holding devices.
  std::unique_ptr<SmartDrawer> discovered(const std::string& id) {
    auto d = std::make_unique<SmartDrawer>(ResourceId(1, 15, 0, id), set);
    for (int n = 1; n <= 16; ++n) {
      auto* s = new Slot(n, *d);
      s->iContents = Slot::contentsDevice;
      d->addSlot(s);
    }
    d->setAttribute(std::make_unique<StringAttribute>(8, "SMART16-X"));
    d->setAttribute(std::make_unique<SesValueAttribute>(11300, 16));
    d->identifyRule();
    return d;
  }
  // The same, as the set's own drawer.
  SmartDrawer* own(const std::string& id) {
    SmartDrawer* d = discovered(id).release();
    set.addSmartDrawer(d);
    d->clearChanges();
    return d;
  }
  PhysicalDisk* disk(const std::string& id) {
    ResourceId rid(1, 7, 0, id);
    auto* d = new PhysicalDisk(rid, set);
    set.defaultNetwork()->addPhysicalDisk(d);
    d->clearChanges();
    return d;
  }
  Connection* cable(PhysicalDevice* a, int pa, PhysicalDevice* b, int pb) {
    Connection* c = a->makeConnection(pa, b, pb);
    set.defaultNetwork()->addConnection(c);
    return c;
  }
  Network* net() { return set.defaultNetwork(); }
};

TEST_F(Smart, ACopyThatAgreesChangesNothing) {
  SmartDrawer* mine = own("E1");
  auto copy = discovered("E1");
  Host* h1 = set.addHost("h1");
  for (Drawer* d : {static_cast<Drawer*>(mine), static_cast<Drawer*>(copy.get())})
    d->setAttribute(std::make_unique<StringAttribute>(5, "enc"), *h1);
  eventLog::instance().clear();
  EXPECT_EQ(mine->compareRelationships(*copy), 1);
  EXPECT_TRUE(eventLog::instance().entries().empty());
}

TEST_F(Smart, HostsFoundOrLostChangeTheAliasesWithOneEventEach) {
  SmartDrawer* mine = own("E1");
  Host* h1 = set.addHost("h1");
  Host* h2 = set.addHost("h2");
  mine->setAttribute(std::make_unique<StringAttribute>(5, "enc"), *h1);
  auto more = discovered("E1");
  more->setAttribute(std::make_unique<StringAttribute>(5, "enc"), *h1);
  more->setAttribute(std::make_unique<StringAttribute>(5, "other"), *h2);
  eventLog::instance().clear();
  EXPECT_EQ(mine->compareRelationships(*more), 0);
  EXPECT_EQ(mine->hosts(), (HostRefColl{h1, h2}));
  EXPECT_EQ(mine->hostAttribute(5, "h2"), "other");
  ASSERT_EQ(events(111).size(), 1u);
  EXPECT_EQ(events(111)[0].deviceId(), mine->resourceId().asString());

  auto fewer = discovered("E1");
  fewer->setAttribute(std::make_unique<StringAttribute>(5, "enc"), *h2);
  eventLog::instance().clear();
  EXPECT_EQ(mine->compareRelationships(*fewer), 0);
  EXPECT_EQ(mine->hosts(), HostRefColl{h2});
  EXPECT_EQ(events(111).size(), 1u);
}

TEST_F(Smart, SlotsFollowTheDiscoveryUnlessTheDeviceIsKept) {
  SmartDrawer* mine = own("E1");
  auto copy = discovered("E1");
  // Slot 2: an empty device the discovery no longer reports leaves.
  auto* empty = new EmptyDevice(set);
  net()->addEmpty(empty);
  mine->slot(2)->iContents = Slot::contentsNothing;
  mine->slot(2)->replaceDevice(empty, false);
  // Slot 6: a device in a slot whose code says a device is there stays.
  PhysicalDisk* kept = disk("K");
  mine->slot(6)->replaceDevice(kept, false);
  // Slots 3 and 5: a disk that moved.
  PhysicalDisk* moved = disk("M");
  mine->slot(3)->iContents = Slot::contentsReported;
  mine->slot(3)->replaceDevice(moved, false);
  ResourceId rm(1, 7, 0, "M");
  PhysicalDisk twin(rm, set);
  twin.clearChanges();
  copy->slot(5)->replaceDevice(&twin, false);
  eventLog::instance().clear();

  EXPECT_EQ(mine->compareRelationships(*copy), 0);
  EXPECT_EQ(mine->slot(2)->physicalDevice(), nullptr);
  EXPECT_EQ(empty->slot(), nullptr);
  EXPECT_EQ(mine->slot(6)->physicalDevice(), kept);
  EXPECT_EQ(mine->slot(3)->physicalDevice(), nullptr);
  EXPECT_EQ(mine->slot(5)->physicalDevice(), moved);
  EXPECT_EQ(events(111).size(), 3u);  // slots 2, 3 and 5
  copy->slot(5)->replaceDevice(nullptr, false);
}

TEST_F(Smart, ASlotOrElementTheCopyLacksCountsAsEmptyThere) {
  SmartDrawer* mine = own("E1");
  PhysicalDisk* d = disk("D");
  mine->slot(16)->iContents = Slot::contentsNothing;
  mine->slot(16)->replaceDevice(d, false);
  SmartDrawer copy(ResourceId(1, 15, 0, "E1"), set);
  for (int n = 1; n <= 8; ++n) copy.addSlot(new Slot(n, copy));
  EXPECT_EQ(mine->compareRelationships(copy), 0);
  EXPECT_EQ(mine->slot(16)->physicalDevice(), nullptr);
}

TEST_F(Smart, ResiliencyStatesAreCopiedAndTheCablesAtThosesSlotsRetyped) {
  SmartDrawer* mine = own("E1");
  auto copy = discovered("E1");
  PhysicalDisk* a = disk("A");
  PhysicalDisk* b = disk("B");
  mine->slot(4)->replaceDevice(a, false);
  mine->slot(5)->replaceDevice(b, false);
  Connection* c = cable(a, 2, b, 1);
  c->updateType();
  EXPECT_FALSE(c->resiliency());
  ResourceId ra(1, 7, 0, "A"), rb(1, 7, 0, "B");
  PhysicalDisk ta(ra, set), tb(rb, set);
  copy->slot(4)->replaceDevice(&ta, false);
  copy->slot(5)->replaceDevice(&tb, false);
  copy->getResiliency(4)->iOpenFlag = 0;
  mine->compareRelationships(*copy);
  EXPECT_EQ(mine->getResiliency(4)->iOpenFlag, 0);
  EXPECT_TRUE(c->resiliency());
  EXPECT_EQ(mine->getResiliency(4)->iConnection, c);
  for (int n : {4, 5}) copy->slot(n)->replaceDevice(nullptr, false);
}

TEST_F(Smart, ADifferentSlotCodeIsASlotChangeAndMarksTheDrawerModified) {
  SmartDrawer* mine = own("E1");
  auto copy = discovered("E1");
  copy->slot(7)->iContents = Slot::contentsBlank;
  EXPECT_EQ(countNotifications(*mine, Drawer::slotChangeId, [&] { mine->compare(*copy); }), 1);
  EXPECT_EQ(mine->slot(7)->contents(), Slot::contentsBlank);
  EXPECT_TRUE(mine->isModifiedAttribute());
}

TEST_F(Smart, BlanksAreMadeForReportedBlankSlotsAndJoinedAlongTheBackplane) {
  auto drawer = discovered("E1");
  for (int n : {1, 2, 4}) drawer->slot(n)->iContents = Slot::contentsBlank;
  const DrawerChanges made = drawer->createBlanks();
  ASSERT_EQ(made.iAddedDevices.size(), 3u);
  ASSERT_EQ(made.iMadeConnections.size(), 1u);
  PhysicalDevice* one = drawer->slot(1)->physicalDevice();
  PhysicalDevice* two = drawer->slot(2)->physicalDevice();
  EXPECT_EQ(made.iMadeConnections[0]->portNumber(one), 2);
  EXPECT_EQ(made.iMadeConnections[0]->portNumber(two), 1);
  for (PhysicalDevice* b : made.iAddedDevices) {
    EXPECT_EQ(b->whatClassAmI(), CT_Blank);
    EXPECT_EQ(
        b->resourceId(),
        ResourceId(0, 0, 0, drawer->resourceId().asString() + std::to_string(b->slot()->iNumber)));
    net()->addBlank(static_cast<Blank*>(b));
  }
  net()->addConnection(made.iMadeConnections[0]);
  EXPECT_TRUE(discovered("E2")->createBlanks().empty());
  for (int n : {1, 2, 4}) drawer->slot(n)->replaceDevice(nullptr, false);
}

TEST_F(Smart, DisksTakeThePortOrderOfTheBackplane) {
  SmartDrawer* drawer = own("E1");
  PhysicalDisk* a = disk("A");
  PhysicalDisk* b = disk("B");
  PhysicalDisk* fixed = disk("F");
  PhysicalDisk* alone = disk("L");
  drawer->slot(1)->replaceDevice(a, false);
  drawer->slot(2)->replaceDevice(b, false);
  drawer->slot(7)->replaceDevice(fixed, false);
  drawer->slot(10)->replaceDevice(alone, false);
  Port* aOne = a->port(1);
  cable(a, 1, b, 2);  // against the backplane, which joins slot 1 port 2 to slot 2 port 1
  fixed->port(1)->iValidPortNumber = 1;
  Port* fixedOne = fixed->port(1);
  eventLog::instance().clear();
  drawer->swapPorts();
  EXPECT_EQ(a->port(2), aOne);
  EXPECT_TRUE(a->hasDrawerSpecifiedPorts());
  EXPECT_TRUE(b->hasDrawerSpecifiedPorts());
  Connection* c = a->getConnection(2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->portNumber(b), 1);
  EXPECT_EQ(fixed->port(1), fixedOne);
  EXPECT_FALSE(fixed->hasDrawerSpecifiedPorts());
  ASSERT_EQ(events(40).size(), 1u);  // the disk in slot 10 matches nothing
  EXPECT_NE(events(40)[0].text().find(" 10."), std::string::npos);
}

TEST_F(Smart, ACableIsMovedOntoTheBackplaneAndItsFreeBlankPortJoinsTheFarEnd) {
  SmartDrawer* drawer = own("E1");
  PhysicalDisk* a = disk("A");
  drawer->slot(1)->replaceDevice(a, false);
  auto* blank = new Blank(set, false);
  drawer->slot(2)->replaceDevice(blank, false);
  net()->addBlank(blank);
  ResourceId rx(1, 3, 0, "X");
  auto* adapter = new IntController(rx, set);
  net()->addController(adapter);
  Connection* c = cable(a, 2, adapter, 3);
  const DrawerChanges changes = drawer->reRouteConn(c);
  EXPECT_EQ(changes.iChangedConnections, ConnectionRefColl{c});
  EXPECT_EQ(c->portNumber(blank), 1);
  ASSERT_EQ(changes.iMadeConnections.size(), 1u);
  Connection* made = changes.iMadeConnections[0];
  EXPECT_EQ(made->portNumber(blank), 2);
  EXPECT_EQ(made->portNumber(adapter), 3);
  net()->addConnection(made);
  // A cable along the backplane is left alone.
  EXPECT_TRUE(drawer->reRouteConn(c).empty());
}

TEST_F(Smart, FindOpenPortFollowsBlanksToAFreePort) {
  SmartDrawer* drawer = own("E1");
  PhysicalDisk* a = disk("A");
  PhysicalDevice* found = nullptr;
  Port* port = nullptr;
  bool reached = false;
  EXPECT_FALSE(drawer->findOpenPort(a, 1, found, port, nullptr, &reached));
  EXPECT_EQ(port, a->port(1));
  auto* blank = new Blank(set, false);
  blank->setResourceId(ResourceId("B"));
  net()->addBlank(blank);
  cable(a, 1, blank, 1);
  EXPECT_TRUE(drawer->findOpenPort(a, 1, found, port, nullptr, &reached));
  EXPECT_EQ(found, blank);
  EXPECT_EQ(port, blank->port(2));
  EXPECT_FALSE(reached);
}

TEST_F(Smart, ARefreshWithUnchangedAnswersChangesNothing) {
  SmartDrawer* drawer = own("E1");
  drawer->setGatheredFullAttrs(false);
  Host* h1 = set.addHost("h1");
  drawer->setAttribute(std::make_unique<StringAttribute>(5, "enc"), *h1);
  drawer->setDiscoverHost(h1);
  AgentScript& agent = AgentScripts::of("h1");
  agent.hostSpecific[drawer->resourceId().asString()] = drawer->attrs(*h1);
  agent.base[drawer->resourceId().asString()] = drawer->attributes();
  eventLog::instance().clear();
  EXPECT_EQ(
      countNotifications(*drawer, NetworkResource::stateChangedId, [&] { drawer->refresh(); }), 0);
  EXPECT_TRUE(eventLog::instance().entries().empty());
  EXPECT_TRUE(drawer->gatheredFullAttrs());
  EXPECT_EQ(drawer->ruleName(), "Smart16");

  agent.hostSpecificFails = true;
  drawer->refresh();
  ASSERT_EQ(events(11).size(), 1u);
  EXPECT_EQ(events(11)[0].text(), drawer->displayName() + ". " + resourceText(12151) + "h1");
}

TEST_F(Smart, AMissingDrawerIsNotRefreshed) {
  SmartDrawer* drawer = own("E1");
  drawer->setMissing();
  EXPECT_TRUE(drawer->isMissing());
  EXPECT_TRUE(set.smartDrawers().empty());
  EXPECT_EQ(set.setAsideDrawers().elements(), std::vector<Drawer*>{drawer});
  EXPECT_EQ(events(110).size(), 1u);
  eventLog::instance().clear();
  EXPECT_EQ(raisedText([&] { drawer->refresh(); }), " Refresh failed. Drawer is missing ");
  ASSERT_EQ(events(11).size(), 1u);
  drawer->setFound();
  EXPECT_FALSE(drawer->isMissing());
  EXPECT_EQ(set.smartDrawers().elements(), std::vector<Drawer*>{drawer});
  EXPECT_EQ(events(130).size(), 1u);
}

TEST_F(Smart, TheLocationTextGoesToEveryHostThatTakesIt) {
  SmartDrawer* drawer = own("E1");
  Host* h1 = set.addHost("h1");
  Host* h2 = set.addHost("h2");
  for (Host* h : {h1, h2}) drawer->setAttribute(std::make_unique<StringAttribute>(5, "enc"), *h);
  AgentScripts::of("h2").locationFails = true;
  drawer->setLocationString("rack 2");
  EXPECT_EQ(drawer->hostAttribute(14, "h1"), "rack 2");
  EXPECT_EQ(raisedText([&] { drawer->hostAttribute(14, "h2"); }),
            "Drawer  does not have attribute 14");
  AgentScripts::of("h1").locationFails = true;
  EXPECT_EQ(raisedText([&] { drawer->setLocationString("rack 3"); }),
            "Could not set location string");
  EXPECT_EQ(drawer->locationString(), "rack 3");
}

}  // namespace
}  // namespace kovra
