// What disks ask of the agents: refresh, identify lamps, diagnostics, the location string; and
// the comparison of logical disks with their twins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "model/disk/alias.h"
#include "model/discres.h"
#include "model/host/host.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/tests/disktest.h"
#include "model/tests/standin.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using disktest::EventRecorder;
using disktest::text;
using test::AgentScript;
using test::AgentScripts;
using test::countNotifications;
using test::raisedText;
std::unique_ptr<Attribute> realState(std::uint32_t code) {
  return std::make_unique<RealStateAttribute>(RDE_RealState, code);
}

class Agents : public ::testing::Test {
 protected:
  Agents() {
    AgentScripts::clear();
    set.open();
    net = set.defaultNetwork();
    alpha = set.addHost("alpha");
    beta = set.addHost("beta");
    gamma = set.addHost("gamma");
  }
  ~Agents() override { AgentScripts::clear(); }
  PhysicalDisk* disk(const std::string& rid, Host* discoveryHost) {
    auto* d = new PhysicalDisk(ResourceId(1, 7, 0, rid), set);
    net->addPhysicalDisk(d);
    d->setDiscoverHost(discoveryHost);
    d->clearChanges();
    return d;
  }
  AgentScript& agent(const std::string& host) { return AgentScripts::of(host); }

  NetworkImages set{NetworkImages::liveMode};
  Network* net;
  Host* alpha;
  Host* beta;
  Host* gamma;
  EventRecorder events;
};

TEST_F(Agents, TheFirstHostReportingAnUnusualRealStateDecides) {
  PhysicalDisk* d = disk("D1", alpha);
  d->setAttribute(realState(4), *alpha);
  d->setAttribute(realState(7), *beta);
  d->setAttribute(realState(5), *gamma);
  std::unique_ptr<Attribute> state = d->updateRealState();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->valueString(), "7");
  EXPECT_EQ(d->discoverHost(), beta);

  PhysicalDisk* ordinary = disk("D2", alpha);
  ordinary->setAttribute(realState(4), *beta);
  ordinary->setAttribute(realState(5), *gamma);
  EXPECT_EQ(ordinary->updateRealState()->valueString(), "5");
  EXPECT_EQ(ordinary->discoverHost(), alpha);
  EXPECT_EQ(disk("D3", alpha)->updateRealState(), nullptr);
}

TEST_F(Agents, RefreshTakesOverWhatTheAgentsAnswerNow) {
  PhysicalDisk* d = disk("D1", alpha);
  d->setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  d->setAttribute(realState(1), *alpha);
  d->setAttribute(realState(1));
  d->setAttribute(text(RDE_SerialNumber, "S1"));
  d->setGatheredFullAttrs(false);
  const std::string rid = d->resourceId().asString();
  agent("alpha").hostSpecific[rid].add(text(RDE_Name, "hdisk2"));
  agent("alpha").hostSpecific[rid].add(realState(1));
  agent("alpha").base[rid].add(text(RDE_SerialNumber, "S1"));
  int changes = countNotifications(set, NetworkImages::networkChangedId, [&] { d->refresh(); });
  EXPECT_EQ(d->name("alpha"), "hdisk2");
  EXPECT_EQ(d->serialNumber(), "S1");
  EXPECT_EQ(d->getAttribute(RDE_RealState), "1") << "the hosts' real state joins the base values";
  EXPECT_TRUE(d->gatheredFullAttrs());
  EXPECT_TRUE(d->isModifiedAttribute());
  EXPECT_EQ(changes, 1) << "the network's state changed with the disk";
  EXPECT_EQ(events.events().size(), 1u);

  changes = countNotifications(set, NetworkImages::networkChangedId, [&] { d->refresh(); });
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(events.events().size(), 1u) << "nothing new to tell";
}

TEST_F(Agents, AHostThatDoesNotAnswerIsOneEventAndNoChange) {
  PhysicalDisk* d = disk("D1", alpha);
  d->setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  d->setAttribute(text(RDE_Name, "hdisk4"), *beta);
  const std::string rid = d->resourceId().asString();
  agent("alpha").hostSpecific[rid].add(text(RDE_Name, "hdisk1"));
  agent("beta").hostSpecificFails = true;
  d->refresh();
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_EQ(events.events()[0].type(), 11);
  EXPECT_EQ(events.events()[0].text(), d->displayName() + ". " + resourceText(12151) + "beta");
  EXPECT_EQ(d->name("beta"), "hdisk4") << "the values of a host that does not answer stay";
  EXPECT_FALSE(d->isModifiedAttribute());
}

TEST_F(Agents, WithoutTheDiscoveryHostOnlyTheRealStateIsCompared) {
  PhysicalDisk* d = disk("D1", alpha);
  const std::string rid = d->resourceId().asString();
  d->setAttribute(text(RDE_SerialNumber, "S1"));
  d->setAttribute(realState(1));
  d->setAttribute(realState(1), *alpha);
  agent("alpha").baseFails = true;
  agent("alpha").hostSpecific[rid].add(realState(1));
  d->refresh();
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_EQ(events.events()[0].type(), 11);
  EXPECT_EQ(events.events()[0].text(), d->displayName() + ". " + resourceText(12152) + "alpha");
  EXPECT_FALSE(d->isModifiedAttribute()) << "the real state is the same";

  agent("alpha").hostSpecific[rid].removeAll();
  agent("alpha").hostSpecific[rid].add(realState(3));
  d->refresh();
  EXPECT_EQ(d->getAttribute(RDE_RealState), "3");
  EXPECT_EQ(d->deviceState().iRealState, 3);
  EXPECT_EQ(d->serialNumber(), "S1") << "the other values stay as they were";
  EXPECT_TRUE(d->isModifiedAttribute());
}

TEST_F(Agents, ADiskWithoutRealStateIsUnknownAfterRefresh) {
  PhysicalDisk* d = disk("D1", alpha);
  d->setAttribute(realState(1));
  d->refresh();
  EXPECT_FALSE(d->attributes().containsElementWithKey("RDE_RealState"));
  EXPECT_EQ(d->summaryState(), SC_Unknown);
}

TEST_F(Agents, AMissingDiskIsNotRefreshed) {
  PhysicalDisk* d = disk("D1", alpha);
  d->setGatheredFullAttrs(false);
  d->setMissing();
  const int before = agent("alpha").calls;
  EXPECT_EQ(raisedText([&] { d->refresh(); }), " Refresh failed. Physical Disk missing ");
  EXPECT_EQ(agent("alpha").calls, before);
  EXPECT_EQ(events.events().back().type(), 11);
  EXPECT_EQ(events.events().back().text(),
            resourceText(12153) + d->displayName() + " " + resourceText(12146) + ".");
  EXPECT_FALSE(d->gatheredFullAttrs());

  auto* array = new LogicalDisk(ResourceId(1, 6, 0, "L1"));
  net->addLogicalDisk(array);
  array->setMissing();
  EXPECT_EQ(raisedText([&] { array->refresh(); }), " Logical Disk Missing ");
  EXPECT_EQ(events.events().back().type(), 110);
}

TEST_F(Agents, LogicalDiskRefreshAsksEachHostAndTheDiscoveryHost) {
  auto* array = new LogicalDisk(ResourceId(1, 6, 0, "L1"));
  net->addLogicalDisk(array);
  array->clearChanges();
  array->setDiscoverHost(alpha);
  array->setAttribute(text(RDE_Name, "hdisk9"), *beta);
  array->setAttribute(realState(4), *beta);
  const std::string rid = array->resourceId().asString();
  agent("beta").hostSpecific[rid].add(text(RDE_Name, "hdisk9"));
  agent("beta").hostSpecific[rid].add(realState(2));
  agent("alpha").base[rid].add(text(RDE_SerialNumber, "AS"));
  array->refresh();
  EXPECT_EQ(array->discoverHost(), beta) << "the host reporting an unusual state decides";
  EXPECT_EQ(array->getAttribute(RDE_RealState), "2");
  EXPECT_TRUE(array->isModifiedAttribute());
  EXPECT_EQ(agent("alpha").calls, 0) << "the base values come from the new discovery host";
}

// Logical disks and their twins.

class LogicalTwins : public Agents {
 protected:
  LogicalTwins() {
    array = new LogicalDisk(ResourceId(1, 6, 0, "L1"));
    net->addLogicalDisk(array);
    array->setDiscoverHost(alpha);
    array->clearChanges();
    twin = new LogicalDisk(ResourceId(1, 6, 0, "L1"));
    twin->clearChanges();
    results.iDL.add(twin);
  }
  LogicalDisk* array;
  LogicalDisk* twin;
  DiscoverResults results;
};

TEST_F(LogicalTwins, MembersThatComeAndGoAreOneEventAndLinkedOnBothSides) {
  PhysicalDisk* stays = disk("D1", alpha);
  PhysicalDisk* leaves = disk("D2", alpha);
  array->addPhysicalDisk(stays);
  array->addPhysicalDisk(leaves);
  PhysicalDisk twinOfStays(ResourceId(1, 7, 0, "D1"), set);
  twinOfStays.clearChanges();
  twin->addPhysicalDisk(&twinOfStays);
  auto* arrives = new PhysicalDisk(ResourceId(1, 7, 0, "D3"), set);  // new: the merge takes it
  twin->addPhysicalDisk(arrives);

  EXPECT_TRUE(array->compare(*twin, results).empty());
  EXPECT_TRUE(array->physicalDisks().contains(stays));
  EXPECT_FALSE(array->physicalDisks().contains(leaves));
  EXPECT_FALSE(leaves->hasLogicalDisk(array));
  EXPECT_TRUE(array->physicalDisks().contains(arrives));
  EXPECT_TRUE(arrives->hasLogicalDisk(array));
  EXPECT_FALSE(arrives->hasLogicalDisk(twin));
  EXPECT_TRUE(array->isModifiedAttribute());
  const std::string members = array->displayName() + ". " + resourceText(12120) +
                              resourceText(12136) + " " + resourceText(12126) + ".";
  EXPECT_EQ(events.texts(), std::vector<std::string>{members});
  twin->removePhysicalDisk(&twinOfStays);
  net->addPhysicalDisk(arrives);
}

TEST_F(LogicalTwins, AMemberTheSetKnowsIsJoinedQuietly) {
  PhysicalDisk* known = disk("D1", alpha);
  PhysicalDisk twinOfKnown(ResourceId(1, 7, 0, "D1"), set);
  twinOfKnown.clearChanges();
  twin->addPhysicalDisk(&twinOfKnown);
  EXPECT_TRUE(array->compareAssociations(*twin));
  EXPECT_TRUE(array->physicalDisks().contains(known));
  EXPECT_TRUE(known->hasLogicalDisk(array));
  EXPECT_TRUE(events.events().empty());
  twin->removePhysicalDisk(&twinOfKnown);
}

TEST_F(LogicalTwins, MissingAndFoundAgain) {
  array->setMissing();
  EXPECT_TRUE(net->missingDevices().contains(array));
  array->setFound();
  EXPECT_TRUE(net->logicalDisks().contains(array));
  ASSERT_EQ(events.events().size(), 2u);
  EXPECT_EQ(events.events()[0].type(), 110);
  EXPECT_EQ(events.events()[1].type(), 130);
  EXPECT_TRUE(array->isSuspect()) << "a missing disk found again is suspect";
}

// Identify lamps.

TEST_F(Agents, LightingADiskPutsOutEveryLampFirstOneRequestPerHost) {
  PhysicalDisk* a = disk("A", alpha);
  PhysicalDisk* b = disk("B", alpha);
  PhysicalDisk* c = disk("C", beta);
  b->setIdentify(true);
  EXPECT_EQ(b->identify(), 1);
  using Request = std::pair<std::vector<std::string>, bool>;
  const std::vector<Request> alphaAsked{
      {{a->resourceId().asString(), b->resourceId().asString()}, false},
      {{b->resourceId().asString()}, true}};
  EXPECT_EQ(agent("alpha").identifies, alphaAsked);
  EXPECT_EQ(agent("beta").identifies,
            (std::vector<Request>{{{c->resourceId().asString()}, false}}));

  AgentScripts::clear();
  b->setIdentify(false);
  EXPECT_EQ(agent("alpha").identifies,
            (std::vector<Request>{{{b->resourceId().asString()}, false}}));
  EXPECT_TRUE(agent("beta").identifies.empty());
}

TEST_F(Agents, AnUnreachableAgentFailsIdentifyButTheWishIsKept) {
  PhysicalDisk* a = disk("A", alpha);
  agent("alpha").identifyFails = true;
  EXPECT_THROW(a->setIdentify(true), IAccessError);
  EXPECT_EQ(a->identify(), 1);
}

TEST_F(Agents, AnArrayThatCannotLightEveryMemberLightsNone) {
  PhysicalDisk* a = disk("A", alpha);
  PhysicalDisk* b = disk("B", beta);
  PhysicalDisk* c = disk("C", gamma);
  auto* array = new LogicalDisk(ResourceId(1, 6, 0, "L1"));
  net->addLogicalDisk(array);
  for (PhysicalDisk* d : {a, b, c}) array->addPhysicalDisk(d);
  agent("beta").identifyFails = true;
  EXPECT_EQ(raisedText([&] { array->setIdentify(true); }), "setIdentify Failed");
  using Request = std::pair<std::vector<std::string>, bool>;
  EXPECT_EQ(agent("alpha").identifies,
            (std::vector<Request>{{{a->resourceId().asString()}, true},
                                  {{a->resourceId().asString()}, false}}));
  EXPECT_TRUE(agent("gamma").identifies.empty());
  EXPECT_EQ(array->identify(), 0);

  agent("beta").identifyFails = false;
  array->setIdentify(true);
  EXPECT_EQ(array->identify(), 1);
  EXPECT_EQ(agent("gamma").identifies.size(), 1u);

  auto* empty = new LogicalDisk(ResourceId(1, 6, 0, "L2"));
  net->addLogicalDisk(empty);
  empty->setIdentify(true);
  EXPECT_EQ(empty->identify(), 1);
}

// Diagnostics.

TEST_F(Agents, DiagnosticsOtherThanZeroAreLogged) {
  PhysicalDisk* d = disk("D1", alpha);
  EXPECT_EQ(d->runStandardDiagnostics(), "") << "no answer";
  agent("alpha").diagnosticAnswers = true;
  agent("alpha").diagnostic = "0x0";
  EXPECT_EQ(d->runStandardDiagnostics(), "0x0");
  EXPECT_TRUE(events.events().empty());
  agent("alpha").diagnostic = "0x5";
  EXPECT_EQ(d->runStandardDiagnostics(), "0x5");
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_EQ(events.events()[0].type(), 110);
  EXPECT_EQ(events.events()[0].text(), d->displayName() + resourceText(12102) + "0x5");
  agent("alpha").reachable = false;
  EXPECT_THROW(d->runStandardDiagnostics(), IAccessError);
}

// The location string.

TEST(PlannedLocation, IsKeptWithoutAnAgent) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  auto* d = new PhysicalDisk(set);
  d->setLocationString("rack 1");
  EXPECT_EQ(d->locationString(), "rack 1");
}

TEST_F(Agents, LocationGoesThroughEveryHostThatAnswers) {
  PhysicalDisk* d = disk("D1", alpha);
  d->setAttribute(text(RDE_Name, "a"), *alpha);
  d->setAttribute(text(RDE_Name, "b"), *beta);
  agent("alpha").locationFails = true;
  d->setLocationString("rack 2");
  EXPECT_EQ(d->locationString(), "rack 2");
  EXPECT_EQ(d->hostAttribute(RDE_LocationString, "beta"), "rack 2");
  EXPECT_EQ(raisedText([&] { d->hostAttribute(RDE_LocationString, "alpha"); }),
            "IntController  does not have attribute 14");

  const Attribute* held = d->attrs(*beta).find("RDE_LocationString");
  d->setLocationString("rack 2");
  EXPECT_EQ(agent("beta").locations.size(), 2u) << "the agent is asked all the same";
  EXPECT_EQ(d->attrs(*beta).find("RDE_LocationString"), held) << "nothing stored";

  agent("beta").locationFails = true;
  EXPECT_EQ(raisedText([&] { d->setLocationString("rack 3"); }), "Could not set location string");
  EXPECT_EQ(d->locationString(), "rack 3");

  PhysicalDisk* unseen = disk("D2", alpha);
  unseen->setLocationString("nowhere");
  EXPECT_EQ(unseen->locationString(), "") << "no host sees it: nothing is sent or kept";
}

}  // namespace
}  // namespace kovra
