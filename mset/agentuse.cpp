#include "mset/agentuse.h"

#include "agent/llaccess.h"

namespace kovra::agentuse {

std::string localDomainName() {
  return LLAccess::create("dummy", true, nullptr)->localDomainName();
}

bool testConnection(const std::string& hostName) {
  return LLAccess::create(hostName, true, nullptr)->testConnection();
}

}  // namespace kovra::agentuse
