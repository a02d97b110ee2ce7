#pragma once
// One agent procedure call under the program's rule: up to three attempts, each on a connection to
// the agent (one the client kept from an earlier call, else a fresh one) with the call time-out;
// the owner's reachability follows every attempt (lost when no connection can be made or the
// agent does not answer usefully, found again only when it answers); a failure is logged (type 11)
// when asked and reaches the caller as one IAccessError whose first text is the failure message
// followed by the status text and whose error id is the status. Runs on the caller's thread; calls
// share only the client's kept connections, one caller on a connection at a time (agent/callpipe.h
// writes several calls on one). A call made in a group (agent/callgroup.h) that was cancelled
// ends as cancelled: no attempt more, nothing logged, the owner's reachability untouched.

#include <rpc/rpc.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "agent/callgroup.h"
#include "agent/keptconn.h"
#include "agent/llclient.h"
#include "agent/llstatus.h"
#include "core/llwire.h"

namespace kovra {

class AgentOwner;

// Call time-out settings, in seconds. The base is 30 at start (tests and benchmarks may shorten
// it); the extra comes from the command line and is at most rpcTimeoutExtraMax. An attempt with
// factor f waits (base + extra) x f seconds.
inline constexpr std::uint32_t rpcTimeoutExtraMax = 100;
void setRpcTimeout(std::uint32_t seconds);  // stores min(seconds, 100) as the extra
std::uint32_t rpcTimeoutExtra();
void setRpcTimeoutBase(std::uint32_t seconds);
std::uint32_t rpcTimeoutBase();
std::uint64_t rpcCallTimeout(std::uint32_t factor);

// One procedure of the agent's program: its client stub (a new reply record or none when the call
// failed, the handle then holding the call's error), the XDR routine of its reply, and how to read
// the agent's failure text from a reply whose status is not 0. Every reply starts with `status`.
// A procedure given its number and the XDR routine of its argument may also be called several at
// a time on one connection (AgentCallPipeline); 0 there: it is not.
template <class Arg, class Reply>
struct AgentProcedure {
  Reply* (*stub)(Arg*, CLIENT*);
  llwire::XdrRoutine<Reply> replyRoutine;
  const char* (*errorText)(const Reply&);
  rpcproc_t number = 0;
  llwire::XdrRoutine<Arg> argRoutine = nullptr;
};

// What one attempt ended with: the status and the text that explains it.
struct CallOutcome {
  std::int32_t status = kStatusNoAttempt;
  std::string detail;
  // The owner's found count as the attempt began (AgentOwner::agentFoundCount).
  std::uint64_t ownerFound = 0;
};

// The owner's found count now; 0 without an owner.
std::uint64_t foundCountOf(const AgentOwner* owner);

namespace callsteps {
// The steps of a call that do not depend on the procedure (agentcall.cpp).
void noHandle(const LLInterface& client, const std::string& host, AgentOwner* owner, bool log,
              CallOutcome& outcome);
void noReply(CLIENT* handle, const std::string& host, CallOutcome& outcome);
void agentStatus(std::int32_t status, const char* errorText, CallOutcome& outcome);
void failed(std::int32_t status, std::uint32_t textId, const std::exception& e,
            CallOutcome& outcome);
// The call's group gave it up: before it began or while it waited.
void cancelled(CallOutcome& outcome);
bool mayAttempt(AgentOwner* owner, int attempts, bool eventCounters);
bool mayRetry(AgentOwner* owner, bool eventCounters);
// The owner is recorded as missing (its loss was logged when it went), or a discovery's own call
// meets a host the discovery left out (the end of the discovery names it).
bool lostAlready(AgentOwner* owner);
// Tells the owner what an attempt that had a connection heard: an agent that answered (a reply
// whose status is 0 or says something of the thing asked about) finds a missing owner again; one
// that did not (no reply: timed out, closed, unreadable; or a status of the agent's own trouble)
// loses it, unless it was found again since the attempt began. An attempt that failed on our
// side tells nothing.
void heard(AgentOwner* owner, const CallOutcome& outcome, LLInterface& client);
// Tells the owner of a discovery's own call that failed for good (none for a call not made or
// ended with the status the caller takes as an answer).
void discoveryFailed(AgentOwner* owner, const CallOutcome& outcome, std::int32_t answer);
[[noreturn]] void fail(const std::string& failureMessage, const CallOutcome& outcome,
                       const std::string& host, AgentOwner* owner, bool log);
}  // namespace callsteps

// What an attempt does once it has a connection and a reply (or none, the handle then holding
// the call's error): the outcome, and the result when the call succeeded. The caller marks the
// connection good when a reply came.
template <class Result, class Arg, class Reply, class Converter>
std::unique_ptr<Result> agentRpcAnswer(const std::string& host, CLIENT* handle, Arg& arg,
                                       llwire::ReplyPtr<Reply> reply,
                                       const AgentProcedure<Arg, Reply>& procedure,
                                       Converter& convert, CallOutcome& outcome) {
  if (!reply) {
    callsteps::noReply(handle, host, outcome);
    return nullptr;
  }
  auto status = static_cast<std::int32_t>(reply->status);
  if (status != 0) {
    callsteps::agentStatus(status, procedure.errorText(*reply), outcome);
    return nullptr;
  }
  try {
    std::unique_ptr<Result> result =
        convert(static_cast<const Arg&>(arg), static_cast<const Reply&>(*reply));
    outcome.status = result ? 0 : kStatusNoResultObject;
    return result;
  } catch (const std::exception& e) {
    callsteps::failed(kStatusNoResultObject, 31052, e, outcome);
    return nullptr;
  }
}

// One attempt (AgentRpcCall): sets the outcome; raises nothing of its own.
template <class Result, class Arg, class Reply, class Converter>
std::unique_ptr<Result> agentRpcCall(const std::string& host, LLInterface& client,
                                     AgentOwner* owner, Arg& arg,
                                     const AgentProcedure<Arg, Reply>& procedure,
                                     Converter& convert, std::uint32_t factor, bool log,
                                     CallOutcome& outcome) {
  outcome = CallOutcome{};
  outcome.ownerFound = foundCountOf(owner);
  if (AgentCallScope::cancelled()) {
    callsteps::cancelled(outcome);
    return nullptr;
  }
  AgentConnection handle(client, host);
  if (!handle && AgentCallScope::cancelled()) {
    callsteps::cancelled(outcome);  // the connect or the port-mapper query was cut off
    return nullptr;
  }
  if (!handle) {
    updateOwnerReachability(owner, nullptr, client, outcome.ownerFound);
    callsteps::noHandle(client, host, owner, log, outcome);
    return nullptr;
  }
  try {
    handle.setTimeout(factor);
    llwire::ReplyPtr<Reply> reply;
    {
      InFlightCall inFlight(handle.get());  // leaves its group before the connection closes
      if (!inFlight.refused())
        reply = llwire::adoptReply(procedure.stub(&arg, handle.get()), procedure.replyRoutine);
      if (inFlight.end()) {
        callsteps::cancelled(outcome);  // the connection, maybe shut down, is not kept
        return nullptr;
      }
    }
    if (reply) handle.good();  // a whole reply came: the connection is in step for the next call
    std::unique_ptr<Result> result = agentRpcAnswer<Result>(
        host, handle.get(), arg, std::move(reply), procedure, convert, outcome);
    // A connection is no answer: only what the call heard moves the owner.
    callsteps::heard(owner, outcome, client);
    return result;
  } catch (const std::exception& e) {
    callsteps::failed(kStatusExhausted, 31053, e, outcome);
    return nullptr;
  }
}

// The attempts of a call after the first `attempts` (0 to 3) made elsewhere, the last of which
// ended with `outcome`: what agentRpcResult does from there. `lostBefore` says whether the owner
// was already lost (missing, or left out of the discovery) before the call's first attempt: such
// a call logs nothing. No call is attempted again while its owner is lost, so that a host that
// does not answer costs each call one time-out, not three.
template <class Result, class Arg, class Reply, class Converter>
std::unique_ptr<Result> agentRpcRest(const std::string& host, LLInterface& client,
                                     AgentOwner* owner, Arg& arg,
                                     const AgentProcedure<Arg, Reply>& procedure,
                                     Converter& convert, const std::string& failureMessage,
                                     std::uint32_t factor, bool log, std::int32_t answer,
                                     int attempts, bool lostBefore, CallOutcome& outcome) {
  const bool eventCounters = failureMessage == "getEventCounters Failed";
  if (lostBefore) log = false;
  // A host lost (by this call or before it) is not asked again: one that does not answer costs
  // a call one time-out, not three.
  const auto again = [&] {
    return attempts < 3 && callsteps::mayRetry(owner, eventCounters) &&
           !callsteps::lostAlready(owner);
  };
  if (AgentCallScope::cancelled()) callsteps::cancelled(outcome);
  std::unique_ptr<Result> result;
  const bool more = outcome.status != kStatusCancelled && (attempts == 0 || again());
  while (more && callsteps::mayAttempt(owner, attempts, eventCounters)) {
    result =
        agentRpcCall<Result>(host, client, owner, arg, procedure, convert, factor, log, outcome);
    ++attempts;
    if (result || outcome.status == kStatusCancelled || !again()) break;
  }
  if (result) return result;
  callsteps::discoveryFailed(owner, outcome, answer);
  // A call that lost its owner (or met it lost by another call meanwhile) logs nothing more: the
  // loss is the one entry of that change.
  callsteps::fail(failureMessage, outcome, host, owner,
                  log && !callsteps::lostAlready(owner) &&
                      (answer == kStatusNoAttempt || outcome.status != answer));
}

// The call (AgentRpcResult): up to three attempts, then the new result object, which the caller
// owns, or IAccessError. Without an owner one attempt is made (three for the event-counter read,
// whose failure message is "getEventCounters Failed"). With an owner no attempt is made while its
// management set is closed, none after a first failed event-counter read of a missing host, no
// further one while the host is lost (by the call or before it), and none while a discovery's own
// call (DiscoveryCallScope) meets the set's kill request or a host the discovery left out. None
// either once the group of the calling thread was cancelled (one cut off in flight is the last),
// and such a call raises with kStatusCancelled, logging nothing.
// `answer` is an agent status the caller takes as an answer (say "no such device" to a question
// whether the host sees a resource): it is raised all the same but logs no failure. A call
// for a host missing before it or after it (a poll's, a discovery's or a window's) logs nothing
// either: the loss is logged once, as the host's change, and the call that finds it again logs
// its return.
template <class Result, class Arg, class Reply, class Converter>
std::unique_ptr<Result> agentRpcResult(const std::string& host, LLInterface& client,
                                       AgentOwner* owner, Arg& arg,
                                       const AgentProcedure<Arg, Reply>& procedure,
                                       Converter convert, const std::string& failureMessage,
                                       std::uint32_t factor, bool log,
                                       std::int32_t answer = kStatusNoAttempt) {
  CallOutcome outcome;
  return agentRpcRest<Result>(host, client, owner, arg, procedure, convert, failureMessage, factor,
                              log, answer, 0, callsteps::lostAlready(owner), outcome);
}

}  // namespace kovra
