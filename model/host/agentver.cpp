#include "model/host/agentver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "agent/llaccess.h"
#include "core/resattrs.h"
#include "model/host/host.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"

namespace kovra {

namespace {

constexpr std::uint32_t kMajor = 5;
constexpr std::uint32_t kMinor = 3;
constexpr int kCompatible = -1;
constexpr int kInconsistent = 12512;

// The value as an unsigned decimal (leading digits; none reads as 0). A value the answer does
// not hold makes the answer unusable.
std::uint32_t versionValue(const ResourceAttrs& answer, const char* name) {
  const Attribute* a = answer.attributes().find(name);
  if (a == nullptr)
    throw IAccessError(std::string("The agent's version answer lacks ") + name, kInconsistent);
  const std::string text = a->valueString();
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  return digits == 0 ? 0 : toUInt32(text.substr(0, digits));
}

// The code of checkAgentVersion for the answer that `ask` gets.
int versionCode(const std::function<std::unique_ptr<ResourceAttrs>()>& ask) {
  try {
    std::unique_ptr<ResourceAttrs> answer = ask();
    if (!answer) throw IAccessError("The agent gave no version answer", kInconsistent);
    const std::uint32_t major = versionValue(*answer, "RDE_AgentMajorVer");
    if (major > kMajor) return 12504;
    if (major < kMajor) return 12506;
    const std::uint32_t minor = versionValue(*answer, "RDE_AgentMinorVer");
    if (minor > kMinor) return 12508;
    if (minor < kMinor) return 12510;
    const std::uint32_t check = versionValue(*answer, "RDE_AgentVerCheck");
    return check != major + minor ? kInconsistent : kCompatible;
  } catch (IAccessError& failure) {
    IAccessError raised(failure);
    raised.appendText(resourceText(kInconsistent));
    raised.setErrorId(kInconsistent);
    throw raised;
  }
}

}  // namespace

int checkAgentVersion(Host& host) {
  return versionCode([&host] { return host.getHostResource(); });
}

int checkAgentVersion(LLAccess& agent) {
  return versionCode([&agent] { return Host::hostResourceOf(agent, agent.hostName(), nullptr); });
}

}  // namespace kovra
