// What hosts and adapters ask of the agents. The agent access facade is not reachable from the
// model yet: names are derived from the host name as a plan-mode facade does, and the agent
// requests fail with IAccessError.
#include "model/host.h"
#include "model/intcont.h"
#include "platform/exception.h"

namespace kovra {

void Host::refreshNames() {
  std::string name;
  try {
    name = getAttribute(5);
  } catch (const IException&) {
  }
  const std::size_t dot = name.find('.');
  iDomainName = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  iShortName = name.substr(0, dot);
  iIPAddress.clear();
}

std::string IntController::runDiagnostics() {
  throw IAccessError("The agent of the adapter's host cannot be reached from here");
}

bool IntController::isTopologyAttribute(const std::string&) const { return false; }

void IntController::initEventCounters() {
  if (discoverHost()->isMissing()) throw IAccessError(" host missing ");
  throw IAccessError("The agent of the adapter's host cannot be reached from here");
}

}  // namespace kovra
