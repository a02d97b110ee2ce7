// Event forwarding end to end: 1,000 events logged in the program leave through the queue thread
// and the shared ring to a real snmpd running the module, which sends them as traps to a real
// snmptrapd on loopback. Reports the time until the last trap arrived, the traps received (none
// may be lost), and the CPU the producer spent while the ring was full (the agent sends at most
// one trap per 300 ms, so the producer waits for room most of the run: it must pause, not spin).
// bench-deps: eventfwd snmpagent core platform
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/benchfolder.h"
#include "core/eventlog.h"
#include "events/forward/queuethr.h"
#include "events/forward/snmpprox.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/tests/snmpsvc.h"

namespace {

using namespace kovra;

double cpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The CPU of the program's other threads (the queue thread above all), without this one's, which
// only watches.
double producerCpuSeconds() {
  return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// The ring holds its most: 199 records waiting.
bool ringFull(snmp::SharedRing& ring) {
  bool full = false;
  ring.update(std::chrono::milliseconds(1000), [&](snmp::SharedBlock& block) {
    const int front = block.ring.frontPosition % snmp::kRingSlots;
    full = (block.ring.tailPosition - front + snmp::kRingSlots) % snmp::kRingSlots ==
           snmp::kRingSlots - 1;
  });
  return full;
}

void BM_ForwardThroughSnmpd(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  const std::string ring = "/kovra-bench-" + std::to_string(getpid());
  setenv("KOVRASNMP_RING", ring.c_str(), 1);
  const std::filesystem::path rings = std::filesystem::path(benchfiles::folder()) / "kovrasnmp";
  std::filesystem::create_directories(rings);
  std::filesystem::permissions(rings, std::filesystem::perms::owner_all);
  setenv("KOVRASNMP_DIR", rings.c_str(), 1);
  for (auto _ : state) {
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
    snmp::test::SnmpServices services(std::filesystem::path(benchfiles::folder()) / "snmp");
    if (!services.startTrapReceiver() || !services.startAgent()) {
      state.SkipWithError("snmpd or snmptrapd did not start");
      break;
    }
    SNMPproxy& proxy = SNMPproxy::instance();
    proxy.setEnabled(1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < events; ++i)
      eventLog::instance().add(LoggedEvent(110, "event " + std::to_string(i), "dev"));
    const std::shared_ptr<snmp::SharedRing> ring = snmp::processRing();
    // Wall and CPU time while the ring is full, sampled every 50 ms.
    double fullWall = 0, fullCpu = 0;
    double lastCpu = producerCpuSeconds();
    std::size_t received = 0;
    int looks = 0;
    auto lastT = std::chrono::steady_clock::now();
    bool wasFull = false;
    snmp::test::waitUntil(
        [&] {
          const bool full = ring && ringFull(*ring);
          const double cpu = producerCpuSeconds();
          const auto t = std::chrono::steady_clock::now();
          if (wasFull) {
            fullWall += std::chrono::duration<double>(t - lastT).count();
            fullCpu += cpu - lastCpu;
          }
          wasFull = full;
          lastCpu = cpu;
          lastT = t;
          // Reading the received traps costs this thread more than the producer uses: once a
          // second.
          if (++looks % 20 == 0) received = services.traps().size();
          return received >= static_cast<std::size_t>(events);
        },
        std::chrono::seconds(events));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["traps"] = double(services.traps().size());
    state.counters["full_s"] = fullWall;
    state.counters["cpu_while_full"] = fullWall > 0 ? fullCpu / fullWall : 0;
    SNMPproxy::deleteInstance();
  }
  snmp::closeProcessRing();
  unlink(snmp::ringPath().c_str());
}
BENCHMARK(BM_ForwardThroughSnmpd)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
