// Blank and EmptyDevice: identity, change state, ports and connections.
#include <functional>

#include "model/discres.h"
#include "model/tests/encl.h"
#include "model/disk/unknown.h"

namespace kovra {
namespace {

using namespace test;

using Placeholders = EnclosureSet;
using LivePlaceholders = LiveEnclosureSet;

TEST_F(Placeholders, ANewBlankOrEmptyDeviceHasTwoFreePortsAndAPlannedIdentity) {
  auto* blank = new Blank(set, true);
  auto* empty = new EmptyDevice(set);
  for (PhysicalDevice* d : std::vector<PhysicalDevice*>{blank, empty}) {
    ASSERT_EQ(d->numberOfPorts(), 2);
    for (int n = 1; n <= 2; ++n) {
      EXPECT_EQ(d->port(n)->iIdentifier, n);
      EXPECT_FALSE(d->portIsConnected(n));
      EXPECT_EQ(d->port(n)->iType, "");
    }
    EXPECT_EQ(d->network(), set.defaultNetwork());
  }
  EXPECT_EQ(blank->resourceId(), ResourceId("BLANK1"));
  EXPECT_EQ(empty->resourceId(), ResourceId("EMPTY1"));
  EXPECT_EQ(blank->whatClassAmI(), CT_Blank);
  EXPECT_EQ(empty->whatClassAmI(), CT_EmptyDevice);
  EXPECT_EQ(blank->uniqueId(), resourceText(12524));
  EXPECT_EQ(blank->typeName(), resourceText(12524));
  EXPECT_EQ(empty->uniqueId(), "");
  EXPECT_FALSE(blank->isNew());
  EXPECT_EQ(blank->realState(), SC_Good);
  EXPECT_EQ(empty->realState(), SC_Unknown);
  EXPECT_TRUE(set.defaultNetwork()->blanks().contains(blank));
  EXPECT_TRUE(set.defaultNetwork()->empties().contains(empty));
}

TEST_F(LivePlaceholders, ABlanksIdentityFollowsItsSlot) {
  auto* drawer = new DumbDrawer(set);
  Network* net = set.defaultNetwork();
  auto* blank = new Blank(set, false);
  EXPECT_EQ(blank->resourceId(), ResourceId());
  EXPECT_TRUE(blank->isNew());
  drawer->slot(12)->replaceDevice(blank, true);
  const ResourceId expected(0, 0, 0, drawer->resourceId().asString() + "12");
  EXPECT_EQ(blank->resourceId(), expected);
  net->addBlank(blank);
  drawer->slot(3)->replaceDevice(blank, true);
  const ResourceId moved(0, 0, 0, drawer->resourceId().asString() + "3");
  EXPECT_EQ(blank->resourceId(), moved);
  EXPECT_EQ(net->blanks().find(moved), blank);
  EXPECT_EQ(net->blanks().find(expected), nullptr);

  auto* reported = new Blank(set, false);
  reported->setResourceId(ResourceId(1, 19, 0, "B7"));
  drawer->slot(4)->replaceDevice(reported, true);
  EXPECT_EQ(reported->resourceId(), ResourceId(1, 19, 0, "B7"));
  net->addBlank(reported);

  auto* empty = new EmptyDevice(set);
  EXPECT_EQ(empty->network(), nullptr);  // live: not added
  EXPECT_EQ(empty->resourceId(), ResourceId("EMPTY1"));
  drawer->slot(5)->replaceDevice(empty, true);
  EXPECT_EQ(empty->resourceId(), ResourceId("EMPTY1"));
  net->addEmpty(empty);
}

TEST_F(LivePlaceholders, ChangeFlagsAndSyncOfABlankNotifyAnEmptyDeviceKeepsAllButMissing) {
  Blank blank(set, false);
  EmptyDevice empty(set);
  EXPECT_EQ(countNotifications(blank, NetworkResource::stateChangedId,
                               [&] { EXPECT_TRUE(blank.clearChanges()); }),
            1);
  EXPECT_FALSE(blank.isNew());
  EXPECT_FALSE(empty.clearChanges());
  EXPECT_TRUE(empty.isNew());
  EXPECT_EQ(countNotifications(empty, NetworkResource::stateChangedId,
                               [&] { EXPECT_TRUE(empty.updateState(kEventMissing, 0)); }),
            1);
  EXPECT_TRUE(empty.isMissing());
  EXPECT_EQ(empty.realState(), SC_Unknown) << "no agent reports an empty bay's real state";
  EXPECT_EQ(countNotifications(blank, NetworkResource::syncChangedId,
                               [&] {
                                 EXPECT_TRUE(blank.setSync(true));
                                 EXPECT_FALSE(blank.setSync(true));
                               }),
            1);
  EXPECT_TRUE(blank.inSync());
  EXPECT_FALSE(empty.setSync(true));
  EXPECT_FALSE(empty.inSync());
}

TEST_F(Placeholders, AnEmptyDeviceSetMissingSaysSoWhereverItIsAskedUntilFound) {
  auto* empty = new EmptyDevice(set);
  Network* net = set.defaultNetwork();
  const std::string present = empty->stateText();
  empty->setMissing();
  EXPECT_TRUE(net->missingDevices().contains(empty));
  EXPECT_FALSE(net->empties().contains(empty));
  EXPECT_TRUE(empty->isMissing());
  EXPECT_TRUE(empty->deviceState().isMissing());
  EXPECT_NE(empty->stateText(), present);
  EXPECT_EQ(empty->realState(), SC_Unknown);

  empty->setFound();
  EXPECT_TRUE(net->empties().contains(empty));
  EXPECT_FALSE(net->missingDevices().contains(empty));
  EXPECT_FALSE(empty->isMissing());
  EXPECT_FALSE(empty->deviceState().isMissing());
  EXPECT_TRUE(empty->isSuspect()) << "found again, like every device with a device state";
  EXPECT_EQ(empty->realState(), SC_Unknown);
  EXPECT_TRUE(net->removeEmpty(empty)) << "present again, the network can let it go";
}

TEST_F(Placeholders, PortNumbersOutsideOneAndTwoFailTheirChecks) {
  auto* blank = new Blank(set, true);
  auto* disk = new PhysicalDisk(set);
  Port& other = *disk->port(1);
  struct Case {
    std::function<void(int)> call;
    std::string expression;
  };
  const std::vector<Case> cases{
      {[&](int n) { blank->port(n); }, "!(n == 0 || n > iPorts.numberOfElements())"},
      {[&](int n) { blank->getConnection(n); },
       "!(portNumber == 0 || portNumber > iPorts.numberOfElements())"},
      {[&](int n) { blank->portIsConnected(n); }, "!(p == 0 || p > iPorts.numberOfElements())"},
      {[&](int n) { blank->deviceConnectedToPort(n); },
       "!(p == 0 || p > iPorts.numberOfElements())"},
      {[&](int n) { blank->portIsConnectable(n, other); },
       "!(toPortNum == 0 || toPortNum > iPorts.numberOfElements())"},
  };
  for (const Case& c : cases) {
    for (int bad : {0, 3}) EXPECT_EQ(raisedText([&] { c.call(bad); }), kAssert + c.expression);
    for (int good : {1, 2}) EXPECT_EQ(raisedText([&] { c.call(good); }), "");
  }
}

TEST_F(Placeholders, FreePortsWithAndWithoutResilientCablesAndNeverItsOwnPort) {
  auto* blank = new Blank(set, true);
  auto* disk = new PhysicalDisk(set);
  Connection* c = blank->makeConnection(1, disk, 1);
  c->iResiliency = 1;
  EXPECT_EQ(blank->availablePorts(false), (PortNumberList{2}));
  EXPECT_EQ(blank->availablePorts(true), (PortNumberList{1, 2}));
  EXPECT_EQ(blank->availablePorts(2, false), PortNumberList{});
  EXPECT_EQ(blank->availablePorts(2, true), (PortNumberList{1}));
  EXPECT_EQ(blank->availablePorts(1, false), (PortNumberList{2}));
  for (int bad : {0, 5})
    EXPECT_EQ(raisedText([&] { blank->availablePorts(bad, false); }), kAssert + "false");
  auto* empty = new EmptyDevice(set);
  EXPECT_EQ(empty->availablePortsFor(empty, 1, false), (PortNumberList{2}));
  EXPECT_EQ(empty->availablePortsFor(blank, 1, false), (PortNumberList{1, 2}));
}

TEST_F(Placeholders, ACableIsFiledInAPlannedNetworkOnly) {
  auto* blank = new Blank(set, true);
  auto* disk = new PhysicalDisk(set);
  Connection* planned = blank->makeConnection(2, disk, 1);
  EXPECT_EQ(planned->iNet, set.defaultNetwork());
  EXPECT_EQ(planned->leftDevice(), blank);
  EXPECT_EQ(raisedText([&] { blank->makeConnection(2, disk, 2); }),
            kAssert + "!this->portIsConnected( thisPortNum)");
  EXPECT_EQ(raisedText([&] { blank->makeConnection(1, disk, 1); }),
            kAssert + "!otherDevice->portIsConnected( otherPortNum)");

  NetworkImages live(NetworkImages::liveMode);
  live.open();
  auto* b = new Blank(live, false);
  live.defaultNetwork()->addBlank(b);
  Blank loose(live, false);
  loose.setResourceId(ResourceId("LOOSE"));
  Connection* c = b->makeConnection(1, &loose, 1);
  EXPECT_EQ(c->iNet, nullptr);
  live.defaultNetwork()->addConnection(c);
  loose.port(1)->iConnection = nullptr;
  c->iPorts.pop_back();
}

TEST_F(Placeholders, AMissingPortComesBackOrStaysSetAsideWhileItsPlaceIsTaken) {
  auto* blank = new Blank(set, true);
  auto* a = new PhysicalDisk(set);
  auto* b = new PhysicalDisk(set);
  Port* original = blank->port(1);
  Connection* c = blank->makeConnection(1, a, 1);
  blank->addMissingPort(1);
  EXPECT_NE(blank->port(1), original);
  EXPECT_FALSE(blank->portIsConnected(1));
  ASSERT_EQ(blank->missingPorts().size(), 1u);
  EXPECT_EQ(blank->missingPorts()[0]->iConnection, c);
  blank->restoreMissingPort(*original);
  EXPECT_EQ(blank->port(1), original);
  EXPECT_TRUE(blank->missingPorts().empty());

  blank->addMissingPort(1);
  blank->makeConnection(1, b, 1);  // the place is taken meanwhile
  blank->restoreMissingPort(*original);
  EXPECT_NE(blank->port(1), original);
  EXPECT_EQ(blank->missingPorts(), PortSequence{original}) << "kept while its place is taken";
  EXPECT_EQ(original->iConnection, c);

  Port stranger(blank, "", 2);
  blank->restoreMissingPort(stranger);  // nothing recorded: no change
  EXPECT_EQ(blank->missingPorts(), PortSequence{original});
}

TEST_F(Placeholders, TheNetworkRemovesOnlyABlankWithoutCables) {
  auto* blank = new Blank(set, true);
  auto* disk = new PhysicalDisk(set);
  blank->makeConnection(2, disk, 1);
  EXPECT_EQ(raisedText([&] { set.defaultNetwork()->removeBlank(blank); }),
            kAssert + "iPorts.elementAt( cursor)->connection() == NULL");
  EXPECT_TRUE(set.defaultNetwork()->blanks().contains(blank));
  auto* free = new Blank(set, true);
  EXPECT_TRUE(set.defaultNetwork()->removeBlank(free));
  EXPECT_FALSE(set.defaultNetwork()->blanks().containsKey(ResourceId("BLANK2")));
}

TEST_F(LivePlaceholders, AMissingBlankSetsItsCablesMissingOnceAndLogsOneEvent) {
  auto* drawer = new DumbDrawer(set);
  Network* net = set.defaultNetwork();
  auto* blank = new Blank(set, false);
  drawer->slot(1)->replaceDevice(blank, true);
  net->addBlank(blank);
  auto* a = new UnknownDevice(ResourceId(1, 13, 0, "A"));
  auto* b = new UnknownDevice(ResourceId(1, 13, 0, "B"));
  net->addUnknown(a);
  net->addUnknown(b);
  Connection* left = blank->makeConnection(1, a, 1);
  Connection* right = blank->makeConnection(2, b, 2);
  net->addConnection(left);
  net->addConnection(right);
  eventLog::instance().clear();
  blank->setMissing();
  EXPECT_TRUE(blank->isMissing());
  EXPECT_TRUE(net->missingDevices().contains(blank));
  EXPECT_FALSE(net->blanks().contains(blank));
  for (Connection* c : {left, right}) {
    EXPECT_TRUE(c->isMissing());
    EXPECT_EQ(c->isMarked(), 1);
  }
  ASSERT_EQ(events(110).size(), 3u);  // one per cable, one for the blank
  EXPECT_EQ(events(110).back().deviceId(), blank->resourceId().asString());
  blank->setFound();
  EXPECT_FALSE(blank->isMissing());
  EXPECT_TRUE(blank->isSuspect());
  EXPECT_TRUE(net->blanks().contains(blank));
  EXPECT_TRUE(left->isMissing());  // found again, its cables are the merge's business
  EXPECT_EQ(events(130).size(), 1u);
}

TEST_F(LivePlaceholders, ADiscoveredNewCableIsMadeAgainOnTheSetsBlank) {
  auto* drawer = new DumbDrawer(set);
  Network* net = set.defaultNetwork();
  auto* blank = new Blank(set, false);
  drawer->slot(2)->replaceDevice(blank, true);
  net->addBlank(blank);
  ResourceId rd(1, 7, 0, "D");
  auto* disk = new PhysicalDisk(rd, set);  // the set's disk, not new to it
  net->addPhysicalDisk(disk);
  disk->clearChanges();

  // The discovery's own objects: a copy of the blank and of the disk, joined by a new cable.
  Blank copy(set, false);
  copy.setResourceId(blank->resourceId());
  copy.port(1)->iValidPortNumber = 1;
  PhysicalDisk far(rd, set);
  far.clearChanges();
  Connection* found = copy.makeConnection(1, &far, 2);
  DiscoverResults results;

  const ConnectionRefColl made = blank->compare(copy, results);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->leftDevice(), blank);
  EXPECT_EQ(made[0]->rightDevice(), disk);
  EXPECT_EQ(made[0]->portNumber(disk), 1);  // the disk's first free port
  EXPECT_EQ(blank->port(1)->iValidPortNumber, 1);
  EXPECT_FALSE(found->isNew());
  EXPECT_EQ(events(112).size(), 1u);
  net->addConnection(made[0]);
  Connection* match = nullptr;
  EXPECT_TRUE(blank->findMatchingConnection(*made[0], match));
  EXPECT_EQ(match, made[0]);
  // Nothing new the second time.
  EXPECT_TRUE(blank->compare(copy, results).empty());
  for (Port* p : found->iPorts) p->iConnection = nullptr;
  delete found;
}

}  // namespace
}  // namespace kovra
