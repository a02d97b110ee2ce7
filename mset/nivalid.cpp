// Validation of a fully qualified host name before it joins the set: its agent must answer, with
// a version this program supports, and no host of the set may be the same machine. The hosts
// window chooses its message by the error id of the IAccessError raised here.
#include <memory>

#include "discover/discover.h"
#include "discover/probe.h"
#include "model/check.h"
#include "model/host/host.h"
#include "mset/agentuse.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

namespace {

constexpr std::uint32_t kValidatingHost = 12536;  // followed by the host name
constexpr std::uint32_t kAgentFailure = 12002;
constexpr std::uint32_t kVersionCheckFailure = 12512;
constexpr std::uint32_t kVersionCheckText = 12565;
constexpr std::uint32_t kSameMachine = 12150;

// A version failure of the agent: raised inside the guarded block and kept by its wrapper.
struct VersionFailure {
  std::uint32_t text;
  std::uint32_t id;
};

// The failure for a version check's answer; none when the versions fit.
const VersionFailure* versionFailureFor(int answer) {
  static const VersionFailure failures[] = {{12500, 12500},
                                            {12501, 12501},
                                            {12502, 12502},
                                            {12503, 12503},
                                            {kVersionCheckText, kVersionCheckFailure}};
  switch (answer) {
    case 12504:
      return &failures[0];
    case 12506:
      return &failures[1];
    case 12508:
      return &failures[2];
    case 12510:
      return &failures[3];
    case 12512:
      return &failures[4];
    default:
      return nullptr;
  }
}

}  // namespace

std::string NetworkImages::validateHostFQDN(std::string name) const {
  KOVRA_CHECK(iOpened, "iOpened == true");
  if (!isLive()) return name;

  // The engine only reads the agent here; making it on first use changes nothing of the set.
  DiscoverController& controller = const_cast<NetworkImages*>(this)->discoverController();
  bool versionFailure = false;
  try {
    if (!agentuse::testConnection(name))
      throw IAccessError("Could not Initialize Connection with the host\n", kAgentFailure);
    auto host = std::make_unique<Host>(name, const_cast<NetworkImages&>(*this));
    if (const VersionFailure* failure = versionFailureFor(controller.checkAgentVersion(*host))) {
      versionFailure = true;
      throw IAccessError(resourceText(failure->text), failure->id);
    }
  } catch (const IAccessError& e) {
    const bool keepId = versionFailure || e.errorId() == kVersionCheckFailure;
    IAccessError wrapped(e.text(e.textCount() - 1), keepId ? e.errorId() : kAgentFailure);
    wrapped.appendText(resourceText(kValidatingHost) + name);
    throw wrapped;
  }

  HostRefColl hosts(iHosts.begin(), iHosts.end());
  auto* probe = new HostProbeTask(name, hosts, nullptr, nullptr, &controller);
  Host* same = nullptr;
  try {
    same = HostProbeTask::findResourceByName(name, hosts);
  } catch (...) {
    probe->stop();
    throw;
  }
  probe->stop();
  if (same) {
    IAccessError duplicate(resourceText(kSameMachine), kSameMachine);
    duplicate.appendText(name);
    throw duplicate;
  }
  return name;
}

}  // namespace kovra
