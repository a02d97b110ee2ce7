// What the windows of the set (hosts, network list, overview) ask of it through the main window.
// GUI thread.

#include "app/appwin.h"
#include "canvas/canvas.h"
#include "model/host/host.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

StringColl AppWindow::networksAsString() const { return managementSet().networksAsString(); }

std::size_t AppWindow::hostHasDomain(const std::string& hostName) const {
  return NetworkImages::isQualified(hostName);
}

StringColl AppWindow::domains() const { return managementSet().domains(); }

std::string AppWindow::localDomainName() const { return NetworkImages::localDomainName(); }

std::string AppWindow::validateHost(std::string& hostName) const {
  return managementSet().validateHost(hostName);
}

Host* AppWindow::addHost(const std::string& hostName) { return managementSet().addHost(hostName); }

// A host that is not an orphan stays; the refusal is only traced.
void AppWindow::removeHost(const std::string& hostName) {
  try {
    managementSet().removeHost(hostName);
  } catch (const IException&) {
    ITrace::write(" removeHost failed for: " + hostName);
  }
}

bool AppWindow::blockedHosts() const { return managementSet().blockedHosts(); }

void AppWindow::removeOrphanHosts() { managementSet().removeHosts(managementSet().orphans()); }

}  // namespace kovra
