#pragma once
// AgentCallPipeline: a run of calls of one procedure to one host's agent, each made as
// agentRpcResult makes it (its attempts and time-outs, the owner's reachability before each
// attempt, the failure logged and raised), and taken in order, whose first attempts go several at
// a time on one kept connection: the calls are written together and the agent, which reads its
// calls one after another and answers each in order, answers them while the caller takes the
// replies one by one. What the agent sees are the same calls, and what the caller sees of each
// (its result, its failure, the log entries and their order) is what the one call would give:
// - a call is written only when agentRpcResult would attempt it at that moment;
// - a first attempt that fails (no reply, an agent status, a reply that cannot be converted) is
//   followed by the call's further attempts as agentRpcResult makes them, on connections of their
//   own; the calls written behind one that got no reply lost their connection with it and are
//   written again, on another, as not attempted;
// - where no connection can be had, the call is made by agentRpcResult itself.
// The connection goes back to the client's kept ones when every reply owed on it was read; calls
// still in flight when the pipeline goes (the caller stopped taking) are given up with it. Once
// the calling thread's group (agent/callgroup.h) is cancelled, the calls written are given up and
// every call from there ends as agentRpcResult ends a cancelled one.
//
// Threads: the caller's thread only; args must outlive the pipeline.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "agent/keptconn.h"
#include "agent/rpcconn.h"

namespace kovra {

template <class Result, class Arg, class Reply, class Converter>
class AgentCallPipeline {
 public:
  // At most this many calls written and not answered on the connection; more are written when
  // half of them were answered, so that the calls go a batch to a send.
  static constexpr std::size_t kInFlight = 16;

  AgentCallPipeline(std::string host, LLInterface& client, AgentOwner* owner,
                    std::vector<Arg>& args, const AgentProcedure<Arg, Reply>& procedure,
                    Converter convert, std::string failureMessage, std::uint32_t factor, bool log,
                    std::int32_t answer = kStatusNoAttempt)
      : iHost(std::move(host)),
        iClient(client),
        iOwner(owner),
        iArgs(args),
        iProcedure(procedure),
        iConvert(std::move(convert)),
        iFailureMessage(std::move(failureMessage)),
        iFactor(factor),
        iLog(log),
        iAnswer(answer),
        iOnItsOwn(procedure.number == 0) {}
  ~AgentCallPipeline() {
    if (iConnection && iXids.empty() && !iStale) iConnection->good();
  }
  AgentCallPipeline(const AgentCallPipeline&) = delete;
  AgentCallPipeline& operator=(const AgentCallPipeline&) = delete;

  // The result of the next call in the order of args, or its IAccessError.
  std::unique_ptr<Result> next() {
    const std::size_t i = iNext++;
    Arg& arg = iArgs[i];
    CallOutcome outcome;
    // Taken before the first attempt, which may record the owner as missing: that attempt's
    // failure is the loss, and is logged.
    const bool lostBefore = callsteps::lostAlready(iOwner);
    const bool log = iLog && !lostBefore;
    // A call the one call would not attempt now is not read from the connection either: the
    // calls written are given up, and this one is made (or not) on its own.
    const bool mayAttempt =
        !AgentCallScope::cancelled() && callsteps::mayAttempt(iOwner, 0, iEventCounters);
    if (!iXids.empty() && !mayAttempt) {
      dropConnection();
      iOnItsOwn = true;
    }
    // A connection a call failed on is closed once nothing more is owed on it, as the one call
    // closes it at once.
    if (iStale && iXids.empty()) dropConnection();
    if (iXids.empty() && mayAttempt && !iOnItsOwn) {
      if (!iConnection && !connect()) {
        if (AgentCallScope::cancelled()) {
          callsteps::cancelled(outcome);  // the connect or the port-mapper query was cut off
          return rest(arg, outcome, log, lostBefore);
        }
        // The first attempt failed for want of a connection, as the one call's would have.
        updateOwnerReachability(iOwner, nullptr, iClient, iFoundAtConnect);
        callsteps::noHandle(iClient, iHost, iOwner, log, outcome);
        return rest(arg, outcome, log, lostBefore);
      }
      write(i);
    }
    if (iXids.empty())
      return agentRpcResult<Result>(iHost, iClient, iOwner, arg, iProcedure, iConvert,
                                    iFailureMessage, iFactor, iLog, iAnswer);
    std::unique_ptr<Result> result = firstAttempt(arg, outcome);
    if (!result) result = rest(arg, outcome, log, lostBefore);
    // Written again once half of those in flight were answered, so that calls go several to a
    // send.
    if (!iXids.empty() && iXids.size() <= kInFlight / 2) write(i + 1 + iXids.size());
    return result;
  }

 private:
  std::unique_ptr<Result> rest(Arg& arg, CallOutcome& outcome, bool log, bool lostBefore) {
    return agentRpcRest<Result>(iHost, iClient, iOwner, arg, iProcedure, iConvert, iFailureMessage,
                                iFactor, log, iAnswer, 1, lostBefore, outcome);
  }

  // A connection for the calls to come (a kept one, or a fresh one); false when none can be had.
  // One of another kind than ours goes back: the calls are then made on their own.
  bool connect() {
    iFoundAtConnect = foundCountOf(iOwner);
    iConnection = std::make_unique<AgentConnection>(iClient, iHost);
    if (!*iConnection) {
      iConnection.reset();
      iOnItsOwn = true;  // each call tries for a connection of its own from here
      return false;
    }
    if (!isSocketClient(iConnection->get())) {
      iConnection->good();
      iConnection.reset();
      iOnItsOwn = true;
      return true;
    }
    iConnection->setTimeout(iFactor);
    return true;
  }

  // Writes the calls from `from` on, up to kInFlight in flight, as long as the one call would be
  // attempted now.
  void write(std::size_t from) {
    if (!iConnection || iStale) return;
    for (std::size_t j = from; j < iArgs.size() && iXids.size() < kInFlight; ++j) {
      if (!callsteps::mayAttempt(iOwner, 0, iEventCounters)) return;
      std::uint32_t xid = 0;
      if (writeCall(iConnection->get(), iProcedure.number,
                    reinterpret_cast<xdrproc_t>(iProcedure.argRoutine), &iArgs[j],
                    xid) != RPC_SUCCESS)
        return;  // that call is made on its own
      iXids.push_back(xid);
    }
  }

  // The first attempt of the call at the head of the written ones, as agentRpcCall makes it.
  std::unique_ptr<Result> firstAttempt(Arg& arg, CallOutcome& outcome) {
    outcome = CallOutcome{};
    outcome.ownerFound = iFoundAtConnect;  // the calls were written after the connection came
    CLIENT* handle = iConnection->get();
    const std::uint32_t xid = iXids.front();
    iXids.pop_front();
    try {
      llwire::ReplyPtr<Reply> reply = llwire::adoptReply(
          static_cast<Reply*>(std::calloc(1, sizeof(Reply))), iProcedure.replyRoutine);
      if (!reply) throw std::bad_alloc();
      InFlightCall inFlight(handle);  // leaves its group before the connection closes
      const clnt_stat status =
          inFlight.refused()
              ? RPC_FAILED
              : readReply(handle, xid, reinterpret_cast<xdrproc_t>(iProcedure.replyRoutine),
                          reply.get());
      if (inFlight.end()) {
        callsteps::cancelled(outcome);
        dropConnection();  // shut down, or its calls are not to be read any more
        return nullptr;
      }
      if (status != RPC_SUCCESS) {
        reply.reset();
        std::unique_ptr<Result> none = agentRpcAnswer<Result>(iHost, handle, arg, std::move(reply),
                                                              iProcedure, iConvert, outcome);
        callsteps::heard(iOwner, outcome, iClient);
        // Where the reply was read whole, the replies behind it are still read from there.
        if (connectionInStep(handle))
          iStale = true;
        else
          dropConnection();
        return none;
      }
      std::unique_ptr<Result> result = agentRpcAnswer<Result>(iHost, handle, arg, std::move(reply),
                                                              iProcedure, iConvert, outcome);
      callsteps::heard(iOwner, outcome, iClient);
      return result;
    } catch (const std::exception& e) {
      callsteps::failed(kStatusExhausted, 31053, e, outcome);
      dropConnection();
      return nullptr;
    }
  }

  // The connection is closed; calls written on it and not answered are written again.
  void dropConnection() {
    iConnection.reset();
    iXids.clear();
    iStale = false;
  }

  const std::string iHost;
  LLInterface& iClient;
  AgentOwner* const iOwner;
  std::vector<Arg>& iArgs;
  const AgentProcedure<Arg, Reply>& iProcedure;
  Converter iConvert;
  const std::string iFailureMessage;
  const std::uint32_t iFactor;
  const bool iLog;
  const std::int32_t iAnswer;
  std::unique_ptr<AgentConnection> iConnection;
  std::deque<std::uint32_t> iXids;  // of the calls written from iNext on
  std::size_t iNext = 0;
  const bool iEventCounters = iFailureMessage == "getEventCounters Failed";
  bool iStale = false;                // a call failed on the connection: no more are written on it
  bool iOnItsOwn;                     // every call from here is made by agentRpcResult
  std::uint64_t iFoundAtConnect = 0;  // the owner's found count as the connection was begun
};

}  // namespace kovra
