// Removing resources, networks and hosts from the management set.
#include <gtest/gtest.h>

#include "core/devstate.h"
#include "model/discres.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "mset/tests/helpers.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using test::kAssert;
using test::raisedText;

// Reaches a network's state record as only its friends may.
struct NetworkState : Network {
  static NetState Network::*record() { return &NetworkState::iState; }
};

void markMissing(Network& network) { (network.*NetworkState::record()).iMissing = 1; }

void markMissing(Network& network, Device& device) {
  DeviceState state = device.deviceState();
  state.iMissing = 1;
  device.setDeviceState(state);
  network.moveToMissing(&device);
}

TEST(RemoveResource, APhysicalDiskTakesTheMissingLogicalDisksItLeavesEmpty) {
  NetworkImages set;
  set.open();
  Network& d = *set.defaultNetwork();
  auto* disk = new PhysicalDisk(set);
  auto* other = new PhysicalDisk(set);
  auto* missingAlone = new LogicalDisk(set);
  auto* missingShared = new LogicalDisk(set);
  auto* present = new LogicalDisk(set);
  missingAlone->addPhysicalDisk(disk);
  missingShared->addPhysicalDisk(disk);
  missingShared->addPhysicalDisk(other);
  present->addPhysicalDisk(disk);
  markMissing(d, *missingAlone);
  markMissing(d, *missingShared);
  EXPECT_TRUE(set.remove(disk));
  EXPECT_EQ(d.physicalDisks().elements(), std::vector<PhysicalDisk*>{other});
  EXPECT_EQ(d.missingLogicalDisks(), std::vector<LogicalDisk*>{missingShared});
  EXPECT_EQ(d.logicalDisks().elements(), std::vector<LogicalDisk*>{present});
}

TEST(RemoveResource, EachKindLeavesItsNetworkAndOtherKindsAreRefused) {
  std::vector<std::string> log;
  NetworkImages set;
  set.setEventServices(std::make_unique<test::RecordingServices>(log));
  set.open();
  auto* adapter = new IntController(set);
  auto* logical = new LogicalDisk(set);
  EXPECT_TRUE(set.remove(adapter));
  EXPECT_EQ(log.back(), "deregisterCont");
  EXPECT_TRUE(set.remove(logical));
  EXPECT_TRUE(set.defaultNetwork()->isEmpty());
  Host* host = set.addHost("alpha");
  EXPECT_TRUE(set.remove(host));
  EXPECT_TRUE(set.hosts().empty());
}

TEST(RemoveResource, AClosedSetRemovesNothing) {
  NetworkImages set;
  set.open();
  auto* disk = new PhysicalDisk(set);
  set.close();
  NetworkImages other;
  EXPECT_EQ(raisedText([&] { other.remove(disk); }), kAssert + "true == iOpened");
}

TEST(RemoveNetwork, AnUnknownNameIsTracedAndRaised) {
  NetworkImages set;
  set.open();
  ITrace::Capture capture;
  EXPECT_THROW(set.removeNetwork("nowhere"), INotContainsKeyException);
  EXPECT_TRUE(capture.contains("Network not found "));
}

TEST(RemoveNetwork, TheDefaultNetworkIsReplacedByANewEmptyOne) {
  NetworkImages set;
  set.open();
  new PhysicalDisk(set);
  // The old network is told apart by what it holds, never by its address: the new one may be
  // made where the deleted one was.
  set.defaultNetwork()->setDescription("the one removed");
  EXPECT_TRUE(set.removeNetwork("<Default>").empty());
  ASSERT_NE(set.defaultNetwork(), nullptr);
  EXPECT_EQ(set.defaultNetwork()->description(), "");
  EXPECT_EQ(set.defaultNetwork()->name(), "<Default>");
  EXPECT_TRUE(set.defaultNetwork()->isEmpty());
  EXPECT_EQ(set.allNetworks(), std::vector<Network*>{set.defaultNetwork()});
}

TEST(RemoveNetwork, LiveModeKeepsANetworkThatIsNotMissing) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  Host* alpha = set.addHost("alpha");
  ResourceId rid(1, 3, 0, "A1");
  auto* adapter = new IntController(rid, set);
  alpha->addController(adapter);
  set.add(adapter);
  EXPECT_EQ(set.removeNetwork("<Default>"), StringColl{});
  EXPECT_EQ(set.defaultNetwork()->controllers().elements(), std::vector<Controller*>{adapter});
  EXPECT_FALSE(set.blockedHosts());
}

TEST(RemoveNetwork, LiveModeBlocksTheAdaptersOfAMissingNetworkAndNamesTheOrphans) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  Host* alpha = set.addHost("alpha");
  ResourceId ra(1, 3, 0, "A1"), rd(1, 7, 0, "D1");
  auto* adapter = new IntController(ra, set);
  alpha->addController(adapter);
  set.add(adapter);
  auto* disk = new UnknownDevice(rd);
  set.add(disk);
  set.defaultNetwork()->addConnection(adapter->makeConnection(1, disk, 1));
  markMissing(*set.defaultNetwork());
  EXPECT_EQ(set.removeNetwork("<Default>"), StringColl{"alpha"});
  EXPECT_TRUE(set.isBlocked(*adapter));
  EXPECT_EQ(adapter->getConnection(1), nullptr);  // the cable went with the network
  EXPECT_EQ(adapter->network(), set.defaultNetwork());
  EXPECT_TRUE(set.defaultNetwork()->isEmpty());
  EXPECT_TRUE(set.removeHost("alpha"));  // an orphan: it goes, and its blocked adapter too
  EXPECT_FALSE(set.blockedHosts());
}

TEST(LogicalDiskByName, AnUnknownNameIsRefused) {
  NetworkImages set;
  set.open();
  EXPECT_EQ(raisedText([&] { set.logicalDisk("LD9"); }),
            "Logical Disk with the given name not found");
}

TEST(RemoveHost, PlanModeRemovesTheHostEverywhere) {
  std::vector<std::string> log;
  NetworkImages set;
  set.setEventServices(std::make_unique<test::RecordingServices>(log));
  set.open();
  Host* alpha = set.addHost("alpha");
  set.addHost("beta");
  auto* adapter = new IntController(set);
  alpha->addController(adapter);
  EXPECT_TRUE(set.removeHost("alpha"));
  EXPECT_EQ(set.hostNames(), StringColl{"beta"});
  EXPECT_EQ(set.hosts().size(), 1u);
  EXPECT_TRUE(adapter->hosts().empty());
  EXPECT_EQ(log.back(), "deregisterConts");
}

// A device may name the host as the one its agent is asked through, present or missing: after
// the removal none still does (asking for it is the check of a device without one).
TEST(RemoveHost, NoDeviceKeepsTheRemovedHostAsTheOneItIsAskedThrough) {
  NetworkImages set;
  set.open();
  Network& d = *set.defaultNetwork();
  Host* alpha = set.addHost("alpha");
  Host* beta = set.addHost("beta");
  auto* disk = new PhysicalDisk(set);
  auto* missingDisk = new PhysicalDisk(set);
  auto* adapter = new IntController(set);
  auto* logical = new LogicalDisk(set);
  auto* kept = new PhysicalDisk(set);
  const std::vector<NetworkResource*> devices{disk, missingDisk, adapter, logical};
  for (NetworkResource* device : devices) device->setDiscoverHost(alpha);
  kept->setDiscoverHost(beta);
  markMissing(d, *missingDisk);
  EXPECT_TRUE(set.removeHost("alpha"));
  ITrace::Capture quiet;
  for (NetworkResource* device : devices)
    EXPECT_THROW(device->discoverHost(), IException) << device->resourceId().asString();
  EXPECT_EQ(kept->discoverHost(), beta);
}

TEST(RemoveHost, ALiveHostThatIsNoOrphanStays) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  Host* alpha = set.addHost("alpha");
  ResourceId rid(1, 3, 0, "A1");
  auto* adapter = new IntController(rid, set);
  alpha->addController(adapter);
  set.add(adapter);
  EXPECT_THROW(set.removeHost("alpha"), IInvalidRequest);
  EXPECT_EQ(set.host("alpha"), alpha);
  EXPECT_EQ(adapter->hosts().size(), 1u);
}

TEST(RemoveHost, EverythingIsCheckedBeforeAnythingChanges) {
  NetworkImages set;
  set.open();
  Host* alpha = set.addHost("alpha");
  set.hostNames().clear();  // the typed name is not listed any more
  EXPECT_EQ(raisedText([&] { set.removeHost("alpha"); }), kAssert + "rc && rc1");
  EXPECT_EQ(set.host("alpha"), alpha);
  EXPECT_EQ(raisedText([&] { set.removeHost("nobody"); }), kAssert + "false");
}

TEST(RemoveHost, AListOfNamesStopsAtTheFirstFailure) {
  NetworkImages set;
  set.open();
  set.addHost("alpha");
  set.addHost("gamma");
  EXPECT_EQ(raisedText([&] { set.removeHosts({"alpha", "beta", "gamma"}); }), kAssert + "false");
  EXPECT_EQ(set.hostNames(), StringColl{"gamma"});
}

TEST(SyncAll, EveryHostAndNetworkTakesTheFlag) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  Host* alpha = set.addHost("alpha");
  ResourceId rid(1, 3, 0, "A1");
  auto* adapter = new IntController(rid, set);
  set.add(adapter);
  set.setSyncAll(false);
  EXPECT_FALSE(alpha->inSync());
  EXPECT_FALSE(adapter->inSync());
  set.setSyncAll(true);
  EXPECT_TRUE(alpha->inSync());
  EXPECT_TRUE(adapter->inSync());
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

TEST(FindInDiscoverResults, LooksIntoTheFirstQueuedResultsByKind) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  ResourceId rid(1, 7, 0, "P1");
  PhysicalDisk probe(rid, set);
  EXPECT_EQ(set.findInDiscoverResults(probe), nullptr);  // nothing queued
  auto* results = new DiscoverResults();
  auto* found = new PhysicalDisk(rid, set);
  results->iDL.add(found);
  results->iPhysicalDisks.add(found);
  set.add(results);
  EXPECT_EQ(set.findInDiscoverResults(probe), found);
  EXPECT_EQ(set.findInDiscoverResults(*set.addHost("alpha")), nullptr);  // not a kind looked for
}

}  // namespace
}  // namespace kovra
