// Listings asked of the agents ahead of the discovery thread: the same answers and failures as
// the call made directly, and what the calls log is written by the thread that takes them.
#include "discover/ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <thread>

#include "agent/agentowner.h"
#include "agent/llaccess.h"
#include "core/connlist.h"
#include "core/connseq.h"
#include "discover/tests/simfixture.h"
#include "platform/exception.h"

namespace discovertest {
namespace {

struct AgentEntry {
  std::thread::id thread;
  std::uint32_t type;
  std::string text;
};

// Records the agent client's log entries with the thread that wrote each, for one test.
class AgentLogRecord {
 public:
  AgentLogRecord() {
    setAgentEventSink([this](std::uint32_t type, const std::string& text) {
      std::lock_guard<std::mutex> guard(iLock);
      iEntries.push_back({std::this_thread::get_id(), type, text});
    });
  }
  ~AgentLogRecord() { setAgentEventSink(nullptr); }
  std::vector<AgentEntry> take() {
    std::lock_guard<std::mutex> guard(iLock);
    std::vector<AgentEntry> out;
    out.swap(iEntries);
    return out;
  }

 private:
  std::mutex iLock;
  std::vector<AgentEntry> iEntries;
};

std::vector<ResourceId> idsOf(const PrimaryConnList& list) {
  std::vector<ResourceId> ids;
  for (const PrimaryConn& entry : list) ids.push_back(entry.iResource);
  return ids;
}

// The entries were written by this thread, as the direct calls wrote theirs.
void expectLoggedHereAs(const std::vector<AgentEntry>& log, const std::vector<AgentEntry>& direct) {
  ASSERT_EQ(log.size(), direct.size());
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].thread, std::this_thread::get_id()) << log[i].text;
    EXPECT_EQ(log[i].type, direct[i].type);
    EXPECT_EQ(log[i].text, direct[i].text);
  }
}

std::string failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const IException& e) {
    return e.text() + "|" + (e.textCount() > 1 ? e.text(1) : std::string());
  }
  return "no failure";
}

TEST_F(SimulatedHosts, ListingsAskedAheadAnswerAsCalledAndLogOnTheTakingThread) {
  setRpcTimeoutBase(1);
  serve(agentsim::Scenario::parse(
      "host 127.0.0.2\nhost 127.0.0.4\nfault 127.0.0.4 status 3 \"no lists here\" proc=14\n"
      "adapter a0 host=127.0.0.2\nadapter a1 host=127.0.0.2\ndisk d1\n"
      "cable a0.1 d1.1\ncable d1.2 a0.2\n"));
  openSet({"127.0.0.2", "127.0.0.4"});
  LLAccess& good = set->host("127.0.0.2")->agentAccess();
  LLAccess& failing = set->host("127.0.0.4")->agentAccess();
  const ResourceId hostId = *good.hostResource();
  // The failing agent's own trouble loses its host, after which its failures log nothing: an
  // answer to another call finds it again before each comparison.
  auto foundAgain = [&] { EXPECT_NE(failing.hostResource(), nullptr); };
  AgentLogRecord record;

  std::vector<ResourceId> askedList;
  std::string askedFailure;
  {
    ListingsAhead ahead;
    ahead.ask(failing, hostId);
    ahead.ask(good, hostId);
    ahead.ask(good, hostId);  // asked already: one call
    std::unique_ptr<PrimaryConnList> list;
    ASSERT_TRUE(ahead.take(good, hostId, list));
    ASSERT_NE(list, nullptr);
    askedList = idsOf(*list);
    EXPECT_FALSE(ahead.take(good, hostId, list));  // taken once
    // The failing host's entries are held until its listing is taken, whenever its call ended.
    EXPECT_TRUE(record.take().empty());
    askedFailure = failureOf([&] { ahead.take(failing, hostId, list); });
    EXPECT_EQ(ahead.waiting(), 0u);
  }
  const std::vector<AgentEntry> askedLog = record.take();

  foundAgain();
  record.take();
  const std::vector<ResourceId> direct = idsOf(*good.listPrimaryConnectedAny(hostId));
  const std::string directFailure = failureOf([&] { failing.listPrimaryConnectedAny(hostId); });
  const std::vector<AgentEntry> directLog = record.take();

  EXPECT_EQ(askedList, direct);
  EXPECT_FALSE(askedList.empty());
  EXPECT_EQ(askedFailure, directFailure);
  EXPECT_NE(askedFailure.find("listPrimaryConnectedAny Failed"), std::string::npos);
  ASSERT_EQ(askedLog.size(), directLog.size());
  ASSERT_FALSE(askedLog.empty());
  expectLoggedHereAs(askedLog, directLog);

  // A taker that goes on past the failure is told of it without an exception, and the log is
  // the same; the good listing comes as before.
  foundAgain();
  record.take();
  {
    ListingsAhead ahead;
    ahead.ask(failing, hostId);
    ahead.ask(good, hostId);
    std::unique_ptr<PrimaryConnList> list;
    std::unique_ptr<ConnSequenceList> graph;
    bool failed = true;
    ASSERT_TRUE(ahead.take(good, hostId, list, graph, failed));
    EXPECT_FALSE(failed);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(idsOf(*list), direct);
    list.reset();
    ASSERT_TRUE(ahead.take(failing, hostId, list, graph, failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(list, nullptr);
  }
  expectLoggedHereAs(record.take(), directLog);
}

// The hosts' adapters are listed at once, yet the adapters end up with the hosts, and the log
// with the entries, that listing them host after host gives: the first host's listing is slow,
// the last one's fails at once, and its entry still comes last.
TEST_F(SimulatedHosts, HostListingsAtOnceOwnAndLogAsOneHostAfterAnother) {
  setRpcTimeoutBase(5);
  serve(agentsim::Scenario::parse(
      "host 127.0.0.2\nhost 127.0.0.3\nhost 127.0.0.4\n"
      "fault 127.0.0.2 delay 300 proc=11\n"
      "fault 127.0.0.3 status 3 \"no flags here\" proc=15\n"
      "fault 127.0.0.4 status 3 \"no lists here\" proc=11\n"
      "adapter a0 host=127.0.0.2 minor=1\nadapter b0 host=127.0.0.3 minor=1\n"
      "disk d1\ndisk d2\n"
      "cable a0.1 d1.1\ncable d1.2 b0.1\ncable b0.2 d2.1\ncable d2.2 a0.2\n"));
  openSet({"127.0.0.2", "127.0.0.3", "127.0.0.4"});
  AgentLogRecord record;
  DiscoverController& controller = discoverController(*set);
  controller.listResources();
  const std::vector<AgentEntry> log = record.take();

  // 127.0.0.2 lists both and owns a0; 127.0.0.3's flag call fails and its label decides for b0.
  const ResourceId a0(1, 3, 1, "a0"), b0(1, 3, 1, "b0");
  EXPECT_TRUE(controller.adapterOnHost(a0, *set->host("127.0.0.2")));
  EXPECT_TRUE(controller.adapterOnHost(b0, *set->host("127.0.0.3")));
  EXPECT_FALSE(controller.adapterOnHost(b0, *set->host("127.0.0.2")));
  // One failure each: 127.0.0.3's flag of b0, then 127.0.0.4's listing.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].text.find("127.0.0.3"), std::string::npos) << log[0].text;
  EXPECT_NE(log[1].text.find("127.0.0.4"), std::string::npos) << log[1].text;
  for (const AgentEntry& entry : log) EXPECT_EQ(entry.thread, std::this_thread::get_id());
}

// A listing asked with its graph comes with the graph the taker would have built from it; one
// asked without comes with none.
TEST_F(SimulatedHosts, AListingAskedWithItsGraphComesWithTheGraphOfItsList) {
  serve(
      agentsim::Scenario::parse("host 127.0.0.2\nadapter a0 host=127.0.0.2\ndisk d1\ndisk d2\n"
                                "cable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 a0.2\n"));
  openSet({"127.0.0.2"});
  LLAccess& agent = set->host("127.0.0.2")->agentAccess();
  const ResourceId a0 = agent.listResources(ResourceId(1, 3, 0))->elements().at(0);
  std::optional<ResourceId> loop;
  const std::unique_ptr<PrimaryConnList> adapterList = agent.listPrimaryConnectedAny(a0);
  for (const PrimaryConn& entry : *adapterList)
    if (entry.iResource.MajorType == 10) loop = entry.iResource;
  ASSERT_TRUE(loop.has_value());
  const ResourceId hostId = *agent.hostResource();
  ListingsAhead ahead;
  ahead.askWithGraphs({{&agent, &*loop}});
  ahead.ask(agent, hostId);
  std::unique_ptr<PrimaryConnList> list, plainList;
  std::unique_ptr<ConnSequenceList> graph, plainGraph;
  ASSERT_TRUE(ahead.take(agent, *loop, list, graph));
  ASSERT_TRUE(ahead.take(agent, hostId, plainList, plainGraph));
  EXPECT_EQ(plainGraph, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(graph, nullptr);
  const ConnSequenceList built(*list);
  ASSERT_NE(built.root(), nullptr);
  ASSERT_NE(graph->root(), nullptr);
  EXPECT_EQ(graph->root()->iKey, built.root()->iKey);
  EXPECT_EQ(graph->numberOfNodes(), built.numberOfNodes());
  auto pathsOf = [&a0](const ConnSequenceList& g) {
    std::vector<std::vector<std::string>> out;
    const auto sequences = g.sequencesFrom(a0);
    if (!sequences) return out;
    for (const ConnSequence& sequence : *sequences) {
      out.emplace_back();
      for (const ConnNode* node : sequence) out.back().push_back(node->iKey);
    }
    return out;
  };
  const auto paths = pathsOf(built);
  EXPECT_FALSE(paths.empty());
  EXPECT_EQ(pathsOf(*graph), paths);
}

// What one discovery of a set of these hosts found, and the listings of primary connections the
// agents answered for it (the attribute calls are left out: which host asks for a disk's values
// may differ from one run to the next).
struct RunSeen {
  std::vector<agentsim::RecordedCall> calls;
  std::vector<std::size_t> counts;  // hosts, adapters, disks, buses, cables, unknowns
};

// Listings asked ahead are the very calls the run would make itself: where no facade can be
// asked ahead (each of a type of its own), the agents answer the same calls and the run finds
// the same. Four hosts on four shared loops: the walk's own listings, the loops asked once an
// adapter's listing is in, and every host's view of every loop for the comparison.
TEST_F(SimulatedHosts, TheAgentsAnswerTheSameCallsWhetherListingsAreAskedAheadOrNot) {
  class NotAhead : public LLAccess {
   public:
    using LLAccess::LLAccess;
  };
  serve(agentsim::Scenario::parse(agentsim::generateScenario(4, 8, 48)), true);
  const std::vector<std::string> hosts{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
  auto run = [&] {
    openSet(hosts);
    server->takeRecordedCalls();
    DiscoverResults* r = discover();
    RunSeen seen;
    seen.calls = server->takeRecordedCalls();
    std::erase_if(seen.calls, [](const agentsim::RecordedCall& c) { return c.procedure != 14; });
    std::sort(seen.calls.begin(), seen.calls.end());
    if (r != nullptr)
      seen.counts = {r->iHost.size(),  r->iAdapters.size(),    r->iPhysicalDisks.size(),
                     r->iBuses.size(), r->iConnections.size(), r->iUnknowns.size()};
    set->removeObserver(funnel);
    set.reset();
    return seen;
  };
  const RunSeen asked = run();
  struct FactoryScope {
    FactoryScope() {
      LLAccess::setFactory([](const std::string& name, bool live, AgentOwner* owner) {
        return std::make_unique<NotAhead>(name, live, owner);
      });
    }
    ~FactoryScope() { LLAccess::setFactory({}); }
  };
  RunSeen unasked;
  {
    FactoryScope scope;
    unasked = run();
  }
  ASSERT_EQ(asked.counts.size(), 6u);
  EXPECT_EQ(asked.counts, (std::vector<std::size_t>{4, 8, 48, 4, 56, 0}));
  EXPECT_EQ(unasked.counts, asked.counts);
  EXPECT_GT(asked.calls.size(), 48u);
  ASSERT_EQ(asked.calls.size(), unasked.calls.size());
  EXPECT_TRUE(asked.calls == unasked.calls);
}

// Hosts that share loops in pairs: each host's agent answers "no such device" when asked ahead
// for the listings of adapters it does not see, which discovery expects and is no failure. Only
// an agent that cannot be asked is logged, and only once: one found lost as its host was added
// is recorded missing then, and the discovery logs no failure of it again.
struct Failures {
  const char* name;
  std::string scenario;  // a file, or the text of a scenario
  int hosts;             // 127.0.0.2 onwards
  std::vector<std::string> failing;
  std::vector<std::string> lost;  // hosts missing before the discovery began
  friend void PrintTo(const Failures& f, std::ostream* out) { *out << f.name; }
};

class DiscoveryFailures : public SimulatedHosts, public testing::WithParamInterface<Failures> {};

TEST_P(DiscoveryFailures, AreLoggedOnlyForAnAgentThatCannotBeAsked) {
  serveScenario(GetParam().scenario);
  std::vector<std::string> hosts;
  for (int h = 0; h < GetParam().hosts; ++h) hosts.push_back("127.0.0." + std::to_string(2 + h));
  openSet(hosts);
  for (const std::string& host : hosts) {
    const bool lost = std::count(GetParam().lost.begin(), GetParam().lost.end(), host) != 0;
    EXPECT_EQ(set->host(host)->isMissing(), lost) << host;
  }
  AgentLogRecord record;
  ASSERT_NE(discover(), nullptr);
  std::set<std::string> failing;
  for (const AgentEntry& entry : record.take()) {
    const std::string prefix = "Communications failure for host ";
    if (entry.text.rfind(prefix, 0) == 0) failing.insert(entry.text.substr(prefix.size()));
  }
  EXPECT_EQ(failing, std::set<std::string>(GetParam().failing.begin(), GetParam().failing.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, DiscoveryFailures,
    testing::Values(Failures{"Large", "large.scn", 16, {}, {}},
                    Failures{"Refusing",
                             agentsim::generateScenario(4, 8, 48) + "fault 127.0.0.5 refuse\n",
                             4,
                             {},
                             {"127.0.0.5"}}),
    [](const testing::TestParamInfo<Failures>& info) { return std::string(info.param.name); });

// A stand-in facade answers in its own order: it is never asked ahead.
TEST(ListingsAhead, AStandInFacadeIsLeftToTheDiscoveryThread) {
  class StandIn : public LLAccess {
   public:
    StandIn() : LLAccess("stand-in.invalid", false, nullptr) {}
    std::unique_ptr<PrimaryConnList> listPrimaryConnectedAny(const ResourceId&) override {
      ++asked;
      return nullptr;
    }
    std::atomic<int> asked{0};
  } standIn;
  std::unique_ptr<PrimaryConnList> list;
  {
    ListingsAhead ahead;
    ahead.ask(standIn, ResourceId(1, 7, 2, "d1"));
    EXPECT_FALSE(ahead.take(standIn, ResourceId(1, 7, 2, "d1"), list));
  }
  EXPECT_EQ(standIn.asked.load(), 0);
}

}  // namespace
}  // namespace discovertest
