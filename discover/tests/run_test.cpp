// Whole discoveries against the simulated agent.
#include <gtest/gtest.h>

#include <algorithm>

#include "agent/llaccess.h"
#include "core/attrvocab.h"
#include "discover/tests/simfixture.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"
#include "model/drawer/slot.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

TEST_F(SimulatedHosts, OneLoopIsDiscoveredIntoTheResultSet) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iHost.size(), 1u);
  EXPECT_EQ(r->iAdapters.size(), 1u);
  EXPECT_EQ(r->iPhysicalDisks.size(), 8u);
  ASSERT_EQ(r->iBuses.size(), 1u);
  EXPECT_EQ(r->iConnections.size(), 9u);  // adapter, eight disks, back to the adapter
  EXPECT_EQ(r->iBuses[0]->connections().size(), 9u);
  EXPECT_TRUE(r->iUnknowns.empty());
  for (IntController* a : r->iAdapters) {
    EXPECT_EQ(a->discoverHost(), r->iHost.elements()[0]);
    EXPECT_EQ(a->type(), "Skerry LA4 Loop Adapter");  // identified by the shipped rules
  }
  for (PhysicalDisk* d : r->iPhysicalDisks) {
    EXPECT_FALSE(d->type().empty());
    // The real state the host reports becomes the disk's own (agentsim reports 3).
    EXPECT_EQ(d->getAttribute(RDE_RealState), "3");
    EXPECT_EQ(d->aliasHosts().size(), 1u);
  }

  const std::vector<std::string> ids = funnel.ids();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), NetworkImages::discoverStartedId);
  EXPECT_EQ(ids.back(), NetworkImages::discoverCompleteId);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), NetworkImages::discoverKilledId), 0);
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

TEST_F(SimulatedHosts, TwoHostsOnOneLoopResolveEachOthersAdapters) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2", "127.0.0.3"});
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iHost.size(), 2u);
  EXPECT_EQ(r->iAdapters.size(), 2u);
  EXPECT_EQ(r->iPhysicalDisks.size(), 8u);
  EXPECT_EQ(r->iLogicalDisks.size(), 1u);
  ASSERT_EQ(r->iBuses.size(), 1u);
  EXPECT_TRUE(r->iUnknowns.empty());  // each host's view of the other's adapter was recognised
  EXPECT_EQ(r->iConnections.size(), 10u);
  for (NetworkResource* d : r->iDL) EXPECT_NE(d->whatClassAmI(), CT_UnknownDevice);
  // Both hosts see every disk, each under its own name.
  for (PhysicalDisk* d : r->iPhysicalDisks) EXPECT_EQ(d->aliasHosts().size(), 2u);
  PhysicalDisk* d1 = r->iPhysicalDisks.find(ResourceId(1, 7, 2, "d1"));
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(d1->name("127.0.0.2"), "hdisk2");
  EXPECT_EQ(d1->name("127.0.0.3"), "hdisk10");
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

// Two hosts whose adapters are cabled to each other on one loop.
const char* const kAdapterLink = R"(
host 127.0.0.2
host 127.0.0.3
adapter a0 host=127.0.0.2
adapter a1 host=127.0.0.3
disk d1
disk d2
cable a0.1 d1.1
cable d1.2 d2.1
cable d2.2 a1.1
cable a1.2 a0.2
)";

TEST_F(SimulatedHosts, AnAdapterToAdapterCableIsMadeOnceWithEachHostsPortNumbers) {
  serve(agentsim::Scenario::parse(kAdapterLink));
  openSet({"127.0.0.2", "127.0.0.3"});
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->iAdapters.size(), 2u);
  EXPECT_TRUE(r->iUnknowns.empty());
  IntController* a0 = r->iAdapters.find(ResourceId(1, 3, 2, "a0"));
  IntController* a1 = r->iAdapters.find(ResourceId(1, 3, 2, "a1"));
  ASSERT_TRUE(a0 && a1);
  EXPECT_EQ(a0->deviceConnectedToPort(2), a1);
  EXPECT_EQ(a1->deviceConnectedToPort(2), a0);
  int links = 0;
  for (Connection* c : r->iConnections)
    if ((c->leftDevice() == a0 && c->rightDevice() == a1) ||
        (c->leftDevice() == a1 && c->rightDevice() == a0))
      ++links;
  EXPECT_EQ(links, 1);
  EXPECT_EQ(r->iConnections.size(), 4u);
  EXPECT_EQ(r->iBuses[0]->connections().size(), 4u);
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

TEST_F(SimulatedHosts, AnEnclosureGetsItsSlotsItsDisksAndItsRule) {
  serveFile("enclosure.scn");
  openSet({"127.0.0.2"});
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->iSmartDrawers.size(), 1u);
  SmartDrawer* enc = *r->iSmartDrawers.begin();
  EXPECT_EQ(enc->slots().size(), 16u);
  EXPECT_EQ(r->iPhysicalDisks.size(), 10u);
  for (PhysicalDisk* d : r->iPhysicalDisks) {
    ASSERT_NE(d->slot(), nullptr) << d->resourceId().Rid;
    EXPECT_EQ(&d->slot()->drawer(), enc);
    EXPECT_EQ("d" + std::to_string(d->slot()->number()), d->resourceId().Rid);
  }
  EXPECT_EQ(enc->slot(7)->contents(), Slot::contentsBlank);
  EXPECT_NE(enc->rule(), nullptr);  // the rules file knows the reported product
  EXPECT_EQ(r->iConnections.size(), 11u);
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

TEST_F(SimulatedHosts, AHostLabelLeadsToAHostThatIsNotInTheSet) {
  serve(agentsim::Scenario::parse(kRemoteAdapter));
  openSet({"127.0.0.2"});
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iHost.size(), 2u);
  // The run holds the host it made; the set takes it at the merge.
  ASSERT_EQ(r->iMadeHosts.size(), 1u);
  Host* beta = r->iMadeHosts.front();
  EXPECT_EQ(beta->nameOr(""), "127.0.0.3");
  EXPECT_EQ(set->hosts().size(), 1u);
  IntController* b0 = r->iAdapters.find(ResourceId(1, 3, 1, "b0"));
  ASSERT_NE(b0, nullptr);
  EXPECT_EQ(b0->discoverHost(), beta);
  EXPECT_EQ(r->iConnections.size(), 4u);
  EXPECT_TRUE(r->iUnknowns.empty());
  set->processDiscoverResults();
  ASSERT_EQ(set->hosts().size(), 2u);
  EXPECT_EQ(set->host("127.0.0.3"), beta);
  EXPECT_NE(std::find(set->hostNames().begin(), set->hostNames().end(), "127.0.0.3"),
            set->hostNames().end());
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

// What the funnel told, with the status text of the moment.
class StatusRecord : public IObserver {
 public:
  explicit StatusRecord(NetworkImages& set) : iSet(set) {}
  void dispatchNotificationEvent(const INotificationEvent& event) override {
    std::lock_guard<std::mutex> lock(iLock);
    iSeen.emplace_back(event.notificationId(), iSet.statusText());
  }
  std::vector<std::pair<std::string, std::string>> seen() const {
    std::lock_guard<std::mutex> lock(iLock);
    return iSeen;
  }

 private:
  NetworkImages& iSet;
  mutable std::mutex iLock;
  std::vector<std::pair<std::string, std::string>> iSeen;
};

TEST_F(SimulatedHosts, ProgressComesInTheOrderOfThePhases) {
  // One host, one adapter and a loop of 30 disks: the walk passes 25 resources once.
  std::string text = "host 127.0.0.2\nadapter a0 host=127.0.0.2\n";
  std::string previous = "a0.1";
  for (int d = 1; d <= 30; ++d) {
    const std::string disk = "d" + std::to_string(d);
    text += "disk " + disk + "\ncable " + previous + " " + disk + ".1\n";
    previous = disk + ".2";
  }
  text += "cable " + previous + " a0.2\n";
  serve(agentsim::Scenario::parse(text));
  openSet({"127.0.0.2"});
  StatusRecord record(*set);
  set->addObserver(record);
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  set->removeObserver(record);

  using Step = std::pair<std::string, std::string>;
  const std::string done = ": 1" + resourceText(12249) + "1" + resourceText(12250);
  const std::vector<Step> expected{
      {NetworkImages::discoverStartedId, resourceText(12081)},
      {NetworkImages::discoverProgressId, resourceText(12082)},
      {NetworkImages::discoverProgressId, resourceText(12077)},
      {NetworkImages::discoverProgressId, resourceText(12076)},
      {NetworkImages::discoverProgressId,
       resourceText(12248) + ": 0" + resourceText(12249) + "1" + resourceText(12250)},
      {NetworkImages::discoverProgressId, resourceText(12248) + done},
      {NetworkImages::discoverProgressId,
       resourceText(12251) + ": 0" + resourceText(12249) + "1" + resourceText(12250)},
      {NetworkImages::discoverProgressId, resourceText(12251) + done},
      {NetworkImages::discoverCompleteId, resourceText(12060)},
      {NetworkImages::processingStartedId, resourceText(12078)},
      {NetworkImages::networkChangedId, resourceText(12078)},
      {NetworkImages::processingCompleteId, resourceText(12085)},
  };
  EXPECT_EQ(record.seen(), expected);
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

// The real agent, but no name is ever judged to be the host it is asked about: every label the
// host probe meets makes a new host.
class NoNameMatches : public LLAccess {
 public:
  using LLAccess::LLAccess;
  bool isSameHostAs(const std::string&, const AgentOwner&) const override { return false; }
};

class NoNameMatchesHosts : public SimulatedHosts {
 protected:
  void SetUp() override {
    SimulatedHosts::SetUp();
    LLAccess::setFactory([](const std::string& name, bool live, AgentOwner* owner) {
      return std::make_unique<NoNameMatches>(name, live, owner);
    });
  }
  void TearDown() override {
    SimulatedHosts::TearDown();
    LLAccess::setFactory({});
  }
};

TEST_F(NoNameMatchesHosts, AHostLabelMetTwiceIsTheHostTheRunHoldsAlready) {
  serve(agentsim::Scenario::parse(
      "host 127.0.0.2\n"
      "adapter ssa0 host=127.0.0.2 minor=1\nadapter ssa1 host=127.0.0.2 minor=1\n"
      "disk d1\ndisk d2\n"
      "cable ssa0.1 d1.1\ncable d1.2 ssa0.2\ncable ssa1.1 d2.1\ncable d2.2 ssa1.2\n"));
  openSet({"127.0.0.2"});
  Host* own = set->host("127.0.0.2");
  ASSERT_NE(own, nullptr);
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iHost.elements(), HostRefColl{own});
  EXPECT_EQ(set->hostList(), HostRefColl{own});
  ASSERT_EQ(r->iAdapters.size(), 2u);
  for (IntController* a : r->iAdapters) EXPECT_EQ(a->discoverHost(), own) << a->resourceId().Rid;
}

}  // namespace
}  // namespace discovertest
