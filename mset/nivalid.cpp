// Validation of a fully qualified host name against its agent. The agent version check and the
// same-machine check against the set's hosts join when the discovery engine provides them; until
// then a name whose agent answers is accepted.
#include "model/check.h"
#include "mset/agentuse.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

namespace {

constexpr std::uint32_t kValidatingHost = 12536;  // followed by the host name
constexpr std::uint32_t kAgentFailure = 12002;
constexpr std::uint32_t kVersionCheckFailure = 12512;

}  // namespace

std::string NetworkImages::validateHostFQDN(std::string name) const {
  KOVRA_CHECK(iOpened, "iOpened == true");
  if (!isLive()) return name;
  try {
    if (!agentuse::testConnection(name))
      throw IAccessError("Could not Initialize Connection with the host\n", kAgentFailure);
  } catch (const IAccessError& e) {
    IAccessError wrapped(e.text(e.textCount() - 1), e.errorId() == kVersionCheckFailure
                                                        ? kVersionCheckFailure
                                                        : kAgentFailure);
    wrapped.appendText(resourceText(kValidatingHost) + name);
    throw wrapped;
  }
  return name;
}

}  // namespace kovra
