#pragma once
// The agent requests of the management set, kept apart from the model's headers (the agent
// layer and the model name their collections alike). Each builds a temporary agent access
// object for the request and destroys it afterwards; failures are the agent layer's
// IAccessError.

#include <string>

namespace kovra::agentuse {

// The local machine's domain, as the agent layer determines it.
std::string localDomainName();
// Whether the agent on that host can be reached (live); IAccessError when no connection can be
// made.
bool testConnection(const std::string& hostName);

}  // namespace kovra::agentuse
