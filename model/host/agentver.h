#pragma once
// The agent version check: the three version values of a host's agent against the ones this
// program speaks. Either form may run on any thread.

namespace kovra {

class Host;
class LLAccess;

// -1 when the host's agent is compatible, else the message number of what is wrong (12504,
// 12506, 12508, 12510, 12512). IAccessError (id 12512) when the agent cannot be asked.
int checkAgentVersion(Host& host);
// The same through an agent access of the caller's own, with no host of any set.
int checkAgentVersion(LLAccess& agent);

}  // namespace kovra
