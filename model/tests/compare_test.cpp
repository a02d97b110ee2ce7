// A live network compared with what a discovery found; adapters going missing, found again and
// refreshed from their agents.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "model/discres.h"
#include "model/disk/alias.h"
#include "model/disk/physdisk.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/tests/helpers.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using namespace test;

constexpr int kGood = 3;

// The model: host h1 with adapter A1 cabled from port 1 to disk D1 and from port 2 to disk D2.
class LiveModel : public ::testing::Test {
 protected:
  LiveModel() {
    AgentScripts::clear();
    eventLog::instance().clear();
    set.open();
    net = set.defaultNetwork();
    host = set.addHost("h1");
    adapter = makeAdapter(set, host);
    net->addController(adapter);
    d1 = makeDisk(set, "D1", host);
    d2 = makeDisk(set, "D2", host);
    net->addPhysicalDisk(d1);
    net->addPhysicalDisk(d2);
    for (auto [port, disk] : {std::pair{1, d1}, std::pair{2, d2}}) {
      Connection* c = adapter->makeConnection(port, disk, 1);
      net->addConnection(c);
      c->clearChanges();
    }
    for (NetworkResource* r :
         {static_cast<NetworkResource*>(adapter), static_cast<NetworkResource*>(d1),
          static_cast<NetworkResource*>(d2)})
      r->clearChanges();
  }
  ~LiveModel() override { AgentScripts::clear(); }
  static IntController* makeAdapter(NetworkImages& s, Host* h) {
    ResourceId rid(1, 3, 0, "A1");
    auto* a = new IntController(rid, s);
    a->setDiscoverHost(h);
    a->setHostAttribute("ssa0", *h);
    a->setAttribute(std::make_unique<RealStateAttribute>(10, kGood));
    // The discovery host reports the real state too.
    a->setAttribute(std::make_unique<RealStateAttribute>(10, kGood), *h);
    for (Port* p : a->ports()) p->iValidPortNumber = 1;
    return a;
  }
  static PhysicalDisk* makeDisk(NetworkImages& s, const std::string& id, Host* h, int minor = 0) {
    auto* d = new PhysicalDisk(ResourceId(1, 7, minor, id), s);
    d->setDiscoverHost(h);
    d->setAttribute(std::make_unique<RealStateAttribute>(10, kGood));
    return d;
  }
  // What a discovery of the same host reports: the adapter and the disks listed, cables between
  // the adapter and each disk listed, as discovery makes them (new).
  void discover(DiscoverResults& results, const std::vector<std::string>& disks, int minor = 0) {
    IntController* a = makeAdapter(set, host);
    results.iDL.add(a);
    results.iDevices.add(a);
    int port = 1;
    for (const std::string& id : disks) {
      PhysicalDisk* d = makeDisk(set, id, host, minor);
      results.iDL.add(d);
      results.iDevices.add(d);
      results.iConnections.push_back(a->makeConnection(port++, d, 1));
    }
  }
  NetworkImages set{NetworkImages::liveMode};
  Network* net = nullptr;
  Host* host = nullptr;
  IntController* adapter = nullptr;
  PhysicalDisk* d1 = nullptr;
  PhysicalDisk* d2 = nullptr;
};

TEST_F(LiveModel, WhatDiscoveryFoundAgainStaysAndTakesTheNewMinorType) {
  DiscoverResults results;
  discover(results, {"D1", "D2"}, 4);
  net->compareWithDiscovery(results);
  net->collectDevicesForCompare(results);
  EXPECT_EQ(d1->resourceId().MinorType, 4);
  EXPECT_EQ(net->physicalDisks().find(d1->resourceId()), d1);
  EXPECT_TRUE(net->missingDevices().empty());
  EXPECT_TRUE(net->missingConnections().empty());
  EXPECT_EQ(net->connections().size(), 2u);
  for (NetworkResource* twin : results.iDevices) EXPECT_FALSE(twin->isNew());
  for (Connection* c : results.iConnections) EXPECT_FALSE(c->isNew());  // all matched
}

// A host lists its adapters in the order it found them. A rediscovery compares them network by
// network, each with its twin, which shares its key and its discovery host: each adapter stays
// where it stands in the host's list, and no twin still names the host.
TEST_F(LiveModel, ARediscoveredAdapterKeepsItsPlaceInItsHostsList) {
  auto* second = makeAdapter(set, host);
  second->setResourceId(ResourceId(1, 3, 0, "A2"));
  net->addController(second);
  host->detachController(adapter);
  host->addController(second);
  host->addController(adapter);
  const std::vector<IntController*> listed = {second, adapter};
  ASSERT_EQ(host->controllers().elements(), listed);
  DiscoverResults results;
  discover(results, {"D1", "D2"});
  IntController* secondTwin = makeAdapter(set, host);
  secondTwin->setResourceId(second->resourceId());
  results.iDL.add(secondTwin);
  results.iDevices.add(secondTwin);
  net->compareWithDiscovery(results);
  net->collectDevicesForCompare(results);
  EXPECT_EQ(host->controllers().elements(), listed);
  EXPECT_FALSE(adapter->isMissing());
  EXPECT_FALSE(second->isMissing());
  for (NetworkResource* twin : results.iDevices) {
    if (auto* a = dynamic_cast<IntController*>(twin)) {
      EXPECT_FALSE(a->hosts().contains(host));
    }
  }
}

TEST_F(LiveModel, WhatDiscoveryNoLongerFindsGoesMissingAndComesBack) {
  {
    DiscoverResults results;
    discover(results, {"D1"});
    net->compareWithDiscovery(results);
    net->collectDevicesForCompare(results);
  }
  EXPECT_TRUE(d2->isMissing());
  EXPECT_TRUE(net->missingDevices().contains(d2));
  ASSERT_EQ(net->missingConnections().size(), 1u);
  EXPECT_EQ(net->missingConnections()[0]->rightDevice(), d2);
  net->rollUpState();
  EXPECT_EQ(net->netState(), SC_Changed);

  eventLog::instance().clear();
  {
    DiscoverResults results;
    discover(results, {"D1", "D2"});
    net->compareWithDiscovery(results);
    net->collectDevicesForCompare(results);
  }
  EXPECT_FALSE(d2->isMissing());
  EXPECT_TRUE(d2->isSuspect());
  EXPECT_TRUE(net->physicalDisks().contains(d2));
  EXPECT_TRUE(net->missingConnections().empty());
  EXPECT_TRUE(adapter->getConnection(2)->isSuspect());
  std::vector<int> types;
  for (const LoggedEvent& e : eventLog::instance().entries()) types.push_back(e.type());
  EXPECT_NE(std::find(types.begin(), types.end(), 130), types.end());
}

// h1's agent could not be asked; h2 sees D1 and reports it. What only h1 reports (its adapter,
// D2, the cables) stays as it was, and D1 keeps h1's record: nothing is logged.
TEST_F(LiveModel, WhatOnlyAHostNotAskedReportsStaysAsItWas) {
  Host* h2 = set.addHost("h2");
  d1->setAttribute(std::make_unique<StringAttribute>(RDE_Name, "hdisk1"), *host);
  d1->setAttribute(std::make_unique<StringAttribute>(RDE_Name, "hdisk7"), *h2);
  host->updateState(CE_Missing, 0);
  eventLog::instance().clear();
  DiscoverResults results;
  PhysicalDisk* twin = makeDisk(set, "D1", h2);
  twin->setAttribute(std::make_unique<StringAttribute>(RDE_Name, "hdisk7"), *h2);
  results.iDL.add(twin);
  results.iDevices.add(twin);
  net->compareWithDiscovery(results);
  net->collectDevicesForCompare(results);
  EXPECT_TRUE(net->missingDevices().empty());
  EXPECT_TRUE(net->missingConnections().empty());
  EXPECT_EQ(net->connections().size(), 2u);
  EXPECT_TRUE(net->allConnectionsMarked());
  EXPECT_EQ(d1->aliasHosts(), (HostRefColl{host, h2}));
  EXPECT_EQ(d1->name("h1"), "hdisk1");
  std::string logged;
  for (const LoggedEvent& e : eventLog::instance().entries()) logged += e.text() + "\n";
  EXPECT_EQ(logged, "");

  // Once h1 answers again, a discovery without them finds them gone.
  host->updateState(CE_Found, 0);
  DiscoverResults again;
  PhysicalDisk* twinAgain = makeDisk(set, "D1", h2);
  again.iDL.add(twinAgain);
  again.iDevices.add(twinAgain);
  net->compareWithDiscovery(again);
  EXPECT_TRUE(adapter->isMissing());
  EXPECT_TRUE(d2->isMissing());
}

TEST_F(LiveModel, ANewCableToANewDiskIsMadeAtTheModelsAdapter) {
  DiscoverResults results;
  discover(results, {"D1", "D2", "D3"});
  // D3 is new: the management set does not know it yet.
  PhysicalDisk* d3 = static_cast<PhysicalDisk*>(results.iDevices.find(ResourceId(1, 7, 0, "D3")));
  net->compareWithDiscovery(results);
  net->collectDevicesForCompare(results);
  Connection* made = adapter->getConnection(3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->otherDevice(adapter), d3);
  EXPECT_NE(std::find(results.iConnections.begin(), results.iConnections.end(), made),
            results.iConnections.end());
  // The merge takes the new disk and cable over; here the test does.
  results.iDL.removeElement(d3);
  net->addPhysicalDisk(d3);
  net->addConnection(made);
  std::erase(results.iConnections, made);
}

TEST_F(LiveModel, AnAdapterGoingMissingTakesItsCablesAlongAndLogsOnce) {
  const std::string before = adapter->stateText();
  adapter->setMissing();
  EXPECT_TRUE(adapter->isMissing());
  EXPECT_TRUE(net->missingDevices().contains(adapter));
  EXPECT_EQ(net->missingConnections().size(), 2u);
  for (Connection* c : net->missingConnections()) EXPECT_TRUE(c->isMarked());
  std::vector<LoggedEvent> adapterEvents;
  for (const LoggedEvent& e : eventLog::instance().entries())
    if (e.deviceId() == adapter->resourceId().asString()) adapterEvents.push_back(e);
  ASSERT_EQ(adapterEvents.size(), 1u);
  EXPECT_EQ(adapterEvents[0].type(), 110);
  EXPECT_EQ(adapterEvents[0].text(), adapter->displayName() + ". " + resourceText(12135) + " " +
                                         resourceText(12126) + " " + resourceText(12138) + " " +
                                         before + " " + resourceText(12133) + " " +
                                         adapter->stateText());
  eventLog::instance().clear();
  adapter->setFound();
  EXPECT_TRUE(adapter->isSuspect());
  EXPECT_TRUE(net->controllers().contains(adapter));
  EXPECT_EQ(net->missingConnections().size(), 2u);  // the cables are not touched
  ASSERT_EQ(eventLog::instance().entries().size(), 1u);
  EXPECT_EQ(eventLog::instance().entries()[0].type(), 130);
}

TEST_F(LiveModel, TheMatchingConnectionIsFoundByItsEndsNotByObject) {
  IntController* other = makeAdapter(set, host);
  PhysicalDisk* disk = makeDisk(set, "D1", host);
  Connection* discovered = other->makeConnection(1, disk, 1);
  Connection* match = nullptr;
  EXPECT_TRUE(adapter->findMatchingConnection(*discovered, match));
  EXPECT_EQ(match, adapter->getConnection(1));
  Connection* elsewhere = other->makeConnection(4, makeDisk(set, "D9", host), 1);
  EXPECT_FALSE(adapter->findMatchingConnection(*elsewhere, match));
  EXPECT_EQ(match, nullptr);
  PhysicalDevice* d9 = elsewhere->rightDevice();
  for (Connection* c : {discovered, elsewhere}) delete c;
  delete other;
  delete disk;
  delete d9;
}

TEST_F(LiveModel, ARefreshThatFindsNothingNewLogsNothing) {
  AgentScript& agent = AgentScripts::of("h1");
  agent.hostSpecific[adapter->resourceId().asString()] = adapter->alias()->attributes();
  agent.base[adapter->resourceId().asString()] = adapter->attributes();
  adapter->refresh();
  EXPECT_TRUE(eventLog::instance().entries().empty());
  EXPECT_FALSE(adapter->isModifiedAttribute());
}

TEST_F(LiveModel, ARefreshWithAnUnreachableAgentLogsAndGoesOn) {
  AgentScript& agent = AgentScripts::of("h1");
  agent.hostSpecificFails = true;
  agent.baseFails = true;
  adapter->refresh();
  std::vector<std::string> texts;
  for (const LoggedEvent& e : eventLog::instance().entries()) {
    EXPECT_EQ(e.type(), 11);
    texts.push_back(e.text());
  }
  const std::string prefix = adapter->displayName() + ". ";
  EXPECT_EQ(texts, (std::vector<std::string>{prefix + resourceText(12151) + "h1",
                                             prefix + resourceText(12152) + "h1"}));
  EXPECT_TRUE(adapter->gatheredFullAttrs());
}

TEST_F(LiveModel, ARefreshOfAMissingAdapterFails) {
  adapter->setMissing();
  eventLog::instance().clear();
  EXPECT_EQ(raisedText([&] { adapter->refresh(); }), " Adapter is missing ");
  ASSERT_EQ(eventLog::instance().entries().size(), 1u);
  EXPECT_EQ(eventLog::instance().entries()[0].type(), 11);
}

}  // namespace
}  // namespace kovra
