// Reads of a list of resources with several calls in flight on one connection, against the same
// reads made one call at a time: what the caller gets, what is logged and what the agent sees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agent/attrnames.h"
#include "agent/llclient.h"
#include "core/attrvocab.h"
#include "fakeowner.h"
#include "simfixture.h"

using namespace kovra;

namespace {

using agenttest::EventCapture;
using agenttest::FakeOwner;
using agenttest::kDisk1;
using agenttest::kDisk2;

// What a run of reads gave: per resource its attributes or its failure, the events logged, the
// owner's reachability reports and the calls the agent read.
struct Reads {
  std::vector<std::string> outcomes;
  std::vector<std::string> events;
  std::vector<bool> reports;
  std::uint64_t calls = 0;
  bool operator==(const Reads&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reads& r) {
  for (const std::string& o : r.outcomes) out << "[" << o << "] ";
  for (const std::string& e : r.events) out << "{" << e << "} ";
  return out << r.reports.size() << " reports, " << r.calls << " calls";
}

std::string outcomeOf(const std::function<std::unique_ptr<AttrResultColl>()>& read) {
  try {
    std::string text;
    const std::unique_ptr<AttrResultColl> results = read();
    for (const std::unique_ptr<ResourceAttrs>& entry : *results) {
      text += entry->resourceId().asString() + ":";
      for (const Attribute& a : entry->attributes()) text += " " + a.name() + "=" + a.valueString();
    }
    return text;
  } catch (const IAccessError& e) {
    return e.text() + " | " + std::to_string(e.errorId()) + " | " + e.text(1);
  }
}

// A host of the scenario that holds nothing and that no other test of this file asks.
const char* const kOwnHost = "127.0.66.66";

class Pipelined : public agenttest::Agentsim {
 protected:
  // The reads of the disks' base topology attributes on the host, pipelined or one at a time,
  // each with a client and an owner of its own.
  Reads read(const std::string& host, bool pipelined) {
    FakeOwner owner;
    LLClient client(host, true, nullptr, &owner);
    EventCapture events;
    const std::vector<AttributeId> ids = AttrNames::getTopologyAttrs(kDisk1, false);
    const ResourceRefColl disks{&kDisk1, &kUnknown, &kDisk2};
    const std::uint64_t before = server->calls();
    Reads reads;
    if (pipelined) {
      LLClient::AttributeReads pipe(client, llwire::idListOf(ids), disks,
                                    "getBaseAttributes Failed", true);
      for (std::size_t i = 0; i < disks.size(); ++i)
        reads.outcomes.push_back(outcomeOf([&] { return pipe.next(); }));
    } else {
      for (const ResourceId* disk : disks)
        reads.outcomes.push_back(outcomeOf([&] {
          return client.queryAttributesOfList(llwire::idListOf(ids), ResourceRefColl{disk},
                                              "getBaseAttributes Failed", true);
        }));
    }
    reads.events = events.texts();
    reads.reports = owner.reports();
    reads.calls = server->calls() - before;
    return reads;
  }

  const ResourceId kUnknown{3, 7, 1, "nope"};
};

struct Host {
  const char* address;
  const char* kind;
  // Whether the agent reads only the calls it reads one at a time: one that answers too late
  // still reads, after the client gave up on it, the calls written behind the late one.
  bool sameCalls;
};

class EachHost : public Pipelined, public testing::WithParamInterface<Host> {};

TEST_P(EachHost, ReadsGiveWhatOneCallAtATimeGives) {
  setRpcTimeoutBase(1);
  const Reads alone = read(GetParam().address, false);
  Reads pipelined = read(GetParam().address, true);
  if (!GetParam().sameCalls) {
    EXPECT_GE(pipelined.calls, alone.calls);
    pipelined.calls = alone.calls;
  }
  EXPECT_EQ(pipelined, alone);
}

// A resource the agent does not know fails on its own; the faults fail every call.
INSTANTIATE_TEST_SUITE_P(
    Table, EachHost,
    testing::Values(Host{"127.0.66.2", "Answering", true},
                    Host{"127.0.66.4", "FailureStatus", true}, Host{"127.0.66.6", "Dropping", true},
                    Host{"127.0.66.7", "Garbage", true}, Host{"127.0.66.8", "Refusing", true},
                    Host{"127.0.66.5", "Late", false}),
    [](const testing::TestParamInfo<Host>& info) { return std::string(info.param.kind); });

TEST_F(Pipelined, ReadsShareOneKeptConnection) {
  LLClient client(kOwnHost, true, nullptr, nullptr);
  const std::uint64_t accepted = server->connectionsAcceptedAt(kOwnHost);
  const std::unique_ptr<ResourceId> host = client.hostResource();
  const std::vector<AttributeId> ids{RDE_Name};
  const ResourceRefColl hosts(40, host.get());
  {
    LLClient::AttributeReads pipe(client, llwire::idListOf(ids), hosts, "getBaseAttributes Failed",
                                  true);
    for (std::size_t i = 0; i < hosts.size(); ++i) EXPECT_EQ(pipe.next()->numberOfElements(), 1u);
  }
  EXPECT_EQ(server->connectionsAcceptedAt(kOwnHost) - accepted, 1u);
  EXPECT_EQ(client.keptConnections().idleCount(), 1u) << "kept for the next calls";
}

}  // namespace
