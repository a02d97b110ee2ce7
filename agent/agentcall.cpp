#include "agent/agentcall.h"

#include <atomic>
#include <mutex>

#include "agent/agentowner.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

std::atomic<std::uint32_t> timeoutBase{30};
std::atomic<std::uint32_t> timeoutExtra{0};

constexpr std::uint32_t kEventAgentFailure = 11;

// The name failure events give: the owner's RDE_Name, else the host name the call used.
std::string nameForEvents(AgentOwner* owner, const std::string& host) {
  if (owner == nullptr) return host;
  try {
    std::string name = owner->agentOwnerName();
    return name.empty() ? host : name;
  } catch (const std::exception&) {
    return host;
  }
}

bool killApplies(AgentOwner* owner) {
  return owner != nullptr && DiscoveryCallScope::isActive() && owner->agentKillRequested();
}

bool leftOutOfDiscovery(AgentOwner* owner) {
  return owner != nullptr && DiscoveryCallScope::isActive() && owner->agentLeftOut();
}

// The failure as the end of a discovery names it: the detail without its closing stop.
std::string reasonOf(const CallOutcome& outcome) {
  std::string why = outcome.detail;
  while (!why.empty() && (why.back() == ' ' || why.back() == '.' || why.back() == '\n'))
    why.pop_back();
  return why.empty() ? llStatusText(outcome.status) : why;
}

}  // namespace

std::uint64_t foundCountOf(const AgentOwner* owner) {
  return owner != nullptr ? owner->agentFoundCount() : 0;
}

void setRpcTimeout(std::uint32_t seconds) {
  timeoutExtra.store(seconds < rpcTimeoutExtraMax ? seconds : rpcTimeoutExtraMax);
}
std::uint32_t rpcTimeoutExtra() { return timeoutExtra.load(); }
void setRpcTimeoutBase(std::uint32_t seconds) { timeoutBase.store(seconds); }
std::uint32_t rpcTimeoutBase() { return timeoutBase.load(); }

std::uint64_t rpcCallTimeout(std::uint32_t factor) {
  return (static_cast<std::uint64_t>(timeoutExtra.load()) + timeoutBase.load()) * factor;
}

namespace callsteps {

void noHandle(const LLInterface& client, const std::string& host, AgentOwner* owner, bool log,
              CallOutcome& outcome) {
  outcome.status = kStatusNoHandle;
  // A name the library never saw has no creation error of its own.
  outcome.detail = reachesLibrary(client, host) ? rpcCreateErrorText() : createErrorTextFor("host");
  // The owner this failure lost has its loss as the one entry of the change.
  if (log && !lostAlready(owner))
    logAgentEvent(kEventAgentFailure,
                  "Client Connection failure for host " + nameForEvents(owner, host));
}

void noReply(CLIENT* handle, const std::string& host, CallOutcome& outcome) {
  outcome.status = kStatusNoReply;
  std::string report = host;
  {
    const std::lock_guard<std::mutex> library(rpcErrorTextLock());
    if (const char* text = clnt_sperror(handle, host.c_str())) report = text;
    // The library's own report of the call's error, on its error output, as the user of a
    // console sees it next to the program.
    clnt_perror(handle, host.c_str());
  }
  ITrace::write(report);
  rpc_err error{};
  clnt_geterr(handle, &error);
  const char* text = clnt_sperrno(error.re_status);
  outcome.detail = formatText(31053, {text != nullptr ? text : ""});
}

void agentStatus(std::int32_t status, const char* errorText, CallOutcome& outcome) {
  outcome.status = status;
  // An agent that gives no text of its own is named by its status.
  outcome.detail = errorText != nullptr && *errorText != '\0'
                       ? formatText(31051, {errorText})
                       : formatText(31055, {std::to_string(status)});
}

void failed(std::int32_t status, std::uint32_t textId, const std::exception& e,
            CallOutcome& outcome) {
  outcome.status = status;
  outcome.detail = formatText(textId, {e.what()});
}

void cancelled(CallOutcome& outcome) {
  outcome.status = kStatusCancelled;
  outcome.detail = resourceText(31054);
}

bool mayAttempt(AgentOwner* owner, int attempts, bool eventCounters) {
  if (owner == nullptr) return true;
  if (!owner->agentSetOpen()) return false;
  if (attempts == 1 && eventCounters && owner->agentOwnerMissing()) return false;
  if (leftOutOfDiscovery(owner)) return false;
  return eventCounters || !killApplies(owner);
}

bool mayRetry(AgentOwner* owner, bool eventCounters) {
  return eventCounters || (owner != nullptr && !killApplies(owner));
}

bool lostAlready(AgentOwner* owner) {
  return owner != nullptr && (owner->agentOwnerMissing() || leftOutOfDiscovery(owner));
}

void discoveryFailed(AgentOwner* owner, const CallOutcome& outcome, std::int32_t answer) {
  if (owner == nullptr || !DiscoveryCallScope::isActive()) return;
  if (outcome.status == kStatusNoAttempt || outcome.status == kStatusCancelled ||
      outcome.status == answer)
    return;
  const bool answered = outcome.status != kStatusNoHandle && outcome.status != kStatusNoReply;
  owner->agentDiscoveryCallFailed(answered, reasonOf(outcome));
}

namespace {

// Statuses in which the agent tells of its own trouble rather than of the thing asked about:
// program, system, memory, start and database errors.
bool agentsOwnTrouble(std::int32_t status) {
  return status == 5 || status == 6 || status == 7 || status == 9 || status == 10;
}

}  // namespace

void heard(AgentOwner* owner, const CallOutcome& outcome, LLInterface& client) {
  const std::int32_t status = outcome.status;
  if (owner == nullptr || status == kStatusNoAttempt || status == kStatusExhausted ||
      status == kStatusNoHandle)
    return;
  const bool answered = status != kStatusNoReply && !agentsOwnTrouble(status);
  std::lock_guard<std::mutex> guard(client.lock());
  if (answered != owner->agentOwnerMissing()) return;
  // An answer older than the host's return: the host answered since, which this one cannot undo.
  if (!answered && owner->agentFoundCount() != outcome.ownerFound) return;
  owner->agentReachabilityChanged(answered, answered ? std::string() : reasonOf(outcome));
}

void fail(const std::string& failureMessage, const CallOutcome& outcome, const std::string& host,
          AgentOwner* owner, bool log) {
  // A cancelled call is no failure of the host: its caller gave it up.
  if (log && outcome.status != kStatusCancelled)
    logAgentEvent(kEventAgentFailure,
                  "Communications failure for host " + nameForEvents(owner, host));
  IAccessError error(failureMessage + llStatusText(outcome.status),
                     static_cast<std::uint32_t>(outcome.status));
  std::string detail = outcome.status == kStatusNoAttempt ? resourceText(31050) : outcome.detail;
  error.appendText(host + " : " + detail + ". ");
  throw error;
}

}  // namespace callsteps

}  // namespace kovra
