// Validation of a fully qualified host name before it joins the set: its agent must answer, with
// a version this program supports, and no host of the set may be the same machine. The hosts
// window chooses its message by the error id of the IAccessError raised here.
#include <algorithm>
#include <memory>

#include "agent/llaccess.h"
#include "model/check.h"
#include "model/host/agentver.h"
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
  return checkHostFQDN(name, namesOfHosts());
}

StringColl NetworkImages::namesOfHosts() const {
  StringColl names;
  for (Host* host : iHosts) {
    std::string name = host->nameOr("");
    // A host without a name is no machine a name can be compared with.
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

// Everything here goes through agent access objects of its own: it may run on any thread, and
// after the set is gone.
std::string NetworkImages::checkHostFQDN(const std::string& name, const StringColl& hostNames) {
  const std::unique_ptr<LLAccess> agent = LLAccess::create(name, true, nullptr);
  bool versionFailure = false;
  try {
    if (!agent->testConnection())
      throw IAccessError("Could not Initialize Connection with the host\n", kAgentFailure);
    if (const VersionFailure* failure = versionFailureFor(checkAgentVersion(*agent))) {
      versionFailure = true;
      throw IAccessError(resourceText(failure->text), failure->id);
    }
  } catch (const IAccessError& e) {
    const bool keepId = versionFailure || e.errorId() == kVersionCheckFailure;
    IAccessError wrapped(e.text(e.textCount() - 1), keepId ? e.errorId() : kAgentFailure);
    wrapped.appendText(resourceText(kValidatingHost) + name);
    throw wrapped;
  }

  // The first host of the set that is the same machine under another name.
  const bool same = !name.empty() &&
                    std::any_of(hostNames.begin(), hostNames.end(), [&](const std::string& other) {
                      return agent->isSameHost(name, other);
                    });
  if (same) {
    IAccessError duplicate(resourceText(kSameMachine), kSameMachine);
    duplicate.appendText(name);
    throw duplicate;
  }
  return name;
}

}  // namespace kovra
