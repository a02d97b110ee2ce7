// The agent client against the simulated agent over TCP and rpcbind on loopback: the round trip
// of a null call (on a kept handle, and on a fresh one made through the port mapper), and the
// base-attribute gathering of 1,000 disks with 40 attributes each, reported against its floor
// (the calls it makes times the measured round trip of one agent call).
// bench-deps: agent agentsim
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "agent/agentowner.h"
#include "agent/llaccess.h"
#include "agent/llclient.h"
#include "core/llwire.h"
#include "core/resattrs.h"
#include "core/resid.h"
#include "tools/agentsim/server.h"

namespace {

using namespace kovra;

constexpr int kDisks = 1000;
constexpr int kAttributes = 40;

// One host whose adapter has a loop of kDisks disks, each with kAttributes base attributes.
std::string scenarioText() {
  // Codes the agent describes as base attributes and the client does not leave out.
  std::vector<int> codes;
  for (int code = 0; code < 64 && static_cast<int>(codes.size()) < kAttributes; ++code) {
    if (code == RDE_Name || code == RDE_Local || code == 7 || code == RDE_RealState ||
        (code >= 17 && code <= 19) || code == RDE_DiskUse || code == 28 ||
        isExcludedAttribute(code) || code == RDE_SESFullInfo || code == RDE_HostLabel)
      continue;
    codes.push_back(code);
  }
  std::string text = "host 127.0.0.2\nadapter a0 host=127.0.0.2 tech=3 minor=2\n";
  for (int d = 0; d < kDisks; ++d) {
    std::string name = "d" + std::to_string(d);
    text += "disk " + name + " tech=3 minor=1\n";
    for (int code : codes)
      text += "attr " + name + " " + std::to_string(code) + " uint " + std::to_string(d) + "\n";
    text += "attr " + name + " RDE_DiskUse diskuse 1\n";
    text += "cable " + (d == 0 ? std::string("a0.1") : "d" + std::to_string(d - 1) + ".2") + " " +
            name + ".1\n";
  }
  text += "cable d" + std::to_string(kDisks - 1) + ".2 a0.2\n";
  return text;
}

agentsim::Server& simulator() {
  static std::unique_ptr<agentsim::Server> server = [] {
    if (!agentsim::ensureRpcbind()) std::abort();
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    auto s = std::make_unique<agentsim::Server>(agentsim::Scenario::parse(scenarioText()), options);
    s->start();
    return s;
  }();
  return *server;
}

// A handle made as a call makes one when its client keeps none idle: through the port mapper.
ClientHandle connect() {
  static LLClient client("127.0.0.2", true, nullptr, nullptr);
  return createClientHandle(client, "127.0.0.2");
}

// Procedure 1 takes and gives nothing: the null call of the agent's program.
bool nullCall(CLIENT* handle) {
  void* reply = ll_reserved1_1(nullptr, handle);
  std::free(reply);
  return reply != nullptr;
}

void BM_NullCallOnAKeptHandle(benchmark::State& state) {
  simulator();
  ClientHandle handle = connect();
  if (!handle) {
    state.SkipWithError("no handle");
    return;
  }
  for (auto _ : state)
    if (!nullCall(handle.get())) state.SkipWithError("call failed");
}
BENCHMARK(BM_NullCallOnAKeptHandle)->Unit(benchmark::kMicrosecond);

// What a call pays when no kept connection is idle: a fresh handle through the port mapper, the
// call, and the handle destroyed.
void BM_NullCallWithAFreshHandle(benchmark::State& state) {
  simulator();
  for (auto _ : state) {
    ClientHandle handle = connect();
    if (!handle || !nullCall(handle.get())) state.SkipWithError("call failed");
  }
}
BENCHMARK(BM_NullCallWithAFreshHandle)->Unit(benchmark::kMicrosecond);

// One agent call through the facade: the floor of every gathering is calls x this.
double agentCallSeconds(LLAccess& access, const ResourceId& disk) {
  constexpr int kSamples = 200;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSamples; ++i) access.getDeviceState(disk);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kSamples;
}

// One read of a disk's 40 base attributes: what each call of the gathering carries.
double fullReadSeconds(LLAccess& access, const ResourceId& disk) {
  constexpr int kSamples = 200;
  std::vector<AttributeId> ids = access.attributeIdsForType(false, disk);
  ll_attr_id_list list{static_cast<u_int>(ids.size()), ids.data()};
  LLClient client("127.0.0.2", true, nullptr, nullptr);
  ResourceRefColl one{&disk};
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSamples; ++i) client.queryAttributesOfList(list, one, "read Failed", true);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kSamples;
}

void BM_AgentCall(benchmark::State& state) {
  simulator();
  LLAccess access("127.0.0.2", true, nullptr);
  ResourceId disk(3, 7, 1, "d0");
  for (auto _ : state) benchmark::DoNotOptimize(access.getDeviceState(disk));
}
BENCHMARK(BM_AgentCall)->Unit(benchmark::kMicrosecond);

// Gathering the base attributes of every disk in full. range(0): 1 with a facade whose
// identifier lists are cached already (a Host's), 0 with a new facade each time (discovery's).
// Counters: agent calls per gathering, attributes gathered, the round trip of a one-attribute
// call and the floor (calls x that round trip), and the time of one 40-attribute read.
void BM_GatherBaseAttributes(benchmark::State& state) {
  agentsim::Server& server = simulator();
  std::vector<ResourceId> disks;
  for (int d = 0; d < kDisks; ++d) disks.emplace_back(3, 7, 1, "d" + std::to_string(d));
  ResourceRefColl list;
  for (const ResourceId& disk : disks) list.push_back(&disk);
  LLAccess kept("127.0.0.2", true, nullptr);
  double roundTrip = agentCallSeconds(kept, disks.front());
  double fullRead = fullReadSeconds(kept, disks.front());

  std::uint64_t calls = 0;
  std::size_t attributes = 0;
  for (auto _ : state) {
    std::unique_ptr<LLAccess> fresh;
    if (state.range(0) == 0) fresh = std::make_unique<LLAccess>("127.0.0.2", true, nullptr);
    LLAccess& access = fresh ? *fresh : kept;
    std::uint64_t before = server.calls();
    std::unique_ptr<AttrResultColl> result = access.getBaseAttributes(list, true);
    calls += server.calls() - before;
    attributes = 0;
    for (const auto& entry : *result) attributes += entry->attributes().numberOfElements();
  }
  double perIteration = static_cast<double>(calls) / static_cast<double>(state.iterations());
  state.counters["calls"] = perIteration;
  state.counters["attributes"] = static_cast<double>(attributes);
  state.counters["callRoundTrip_us"] = roundTrip * 1e6;
  state.counters["floor_ms"] = perIteration * roundTrip * 1e3;
  state.counters["fullRead_us"] = fullRead * 1e6;
}
BENCHMARK(BM_GatherBaseAttributes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
