// Agent version check of a discovery's hosts: what each answer means for the run.
#include <exception>
#include <functional>
#include <memory>

#include "agent/agentowner.h"
#include "agent/llaccess.h"
#include "agent/llstatus.h"
#include "core/attrvocab.h"
#include "core/resattrs.h"
#include "discover/discover.h"
#include "model/dislog.h"
#include "model/host/agentver.h"
#include "model/host/host.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kCompatible = -1;
constexpr int kInconsistent = 12512;
constexpr std::uint32_t kLeftOut = 12093;  // the host and why its agent could not be asked

// Why the agent could not be asked, from a failure of the version check: the last text before
// the check's own, without the host name the agent call puts in front or its closing stop.
std::string whyNotAsked(const IException& failure, const std::string& host) {
  std::string why;
  for (std::size_t i = failure.textCount(); i-- > 0 && why.empty();) {
    why = failure.text(i);
    if (why == resourceText(kInconsistent)) why.clear();
  }
  if (why.rfind(host + " : ", 0) == 0) why.erase(0, host.size() + 3);
  while (!why.empty() && (why.back() == ' ' || why.back() == '.' || why.back() == '\n'))
    why.pop_back();
  return why;
}

}  // namespace

bool DiscoverController::checkVersions(Host& host) {
  int code;
  try {
    code = checkAgentVersion(host);
  } catch (const IAccessError& failure) {
    leaveOutUnasked(host, failure);
    throw;
  }
  return judgeVersion(host, code);
}

namespace {

// A host whose agent is not compatible or cannot be asked: missing, and passed over by the walk.
void takeOut(Host& host) {
  if (!host.isMissing()) host.updateState(CE_Missing, 15);
  host.setMark();
}

}  // namespace

void DiscoverController::leaveOutUnasked(Host& host, const IAccessError& failure) {
  // A call cut off by the run's kill is no failure of its host.
  if (killRequested() || failure.errorId() == static_cast<std::uint32_t>(kStatusCancelled)) return;
  const std::string why = whyNotAsked(failure, nameOf(host));
  logEvent(11, formatText(kLeftOut, {nameOf(host), why}));
  iNetworkImages.hostNotReached(nameOf(host), why);
  // Nothing more of this discovery is asked of it.
  host.leaveDiscovery();
  takeOut(host);
}

bool DiscoverController::judgeVersion(Host& host, int code) {
  const std::string who = " " + resourceText(12140) + " : " + nameOf(host);
  switch (code) {
    case kCompatible:
      return false;
    case 12504:
    case 12506:
      logEvent(10, resourceText(code + 1) + who);
      logEvent(10, resourceText(code));
      break;
    case 12508:
    case 12510:
      logEvent(20, resourceText(code + 1) + who);
      logEvent(20, resourceText(code));
      break;
    default:  // inconsistent
      if (killRequested()) return false;
      logEvent(11, resourceText(12565) + who);
      break;
  }
  takeOut(host);
  return true;
}

std::vector<DiscoverController::VersionAnswer> DiscoverController::askVersions(
    const HostRefColl& hosts) {
  std::vector<VersionAnswer> answers(hosts.size());
  runAtOnce(hosts.size(), [&](std::size_t h) {
    if (killRequested()) return;
    VersionAnswer& answer = answers[h];
    answer.asked = true;
    AgentEventHold hold;
    try {
      answer.code = checkAgentVersion(*hosts[h]);
    } catch (const IAccessError&) {
      answer.failure = std::current_exception();
    }
    answer.events = hold.take();
  });
  return answers;
}

bool DiscoverController::judgeVersions(const HostRefColl& hosts,
                                       std::vector<VersionAnswer>& answers) {
  bool incompatible = false;
  for (std::size_t h = 0; h < hosts.size(); ++h) {
    VersionAnswer& answer = answers[h];
    if (!answer.asked) continue;
    AgentEventHold::replay(answer.events);
    if (!answer.failure) {
      if (judgeVersion(*hosts[h], answer.code)) incompatible = true;
      continue;
    }
    try {
      std::rethrow_exception(answer.failure);
    } catch (const IAccessError& failure) {
      leaveOutUnasked(*hosts[h], failure);
    }
    ITrace::write("DiscoverController::discover() - checkVersions() failed ");
  }
  return incompatible;
}

}  // namespace kovra
