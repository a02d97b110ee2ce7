// The event log and the event polling: the latency of one add while 4 threads log at once and 3
// observers copy each entry (as the monitor, the forwarder and the main window do), with the
// median and 99th percentile; the wall time of one poll pass over the 64 adapters of the shipped
// large scenario (16 hosts of simulated agents on loopback), with the agent calls it makes and
// the adapters it logged as not watched; and the processor time the watched large scenario costs
// while it waits for its next poll at the profile's default interval.
// bench-deps: eventsvc discover mset model agent agentsim
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "agent/agentcall.h"
#include "core/eventlog.h"
#include "discover/install.h"
#include "events/services/evntsvcs.h"
#include "mset/netimage.h"
#include "rules/ruleset.h"
#include "tools/agentsim/server.h"

namespace {

using namespace kovra;
using Clock = std::chrono::steady_clock;

// What an observer of the log does on the adding thread: copy the entry and queue it.
class CopyingObserver : public IObserver {
 public:
  void dispatchNotificationEvent(const INotificationEvent& event) override {
    if (event.notificationId() != eventLog::eventLogged) return;
    EventEntry entry = eventLog::instance().lastEntry();
    std::lock_guard<std::mutex> lock(iLock);
    iQueue.push_back(std::move(entry));
    if (iQueue.size() > 1000) iQueue.pop_front();
  }

 private:
  std::mutex iLock;
  std::deque<EventEntry> iQueue;
};

void BM_EventLogAddFourThreadsThreeObservers(benchmark::State& state) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 5000;
  eventLog& log = eventLog::instance();
  CopyingObserver observers[3];
  for (CopyingObserver& o : observers) log.addObserver(o);
  std::vector<double> latencies;
  for (auto _ : state) {
    log.clear();
    std::vector<std::vector<double>> each(kThreads);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&log, &mine = each[t], t] {
        mine.reserve(kPerThread);
        for (int i = 0; i < kPerThread; ++i) {
          const LoggedEvent event(110, "Disk " + std::to_string(t * kPerThread + i) + " missing",
                                  "0x1,7,2,4441");
          const auto a = Clock::now();
          log.add(event);
          mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
        }
      });
    for (std::thread& thread : threads) thread.join();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    latencies.clear();
    for (const auto& mine : each) latencies.insert(latencies.end(), mine.begin(), mine.end());
  }
  for (CopyingObserver& o : observers) log.removeObserver(o);
  log.clear();
  std::sort(latencies.begin(), latencies.end());
  state.counters["adds"] = kThreads * kPerThread;
  state.counters["p50_us"] = latencies[latencies.size() / 2];
  state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
  state.counters["max_us"] = latencies.back();
}
BENCHMARK(BM_EventLogAddFourThreadsThreeObservers)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PollPassOverTheLargeScenario(benchmark::State& state) {
  if (!agentsim::ensureRpcbind()) {
    state.SkipWithError("rpcbind is needed");
    return;
  }
  const std::filesystem::path resources =
      std::filesystem::path(KOVRA_SOURCE_DIR) / "resources";
  static RuleSet shipped((resources / "kovra.rul").string());
  NetworkImages::setRules(&shipped);
  installDiscovery();
  setRpcTimeoutBase(30);
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  agentsim::Server server(
      agentsim::Scenario::load((resources / "scenarios" / "large.scn").string()), options);
  server.start();
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  auto owned = std::make_unique<EventServices>();
  EventServices& services = *owned;
  set.setEventServices(std::move(owned));
  for (const agentsim::Host& host : server.scenario().hosts) set.addHost(host.address);
  set.discover(true, false);
  set.waitForDiscovery();
  set.processDiscoverResults();
  services.setPollingInterval(EventServices::kPollingOff);
  if (services.watchedCount() != 64) {
    state.SkipWithError("not every adapter is watched");
    return;
  }
  std::uint64_t calls = 0;
  for (auto _ : state) {
    const std::uint64_t before = server.calls();
    services.pollAgents();
    calls = server.calls() - before;
  }
  std::size_t notWatched = 0;
  for (const LoggedEvent& entry : eventLog::instance().entries())
    notWatched += entry.text().rfind("Not monitored:", 0) == 0 ? 1 : 0;
  state.counters["adapters"] = static_cast<double>(services.watchedCount());
  state.counters["not_watched"] = static_cast<double>(notWatched);
  state.counters["calls_per_pass"] = static_cast<double>(calls);
  set.close();
  eventLog::instance().clear();
}
BENCHMARK(BM_PollPassOverTheLargeScenario)->Unit(benchmark::kMillisecond);

double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The shipped large scenario discovered and watched at the profile's default polling time (the
// first choice, 15 seconds): the processor time of the whole process over ten seconds in which no
// poll falls (the first comes one interval after the watching began), per second of wall time.
void BM_IdleWatchingOfTheLargeScenario(benchmark::State& state) {
  if (!agentsim::ensureRpcbind()) {
    state.SkipWithError("rpcbind is needed");
    return;
  }
  const std::filesystem::path resources =
      std::filesystem::path(KOVRA_SOURCE_DIR) / "resources";
  static RuleSet shipped((resources / "kovra.rul").string());
  NetworkImages::setRules(&shipped);
  installDiscovery();
  setRpcTimeoutBase(30);
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  agentsim::Server server(
      agentsim::Scenario::load((resources / "scenarios" / "large.scn").string()), options);
  try {
    server.start();
  } catch (const std::runtime_error& e) {
    state.SkipWithError(e.what());
    return;
  }
  NetworkImages set(NetworkImages::liveMode);
  set.setPollingTime(NetworkImages::pollingTimeChoices().front());
  set.open();
  auto owned = std::make_unique<EventServices>();
  EventServices& services = *owned;
  set.setEventServices(std::move(owned));
  for (const agentsim::Host& host : server.scenario().hosts) set.addHost(host.address);
  set.discover(true, false);
  set.waitForDiscovery();
  set.processDiscoverResults();
  if (services.watchedCount() == 0 || !services.isPolling()) {
    state.SkipWithError("the scenario's adapters are not watched");
    return;
  }
  double busy = 0;
  std::uint64_t passes = 0;
  for (auto _ : state) {
    const std::uint64_t passesBefore = services.passCount();
    const auto start = Clock::now();
    const double before = processSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    busy = processSeconds() - before;
    passes = services.passCount() - passesBefore;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["adapters"] = static_cast<double>(services.watchedCount());
  state.counters["cpu_ms_per_s"] = busy * 1000 / 10;
  state.counters["passes_meanwhile"] = static_cast<double>(passes);
  set.close();
  eventLog::instance().clear();
}
BENCHMARK(BM_IdleWatchingOfTheLargeScenario)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
