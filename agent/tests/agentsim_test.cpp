// The agent client against the simulated agent over real TCP and rpcbind on loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "agent/agentcall.h"
#include "agent/agentowner.h"
#include "agent/llaccess.h"
#include "core/attrdesc.h"
#include "core/connlist.h"
#include "core/resattrs.h"
#include "core/resid.h"
#include "fakeowner.h"
#include "platform/exception.h"
#include "simfixture.h"

using namespace kovra;
using agenttest::Agentsim;
using agenttest::EventCapture;
using agenttest::FakeOwner;
using agenttest::kAdapter0;
using agenttest::kAdapter1;
using agenttest::kDisk1;
using agenttest::kDisk2;
using agenttest::kDisk3;
using agenttest::value;

namespace {

TEST_F(Agentsim, ListsTheResourcesOfAType) {
  // Only the host's own adapter: the other host's is unidentified here.
  auto adapters = access.listResources(ResourceId(0, 3, 0));
  EXPECT_EQ(adapters->elements(), (std::vector<ResourceId>{kAdapter0}));
  EXPECT_TRUE(access.listResources(ResourceId(0, 99, 0))->isEmpty());
  EXPECT_EQ(*access.hostResource(), ResourceId(1, 8, 0, "127.0.66.2"));
}

TEST_F(Agentsim, ListsConnectionsAsCabled) {
  // The adapter's primary connection is its loop, a bus resource, whose own list names every
  // resource on it (the other host's adapter as unidentified, MajorType 11).
  auto own = access.listPrimaryConnectedAny(kAdapter0);
  EXPECT_EQ(own->queried(), kAdapter0);
  ASSERT_EQ(own->numberOfElements(), 1u);
  const ResourceId bus = own->entries()[0].iResource;
  EXPECT_EQ(bus.MajorType, 10u);
  auto loop = access.listPrimaryConnectedAny(bus);
  std::vector<ResourceId> connected;
  for (const PrimaryConn& entry : *loop) connected.push_back(entry.iResource);
  ResourceId unidentified1 = kAdapter1;
  unidentified1.MajorType = 11;
  EXPECT_EQ(connected, (std::vector<ResourceId>{kAdapter0, unidentified1, kDisk1, kDisk2, kDisk3}));
  // A disk asks for the enclosures it sits in: it sits in none, and the list still names it.
  auto enclosures = access.listPrimaryConnected(kDisk1);
  EXPECT_EQ(enclosures->queried(), kDisk1);
  EXPECT_TRUE(enclosures->isEmpty());

  auto neighbours = access.listConnected(kDisk2);
  EXPECT_EQ(neighbours->elements(), (std::vector<ResourceId>{kDisk1, kDisk3}));

  auto types = access.typeConnections(ResourceId(0, 7, 0));
  ASSERT_FALSE(types->elements().empty());

  auto details = access.connectionDetails(kDisk1, kDisk2);
  bool cable = false;
  for (const ConnRecord& record : *details)
    if (record.iType == CDT_LoopNetConn) {
      cable = true;
      EXPECT_EQ(record.iConnection->iResource1, kDisk1);
      EXPECT_EQ(record.iConnection->iResource2, kDisk2);
    }
  EXPECT_TRUE(cable);
}

TEST_F(Agentsim, ReadsTheFixedAttributeQueries) {
  auto states = access.getDeviceState(ResourceRefColl{&kDisk1, &kDisk2, &kDisk3});
  ASSERT_EQ(states->numberOfElements(), 3u);
  EXPECT_EQ(states->elementWithKey(kDisk3).resourceId(), kDisk3);
  EXPECT_NE(value(states->elementWithKey(kDisk2), "RDE_RealState"), "<none>");

  auto counters = access.getEventCounters(kAdapter0, true);
  for (const char* name : {"RDE_TopVersion", "RDE_LogVersion", "RDE_ErrVersion"})
    EXPECT_EQ(value(*counters, name), "0") << name;

  auto versions = access.getLocalAgentVersions(*access.hostResource());
  EXPECT_EQ(value(*versions, "RDE_AgentMajorVer"), "5");
  EXPECT_EQ(value(*versions, "RDE_AgentMinorVer"), "3");
  EXPECT_EQ(value(*versions, "RDE_AgentVerCheck"), "8");

  EXPECT_EQ(access.getHostNameForResource(kAdapter0), "127.0.66.2");
  EXPECT_TRUE(access.getLocalFlagForAdapter(kAdapter0));
  EXPECT_FALSE(access.getLocalFlagForAdapter(kAdapter1));
}

TEST_F(Agentsim, MissingLabelsAndFlagsAreFailures) {
  IAccessError label = failure([&] { access.getHostNameForResource(kDisk1); });
  EXPECT_EQ(label.text(), "getHostNameForResource failed");
  EXPECT_EQ(label.errorId(), 0xFFFFFFFFu);
  IAccessError local = failure([&] { access.getLocalFlagForAdapter(kDisk1); });
  EXPECT_EQ(local.text(), "getLocalFlagForAdapter failed");
  // An agent failure keeps its own texts and gains the operation's.
  LLAccess failing("127.0.66.4", true, nullptr);
  IAccessError passed = failure([&] { failing.getHostNameForResource(kAdapter0); });
  EXPECT_EQ(passed.text(), "getHostNameForResource Failed LL - No such device ");
  EXPECT_EQ(passed.text(passed.textCount() - 1), "getHostNameForResource failed ");
}

TEST_F(Agentsim, ASingleReadNamesTheResourceAsAskedFor) {
  // The agent knows no such disk and answers status 8; a known one comes back under its name.
  auto attrs = access.getDeviceState(kDisk2);
  EXPECT_EQ(attrs->resourceId(), kDisk2);
  IAccessError unknown = failure([&] { access.getDeviceState(ResourceId(3, 7, 1, "zz")); });
  EXPECT_EQ(unknown.errorId(), 8u);
}

TEST_F(Agentsim, WritesAreReadBack) {
  EXPECT_TRUE(access.setLocationString(kDisk1, "Rack 4, shelf 2"));
  EXPECT_TRUE(access.setIdentify(ResourceRefColl{&kDisk2, &kDisk3}, true));
  LLClient reader("127.0.66.2", true, nullptr, nullptr);
  std::vector<AttributeId> ids = {RDE_LocationString, RDE_Identify};
  ll_attr_id_list list{static_cast<u_int>(ids.size()), ids.data()};
  EXPECT_EQ(value(*reader.queryAttributes(list, kDisk1, "read Failed", true), "RDE_LocationString"),
            "Rack 4, shelf 2");
  EXPECT_EQ(value(*reader.queryAttributes(list, kDisk3, "read Failed", true), "RDE_Identify"), "1");
  // The text arm carries at most 255 characters: a longer text cannot be sent.
  IAccessError tooLong = failure([&] { access.setLocationString(kDisk1, std::string(256, 'x')); });
  EXPECT_EQ(tooLong.text().rfind("setLocationString Failed", 0), 0u);
  EXPECT_TRUE(access.setIdentify(ResourceRefColl{}, true));  // nothing asked
}

TEST_F(Agentsim, DescribesAndListsSupportedAttributes) {
  auto supported = access.supportedAttributes(ResourceId(0, 7, 0));
  const std::vector<AttributeId>& ids = supported->identifiers();
  EXPECT_NE(std::find(ids.begin(), ids.end(), RDE_DiskUse), ids.end());
  auto description = access.attributeDescription(RDE_Name);
  EXPECT_EQ(description->iAttribute, static_cast<std::uint32_t>(RDE_Name));
  EXPECT_EQ(description->HostSpecific, 1);
  IAccessError unsupported = failure([&] { access.attributeDescription(9999); });
  EXPECT_EQ(unsupported.text(), "attributeDescription Failed LL - Unsupported ");
}

TEST_F(Agentsim, TheIdentifierListsAreSplitByKindAndCachedPerType) {
  std::uint64_t before = server->calls();
  std::vector<AttributeId> base = access.attributeIdsForType(false, kDisk1);
  std::uint64_t asked = server->calls() - before;
  EXPECT_GT(asked, 1u);  // the supported list, then one description per attribute
  auto has = [](const std::vector<AttributeId>& v, AttributeId id) {
    return std::find(v.begin(), v.end(), id) != v.end();
  };
  EXPECT_TRUE(has(base, RDE_VPD));
  EXPECT_TRUE(has(base, RDE_SerialNumber));  // host-specific here, yet always a base attribute
  EXPECT_FALSE(has(base, RDE_DiskUse));      // asked for on its own
  EXPECT_FALSE(has(base, RDE_Name));
  EXPECT_FALSE(has(base, RDE_TopVersion));
  // Again for the same type and kind: the agent is not asked.
  before = server->calls();
  EXPECT_EQ(access.attributeIdsForType(false, kDisk2), base);
  EXPECT_EQ(server->calls(), before);
  // The other kind is worked out (and kept) separately; renaming the host keeps both.
  std::vector<AttributeId> host = access.attributeIdsForType(true, kDisk1);
  EXPECT_TRUE(has(host, RDE_Name));
  EXPECT_FALSE(has(host, RDE_SerialNumber));
  access.setHostName("127.0.66.2");
  before = server->calls();
  access.attributeIdsForType(true, kDisk1);
  EXPECT_EQ(server->calls(), before);
}

TEST_F(Agentsim, ASingleBaseReadOfADiskAddsItsUse) {
  auto disk = access.getBaseAttributes(kDisk1, true);
  EXPECT_EQ(value(*disk, "RDE_VPD").rfind("DSK SN1", 0), 0u);
  EXPECT_NE(value(*disk, "RDE_DiskUse"), "<none>");
  std::uint64_t before = server->calls();
  auto adapter = access.getBaseAttributes(kAdapter0, false);
  EXPECT_EQ(server->calls() - before, 1u);          // no disk-use call for an adapter
  EXPECT_EQ(value(*adapter, "RDE_VPD"), "<none>");  // not in the adapter's topology set
  EXPECT_EQ(value(*adapter, "RDE_HostLabel"), "127.0.66.2");
}

TEST_F(Agentsim, GatheringATopologyAsksOncePerResource) {
  ResourceRefColl list{&kDisk1, &kAdapter0, &kDisk2, &kDisk3, &kAdapter1};
  std::uint64_t before = server->calls();
  auto result = access.getBaseAttributes(list, false);
  EXPECT_EQ(server->calls() - before, 5u);
  ASSERT_EQ(result->numberOfElements(), 5u);
  EXPECT_EQ(value(result->elementWithKey(kDisk1), "RDE_SizeInMB"), "9100");
  EXPECT_EQ(value(result->elementWithKey(kDisk1), "RDE_DiskUse"), "<none>");
  EXPECT_EQ(value(result->elementWithKey(kAdapter0), "RDE_HostLabel"), "127.0.66.2");
  auto host = access.getHostSpecific(list, false);
  EXPECT_EQ(host->numberOfElements(), 5u);
  EXPECT_NE(value(host->elementWithKey(kDisk2), "RDE_Name"), "<none>");
}

TEST_F(Agentsim, GatheringInFullAddsTheUseOfEveryDiskInOneCall) {
  ResourceRefColl list{&kDisk1, &kAdapter0, &kDisk2, &kDisk3};
  auto result = access.getBaseAttributes(list, true);
  ASSERT_EQ(result->numberOfElements(), 4u);
  for (const ResourceId* disk : {&kDisk1, &kDisk2, &kDisk3})
    EXPECT_NE(value(result->elementWithKey(*disk), "RDE_DiskUse"), "<none>") << disk->Rid;
  EXPECT_EQ(value(result->elementWithKey(kDisk1), "RDE_SerialNumber"), "SER1");
  // Once the lists are cached: one call per resource and one for the disks' use.
  std::uint64_t before = server->calls();
  access.getBaseAttributes(list, true);
  EXPECT_EQ(server->calls() - before, 5u);
}

// An empty list of resources asks the agent nothing, whatever is read of it: the answer is an
// empty result.
TEST_F(Agentsim, AQueryOfAttributesForAnEmptyListMakesNoAgentCall) {
  const ResourceRefColl none;
  const std::uint64_t before = server->calls();
  EXPECT_EQ(access.getDeviceState(none)->numberOfElements(), 0u);
  EXPECT_EQ(access.getEventCounters(none, true)->numberOfElements(), 0u);
  EXPECT_EQ(access.runStandardDiagnostics(none)->numberOfElements(), 0u);
  EXPECT_EQ(server->calls(), before);
}

TEST_F(Agentsim, AResourceThatFailsLosesOnlyItsOwnEntry) {
  ResourceId unknown(3, 7, 1, "nope");
  auto result = access.getBaseAttributes(ResourceRefColl{&kDisk1, &unknown, &kDisk2}, false);
  EXPECT_EQ(result->numberOfElements(), 2u);
  EXPECT_TRUE(access.getHostSpecific(ResourceRefColl{}, true)->isEmpty());
}

TEST_F(Agentsim, ADiscoveryKillStopsItsGathering) {
  FakeOwner owner;
  owner.iKillRequested = true;
  owner.iDiscoveryKilled = true;
  LLAccess hostAccess("127.0.66.2", true, &owner);
  ResourceRefColl list{&kDisk1, &kDisk2};
  {
    DiscoveryCallScope discovery;
    std::uint64_t before = server->calls();
    IAccessError killed = failure([&] { hostAccess.getBaseAttributes(list, false); });
    EXPECT_EQ(killed.text(), "Action Killed");
    EXPECT_EQ(killed.errorId(), 0u);
    EXPECT_EQ(server->calls(), before);
  }
  // The same facade serves the window and the poller meanwhile.
  EXPECT_EQ(hostAccess.getBaseAttributes(list, false)->numberOfElements(), 2u);
}

// An agent that gives no text of its own is named by its status.
TEST_F(Agentsim, InjectedStatusesGiveTheirTexts) {
  struct Case {
    int status;
    const char* agentText;
    const char* text;
    const char* detail;
  };
  const Case cases[] = {
      {1, "injected", "listResources Failed LL - Illegal ", "the agent answered: injected"},
      {3, "injected", "listResources Failed LL - Unsupported ", "the agent answered: injected"},
      {8, "injected", "listResources Failed LL - No such device ", "the agent answered: injected"},
      {11, "injected", "listResources Failed UNKNOWN ERROR CODE ", "the agent answered: injected"},
      {12, "injected", "listResources Failed LL - ENDSTOP ", "the agent answered: injected"},
      {30, "injected", "listResources Failed UNKNOWN ERROR CODE ", "the agent answered: injected"},
      {5, "", "listResources Failed LL - Program Error", "the agent answered with status 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    server->update([&c](agentsim::Scenario& s) {
      agentsim::Fault fault;
      fault.kind = agentsim::FaultKind::status;
      fault.status = c.status;
      fault.text = c.agentText;
      s.hosts[1].faults = {fault};
    });
    LLAccess failing("127.0.66.3", true, nullptr);
    IAccessError e = failure([&] { failing.listResources(ResourceId(0, 3, 0)); });
    EXPECT_EQ(e.text(), c.text);
    EXPECT_EQ(e.errorId(), static_cast<std::uint32_t>(c.status));
    EXPECT_EQ(e.text(1), std::string("127.0.66.3 : ") + c.detail + ". ");
  }
}

TEST_F(Agentsim, ALateAgentFailsWithinTheConfiguredTime) {
  setRpcTimeoutBase(1);
  LLAccess late("127.0.66.5", true, nullptr);
  auto start = std::chrono::steady_clock::now();
  IAccessError e = failure([&] { late.listResources(ResourceId(0, 3, 0)); });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(e.errorId(), 53u);
  EXPECT_EQ(e.text(), "listResources Failed RPC - No results returned by RPC");
  EXPECT_NE(e.text(1).find("Timed out"), std::string::npos) << e.text(1);
}

TEST_F(Agentsim, DroppedMalformedAndRefusedAreClearFailures) {
  LLAccess dropped("127.0.66.6", true, nullptr);
  IAccessError drop = failure([&] { dropped.listResources(ResourceId(0, 3, 0)); });
  EXPECT_EQ(drop.errorId(), 53u);
  EXPECT_NE(drop.text(1).find("127.0.66.6 : the call failed: RPC: "), std::string::npos)
      << drop.text(1);

  LLAccess malformed("127.0.66.7", true, nullptr);
  IAccessError bad = failure([&] { malformed.listResources(ResourceId(0, 3, 0)); });
  EXPECT_EQ(bad.errorId(), 53u);
  EXPECT_NE(bad.text(1).find("decode"), std::string::npos) << bad.text(1);

  FakeOwner owner;
  EventCapture events;
  LLAccess refused("127.0.66.8", true, &owner);
  IAccessError none = failure([&] { refused.listResources(ResourceId(0, 3, 0)); });
  EXPECT_EQ(none.errorId(), 50u);
  EXPECT_EQ(none.text(), "listResources Failed RPC - Could not communicate with the host ");
  EXPECT_TRUE(owner.iMissing);
  // Lost by the call's first attempt, which is not made again: the loss is all it leaves.
  EXPECT_EQ(owner.reports(), std::vector<bool>{false});
  EXPECT_EQ(events.texts(), std::vector<std::string>{});
  IAccessError test = failure([&] { refused.testConnection(); });
  EXPECT_EQ(test.text(), "Could not Initialize Connection with the host\n");
  EXPECT_EQ(test.text(1), "The storage network agents are not active for the host. ");
}

TEST_F(Agentsim, OneFacadeServesSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> answers{0};
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        if (!access.attributeIdsForType(i % 2 == 0, kDisk1).empty()) ++answers;
        if (access.getDeviceState(ResourceRefColl{&kDisk1, &kDisk2})->numberOfElements() == 2)
          ++answers;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answers.load(), 60);
}

}  // namespace

namespace {

// Every call makes a connection of its own, and a discovery makes one per device: as many calls
// as a large host has devices must not run out of local ports (as root the RPC library would
// take its connections from the few hundred privileged ports, each blocked for a minute).
TEST_F(Agentsim, AThousandCallsInARowAllGetThrough) {
  int answered = 0;
  for (int i = 0; i < 1000; ++i)
    if (access.getDeviceState(kDisk1)->resourceId() == kDisk1) ++answered;
  EXPECT_EQ(answered, 1000);
}

}  // namespace
