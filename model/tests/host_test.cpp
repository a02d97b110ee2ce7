// Hosts: attributes, the host resource, change events, the report row, the file block.
#include "model/host/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/tests/helpers.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using namespace test;

class LiveHost : public ::testing::Test {
 protected:
  LiveHost() {
    AgentScripts::clear();
    eventLog::instance().clear();
    set.open();
    host = set.addHost("alpha.example.test");
  }
  ~LiveHost() override { AgentScripts::clear(); }
  AgentScript& agent() { return AgentScripts::of("alpha.example.test"); }
  NetworkImages set{NetworkImages::liveMode};
  Host* host = nullptr;
};

TEST_F(LiveHost, AttributesAreKeptOnePerNameAndMissingOnesRaise) {
  EXPECT_EQ(raisedText([&] { host->getAttribute(40); }), "Host  does not have attribute 40");
  host->setAttribute(std::make_unique<StringAttribute>(5, "beta"));
  EXPECT_EQ(host->getAttribute(5), "beta");
  EXPECT_EQ(host->attributes().numberOfElements(), 1u);
  EXPECT_EQ(host->hostAttribute(5, "x"), "not implemented");
  EXPECT_EQ(raisedText([&] { host->parmCompare("RDE_OSType", "AIX"); }) != "", true);
  ITrace::Capture trace;
  std::vector<std::unique_ptr<Attribute>> gathered;
  gathered.push_back(std::make_unique<StringAttribute>(40, "AIX"));
  host->traceAttributes(std::move(gathered));
  EXPECT_EQ(host->getAttribute(40), "AIX");
  EXPECT_TRUE(trace.contains("Attribute name = RDE_OSType, attribute value = AIX"));
}

TEST_F(LiveHost, TheHostResourceOfTheAgentBecomesTheResourceId) {
  const ResourceId first(1, 8, 0, "H1"), second(1, 8, 0, "H2");
  const ResourceId byName = host->resourceId();
  struct Case {
    std::vector<ResourceId> listed;
    bool fails;
    ResourceId expected;
    std::vector<std::string> events;
  };
  const std::string twice = resourceText(12062) + "alpha.example.test";
  const std::vector<Case> cases{
      {{first}, false, first, {}},
      {{second, first}, false, second, {twice, resourceText(12099)}},
      {{}, false, second, {twice, resourceText(12099)}},  // none: the id stays
      {{first}, true, second, {resourceText(12063) + "alpha.example.test"}},
  };
  (void)byName;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    eventLog::instance().clear();
    agent().hostResources = cases[i].listed;
    agent().listFails = cases[i].fails;
    host->resolveResourceId();
    EXPECT_EQ(host->resourceId(), cases[i].expected) << "case " << i;
    std::vector<std::string> texts;
    for (const LoggedEvent& e : eventLog::instance().entries()) {
      EXPECT_EQ(e.type(), 12);
      EXPECT_EQ(e.deviceId(), host->resourceId().asString());
      texts.push_back(e.text());
    }
    EXPECT_EQ(texts, cases[i].events) << "case " << i;
  }
  EXPECT_EQ(set.hosts().find(second), host);  // the set's collection follows the new key
}

TEST_F(LiveHost, AMissingHostIsNotAskedForItsResource) {
  host->updateState(CE_Missing, 0);
  const int before = agent().calls;
  host->resolveResourceId();
  EXPECT_EQ(agent().calls, before);
}

TEST_F(LiveHost, GoingMissingTellsTheFunnelAndPutsTheLoopsOutOfSync) {
  Network* net = set.defaultNetwork();
  ResourceId ra(1, 3, 0, "A1"), ru(1, 13, 0, "U1");
  auto* adapter = new IntController(ra, set);
  auto* device = new UnknownDevice(ru);
  net->addController(adapter);
  net->addUnknown(device);
  host->addController(adapter);
  Connection* c = adapter->makeConnection(1, device, 1);
  net->addConnection(c);
  auto* bus = new Bus(net);
  bus->addConnection(c);
  bus->updateDevices();
  ASSERT_TRUE(device->inSync());

  EXPECT_EQ(countNotifications(*host, NetworkResource::stateChangedId,
                               [&] { EXPECT_FALSE(host->updateState(CE_New, 0)); }),
            0);
  // A loss is told as a host lost: no agent reported a change for a rediscovery to find.
  int topology = 0;
  int lost = 0;
  IFunctionObserver observer([&](const INotificationEvent& e) {
    if (e.notificationId() == NetworkImages::topologyEventId) ++topology;
    if (e.notificationId() == NetworkImages::hostLostId) ++lost;
  });
  set.addObserver(observer);
  const std::string before = host->stateText();
  EXPECT_EQ(countNotifications(*host, NetworkResource::stateChangedId,
                               [&] { EXPECT_TRUE(host->updateState(CE_Missing, 0)); }),
            1);
  set.removeObserver(observer);
  EXPECT_TRUE(host->isMissing());
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(topology, 0);
  EXPECT_FALSE(device->inSync());
  EXPECT_FALSE(adapter->inSync());
  const std::vector<LoggedEvent> events = eventLog::instance().entries();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type(), 121);
  EXPECT_EQ(events[0].text(), "alpha.example.test: " + resourceText(12135) + " " +
                                  resourceText(12126) + " " + resourceText(12138) + " " + before +
                                  " " + resourceText(12133) + " " + host->stateText());

  // While a discovery runs the event is logged at once; only its notification waits.
  set.setDiscoverRunning(true);
  set.addObserver(observer);
  EXPECT_TRUE(host->updateState(CE_Found, 0));
  set.removeObserver(observer);
  EXPECT_TRUE(set.eventsArrived());
  EXPECT_EQ(eventLog::instance().entries().size(), 2u);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(topology, 0);
}

TEST(ClosedSet, AHostOfASetThatIsNotOpenIgnoresChangeEvents) {
  NetworkImages set(NetworkImages::liveMode);
  auto host = std::make_unique<Host>("gamma", set);  // a closed set takes no hosts
  EXPECT_FALSE(host->updateState(CE_Missing, 0));
  EXPECT_FALSE(host->isMissing());
}

TEST_F(LiveHost, TheReportRowHasTwelveColumnsAndTracesWhatItCannotRead) {
  host->setAttribute(std::make_unique<StringAttribute>(49, "3"));
  const std::string name = tempName("hostreport");
  ITrace::Capture trace;
  {
    OutFile out(name);
    host->exportYourself(out, "Host");
  }
  EXPECT_EQ(readWhole(name),
            "|example.test|alpha|alpha.example.test|" + host->stateText() + "||||3|||\r\n");
  for (const char* field :
       {"OSType", "OSLevel", "OSVersion", "AgentMinorVersion", "AgentVersion", "ruleName"})
    EXPECT_TRUE(trace.contains(std::string("Bad Host, ") + field)) << field;
}

TEST_F(LiveHost, FieldsOfTheReportRowCannotShiftOrSplitIt) {
  host->setAttribute(std::make_unique<StringAttribute>(40, "AIX|5"));
  host->setAttribute(std::make_unique<StringAttribute>(49, "3\n4"));
  const std::string name = tempName("hostfields");
  {
    OutFile out(name);
    host->exportYourself(out, "Host");
  }
  EXPECT_EQ(readWhole(name),
            "|example.test|alpha|alpha.example.test|" + host->stateText() + "|AIX/5|||3 4|||\r\n");
}

TEST_F(LiveHost, ARenameTheAgentDoesNotAnswerLeavesTheHostAsItWas) {
  AgentScripts::of("gamma.example.test").reachable = false;
  const std::string domain = host->domainName();
  EXPECT_THROW(host->setHostName("gamma.example.test"), IAccessError);
  EXPECT_EQ(host->getAttribute(5), "alpha.example.test");
  EXPECT_EQ(host->domainName(), domain);
  const StringColl& names = set.hostNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "alpha.example.test"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "gamma.example.test"), names.end());
  EXPECT_NO_THROW(host->setHostName("delta.example.test"));
  EXPECT_EQ(host->getAttribute(5), "delta.example.test");
}

TEST(PlannedHost, TheReportRowOfAPlannedHostEndsAfterItsState) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  Host* host = set.addHost("delta");
  host->setAttribute(std::make_unique<StringAttribute>(40, "AIX"));
  const std::string name = tempName("planreport");
  {
    OutFile out(name);
    host->exportYourself(out, "Host");
  }
  EXPECT_EQ(readWhole(name), "||delta|delta|" + host->stateText() + "|||||||\r\n");
}

// Saves the host, reads the block back into a new host of `into`, saves that one too.
struct HostRoundTrip {
  HostRoundTrip(Host& host, NetworkImages& into) {
    first = tempName("host1");
    second = tempName("host2");
    {
      OutFile out(first);
      host.saveYourself(out);
    }
    InFile in(first);
    loaded = std::make_unique<Host>(in, into, controllerIds);
    {
      OutFile out(second);
      loaded->saveYourself(out);
    }
  }
  std::string first, second;
  List<std::string> controllerIds;
  std::unique_ptr<Host> loaded;
};

TEST_F(LiveHost, SavedAndLoadedBackItIsTheSameHost) {
  host->setAttribute(std::make_unique<StringAttribute>(40, "AIX"));
  host->setRefId("4");
  ResourceId ra(1, 3, 0, "A1"), rb(1, 3, 0, "A2");
  IntController a1(ra, set), a2(rb, set);
  a1.setRefId("10");
  a2.setRefId("20");
  host->addController(&a1);
  host->addController(&a2);
  HostRoundTrip trip(*host, set);
  EXPECT_TRUE(trip.loaded->controllers().empty());  // the network loaders link them
  trip.loaded->addController(&a1);
  trip.loaded->addController(&a2);
  {
    OutFile out(trip.second);
    trip.loaded->saveYourself(out);
  }
  EXPECT_EQ(readWhole(trip.second), readWhole(trip.first));
  trip.loaded->detachController(&a1);
  trip.loaded->detachController(&a2);
  EXPECT_EQ(trip.loaded->refId(), "4");
  EXPECT_EQ(trip.loaded->uniqueId(), host->uniqueId());
  EXPECT_EQ(trip.loaded->resourceId(), host->resourceId());
  EXPECT_EQ(trip.loaded->getAttribute(40), "AIX");
  EXPECT_EQ(trip.loaded->isNew(), host->isNew());
  EXPECT_EQ(trip.loaded->domainName(), "example.test");
  EXPECT_EQ(trip.loaded->agentAccess().hostName(), "alpha.example.test");
  std::vector<std::string> ids(trip.controllerIds.begin(), trip.controllerIds.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"10", "20"}));
  const std::string block = readWhole(trip.first);
  for (const char* line : {"\r\niControllers: 10,20,EndOfList,\r\n", "\r\niHostName: \r\n",
                           "\r\niHostLabel: \r\n", "\r\niOsVersion: \r\n", "\r\niOsLevel: \r\n",
                           "\r\niType: \r\n", "\r\niRule: \r\n", "\r\niShortName: alpha\r\n"})
    EXPECT_NE(block.find(line), std::string::npos) << line;
  host->detachController(&a1);
  host->detachController(&a2);
}

TEST_F(LiveHost, AMissingHostWithoutDomainIsKeyedByItsNameAgain) {
  Host* plain = set.addHost("epsilon");
  plain->setResourceId(ResourceId(1, 8, 0, "H9"));
  plain->updateState(CE_Missing, 0);
  HostRoundTrip trip(*plain, set);
  EXPECT_EQ(trip.loaded->resourceId(), ResourceId(0, 0, 0, "epsilon"));
  // With a dot in the name (and so a domain) the stored id stays.
  host->setResourceId(ResourceId(1, 8, 0, "H8"));
  host->updateState(CE_Missing, 0);
  HostRoundTrip kept(*host, set);
  EXPECT_EQ(kept.loaded->resourceId(), ResourceId(1, 8, 0, "H8"));
}

TEST(PlannedHost, KeepsItsRuleNameForTheLookUpByName) {
  InstalledRules rules("{\nCLASS = Host\nNAME = Plain\nDESC = Plain Host\n}\n");
  NetworkImages set(NetworkImages::planMode);
  set.open();
  Host* host = set.addHost("zeta");
  host->setType("Plain Host");
  HostRoundTrip trip(*host, set);
  EXPECT_EQ(raisedText([&] { trip.loaded->type(); }),
            "Host  does not have a type set (iRule == NULL)");
  trip.loaded->setRule(false);
  EXPECT_EQ(trip.loaded->type(), "Plain Host");
}

TEST(HostBlock, ABlockWithoutANameCannotBeLoaded) {
  NetworkImages set(NetworkImages::planMode);
  const std::string name = tempName("noname");
  {
    OutFile out(name);
    out.endLine("{\nobject_type: Host\nRef_Id: 3\nLLAttrs: 0\n}\n");
  }
  InFile in(name);
  List<std::string> ids;
  EXPECT_NE(raisedText([&] { Host h(in, set, ids); }), "");
}

// The domain a host had is written in its block and read back as it was written: a host named by
// its address whose agent and resolver give no domain keeps the one its file holds.
TEST_F(LiveHost, TheDomainOfTheSavedBlockIsTheDomainReadBack) {
  Host* byAddress = set.addHost("10.75.0.1");
  ASSERT_NE(byAddress, nullptr);
  const std::string written = tempName("domain1");
  {
    OutFile out(written);
    byAddress->saveYourself(out);
  }
  std::string block = readWhole(written);
  const std::string empty = "iDomainName: \r\n";
  ASSERT_NE(block.find(empty), std::string::npos) << block;
  block.replace(block.find(empty), empty.size(), "iDomainName: site.example\r\n");
  std::ofstream(written, std::ios::binary) << block;
  InFile in(written);
  List<std::string> controllerIds;
  Host loaded(in, set, controllerIds);
  EXPECT_EQ(loaded.domainName(), "site.example");
  const std::string again = tempName("domain2");
  {
    OutFile out(again);
    loaded.saveYourself(out);
  }
  EXPECT_EQ(readWhole(again), block);
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

using namespace test;

TEST(AdapterAgent, DiagnosticsAndChangeCountersComeFromTheDiscoveryHostsAgent) {
  AgentScripts::clear();
  eventLog::instance().clear();
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  Host* host = set.addHost("eta");
  ResourceId rid(1, 3, 0, std::string("\x00\x07", 2));
  IntController adapter(rid, set);
  adapter.setDiscoverHost(host);
  AgentScript& agent = AgentScripts::of("eta");
  EXPECT_EQ(adapter.runDiagnostics(), "");
  agent.diagnosticAnswers = true;
  agent.diagnostic = "0x0";
  EXPECT_EQ(adapter.runDiagnostics(), "0x0");
  EXPECT_TRUE(eventLog::instance().entries().empty());
  agent.diagnostic = "0x12";
  EXPECT_EQ(adapter.runDiagnostics(), "0x12");
  ASSERT_EQ(eventLog::instance().entries().size(), 1u);
  EXPECT_EQ(eventLog::instance().entries()[0].text(),
            adapter.displayName() + resourceText(12102) + "0x12");
  EXPECT_EQ(eventLog::instance().entries()[0].type(), 110);

  AttributeColl own, companion;
  own.addOrReplace(std::make_unique<StringAttribute>(43, "5"));
  own.addOrReplace(std::make_unique<StringAttribute>(44, "6"));
  companion.addOrReplace(std::make_unique<StringAttribute>(45, "9"));
  agent.counters[rid.asString()] = own;
  agent.counters[rid.successor().asString()] = companion;
  adapter.initEventCounters();
  EXPECT_TRUE(adapter.eventCountersRead());
  EXPECT_EQ(adapter.eventCounters(), (EventCounters{5, 6, 0}));
  EXPECT_EQ(adapter.companionEventCounters(), (EventCounters{0, 0, 9}));
  host->updateState(CE_Missing, 0);
  EXPECT_EQ(raisedText([&] { adapter.initEventCounters(); }), " host missing ");
  AgentScripts::clear();
}

}  // namespace
}  // namespace kovra
