#include "mset/netimage.h"

#include <algorithm>

#include "events/eventlog.h"
#include "model/check.h"
#include "model/drawer.h"
#include "model/host.h"
#include "model/intcont.h"
#include "model/logdisk.h"
#include "model/network.h"
#include "model/physdisk.h"
#include "model/unknown.h"
#include "mset/progress.h"
#include "rules/ruleset.h"

namespace kovra {

const INotificationId NetworkImages::topologyEventId = "NetworkImages::topologyEventId";
const INotificationId NetworkImages::networkChangedId = "NetworkImages::networkChangedId";

NetworkImages::NetworkImages(int mode) : iMode(mode) { enableNotification(); }

NetworkImages::~NetworkImages() {
  // Drawers first: their slots let go of the devices the networks still own.
  for (DumbDrawer* drawer : iDumbDrawers) delete drawer;
  for (SmartDrawer* drawer : iSmartDrawers) delete drawer;
  for (Network* network : iNetworks) delete network;
  for (Host* host : iOwnedHosts) delete host;
}

void NetworkImages::setMode(int mode) {
  iMode = mode;
  for (Network* network : iNetworks) network->setPlanned(mode != liveMode);
}

void NetworkImages::open() {
  if (iOpened) return;
  iDefaultNetwork = addNetwork(new Network(*this));
  iDefaultNetwork->iName = "<Default>";
  iOpened = true;
}

bool NetworkImages::add(NetworkResource* resource) {
  if (iDefaultNetwork == nullptr) return false;
  try {
    switch (resource->whatClassAmI()) {
      case CT_IntController:
        return iDefaultNetwork->addController(static_cast<IntController*>(resource));
      case CT_PhysicalDisk:
        return iDefaultNetwork->addPhysicalDisk(static_cast<PhysicalDisk*>(resource));
      case CT_LogicalDisk:
        return iDefaultNetwork->addLogicalDisk(static_cast<LogicalDisk*>(resource));
      case CT_UnknownDevice:
        return iDefaultNetwork->addUnknown(static_cast<UnknownDevice*>(resource));
      default:
        return false;
    }
  } catch (const IException&) {
    return false;
  }
}

Host* NetworkImages::addHost(const std::string& name) {
  auto* host = new Host(name, *this);
  if (!iHosts.add(host)) {
    delete host;
    return nullptr;
  }
  iOwnedHosts.push_back(host);
  iHostNames.push_back(name);
  return host;
}

Host* NetworkImages::host(const std::string& name) const {
  for (Host* host : iHosts) {
    try {
      if (host->getAttribute(5) == name) return host;
    } catch (const IException&) {
    }
  }
  return nullptr;
}

void NetworkImages::refreshHostCollection() {
  const std::vector<Host*> hosts = iHosts.elements();
  iHosts.clear();
  for (Host* host : hosts) KOVRA_CHECK(iHosts.add(host), "iHosts.add(host)");
}

Network* NetworkImages::addNetwork(Network* network) {
  iNetworks.push_back(network);
  return network;
}

std::vector<Drawer*> NetworkImages::allDrawers() const {
  std::vector<Drawer*> drawers(iDumbDrawers.begin(), iDumbDrawers.end());
  drawers.insert(drawers.end(), iSmartDrawers.begin(), iSmartDrawers.end());
  return drawers;
}

DumbDrawer* NetworkImages::addDumbDrawer(DumbDrawer* drawer) {
  iDumbDrawers.push_back(drawer);
  return drawer;
}

SmartDrawer* NetworkImages::addSmartDrawer(SmartDrawer* drawer) {
  iSmartDrawers.push_back(drawer);
  return drawer;
}

void NetworkImages::addDomain(const std::string& domain) {
  if (domain.empty()) return;
  if (std::find(iDomains.begin(), iDomains.end(), domain) != iDomains.end()) return;
  iDomains.push_back(domain);
}

void NetworkImages::progress(Progress* report) {
  if (report == nullptr) return;
  if (report->iKind == PK_TopologyEvent) {
    if (iDiscoverRunning) {
      iEventsArrived = true;
      return;
    }
    eventLog::instance().add(LoggedEvent(121, report->iText, report->iDeviceText));
    notifyObservers(topologyEventId, report->iMessageId);
  }
}

StringColl NetworkImages::cableTypes() {
  KOVRA_CHECK(iRules != nullptr, "iRules != NULL");
  return iRules->connectionTypes();
}

std::string NetworkImages::cableDescription(const std::string& cableType) {
  KOVRA_CHECK(iRules != nullptr, "iRules != NULL");
  return iRules->findConnectionRule(cableType)->longDesc;
}

}  // namespace kovra
