#pragma once
// What a simulated host's agent answers: turns the argument bytes of one procedure call into the
// XDR bytes of its reply, from a scenario. Network-free, so tests can call it directly.
// Thread-safe: const queries over the scenario; attribute writes go to an overlay under a lock.
// A reply to a procedure that only reads is kept and given again for the same host, procedure
// and argument bytes until the next attribute write (a discovery asks thousands of questions and
// asks them again on the next run).

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/agentsim/scenario.h"

namespace kovra::agentsim {

// Agent status codes the simulator uses.
enum Status : int {
  kSuccess = 0,
  kIllegal = 1,
  kUnsupported = 3,
  kNoSuchDevice = 8,
};

class Answers {
 public:
  explicit Answers(Scenario scenario);

  const Scenario& scenario() const { return iScenario; }

  // The reply body of procedure proc (1 to 3, 11 to 19) for the host, or false when the
  // arguments do not decode (the caller answers GARBAGE_ARGS) or the procedure is unknown.
  bool answer(const Host& host, int proc, const char* args, std::size_t size,
              std::vector<char>& reply);

  // The values of an attribute as the host reports them (overlay, per-host, base, defaults).
  std::vector<Value> values(std::size_t resource, const Host& host, int code) const;
  // Every attribute code the host reports for the resource, ascending.
  std::vector<int> codes(std::size_t resource, const Host& host) const;
  // The resources the host's agent sees: its own resource, its local resources and everything
  // joined to them by cables, bays and logical-disk membership.
  const std::vector<bool>& visible(const Host& host) const;

  // The attribute writes made so far (resource, code) -> value; carried over on a reload.
  std::map<std::pair<std::size_t, int>, std::vector<Value>> writes() const;
  void setWrites(std::map<std::pair<std::size_t, int>, std::vector<Value>> writes);

  // Whether a code is described as host-specific by procedure 16.
  bool isHostSpecific(int code) const;

 private:
  struct Link {
    std::size_t other;
    int kind;             // connection data type of the record it gives
    std::uint32_t value;  // slot or position
    std::size_t cable;    // index of the cable for kind 3
  };

  // One loop network: the resources joined by cables to at least one adapter. Agents report it
  // as a bus resource {1, 10, 0} named by the loop's unique id, the same on every host.
  struct Loop {
    std::string rid;
    std::vector<std::size_t> members;  // resource indices, the lowest first
  };

  // The reply as answer gives it, worked out afresh.
  bool compute(const Host& host, int proc, const char* args, std::size_t size,
               std::vector<char>& reply);
  // Forgets every kept reply (after a write, which can change what reads answer).
  void forgetReplies();

  bool matches(const Resource& r, const ll_resource_type& t) const;
  std::optional<std::size_t> loopByRid(const std::string& rid) const;
  std::vector<std::size_t> network(std::size_t start, const std::vector<bool>& seen) const;
  std::vector<Value> defaults(std::size_t resource, const Host& host, int code) const;

  // A resource as a call names it: its type and identifier bytes. Looked up on every call.
  using WireKey = std::tuple<int, int, int, std::string>;
  struct WireKeyHash {
    std::size_t operator()(const WireKey& key) const;
  };

  Scenario iScenario;
  std::unordered_map<WireKey, std::size_t, WireKeyHash> iByWire;
  // An adapter's second resource (identifier bytes one larger) -> the adapter. It answers only
  // the change counters, all 0, and only to hosts that see the adapter.
  std::unordered_map<WireKey, std::size_t, WireKeyHash> iCompanions;
  std::vector<std::vector<Link>> iLinks;              // per resource
  std::map<std::string, std::vector<bool>> iVisible;  // per host name
  std::vector<Loop> iLoops;
  std::vector<std::optional<std::size_t>> iLoopOf;  // per resource: its loop, if any
  std::set<int> iHostSpecific;
  std::set<int> iKnownCodes;

  mutable std::mutex iWritesLock;
  std::map<std::pair<std::size_t, int>, std::vector<Value>> iWrites;
  std::atomic<bool> iAnyWrites{false};  // set under iWritesLock once iWrites holds anything

  // The kept replies, spread over several locks so that the server's connection threads seldom
  // wait for each other. A reply worked out while a write came is not kept (the generation
  // moved on).
  struct Kept {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<char>>> replies;
    std::size_t bytes = 0;
    std::uint64_t generation = 0;
  };
  static constexpr std::size_t kKeptShards = 16;
  std::array<Kept, kKeptShards> iKept;

  friend class Reply;
};

}  // namespace kovra::agentsim
