#include "mset/netimage.h"

#include <algorithm>
#include <utility>

#include "core/eventlog.h"
#include "model/check.h"
#include "model/discres.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "model/network/network.h"
#include "mset/progress.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

const INotificationId NetworkImages::topologyEventId = "NetworkImages::topologyEventId";
const INotificationId NetworkImages::hostLostId = "NetworkImages::hostLostId";

NetworkImages::NetworkImages(const RuleSet* rules, int mode, const std::string& name,
                             int mergeSource)
    : iName(name), iPollingTime(resourceText(12528)), iMergeSource(mergeSource) {
  setRules(rules);
  setMode(mode);
  enableNotification();
  iLastSaveTime = resourceText(12052);
}

NetworkImages::NetworkImages(int mode) : NetworkImages(rules(), mode, std::string(), 0) {}

NetworkImages::~NetworkImages() {
  endDiscovery();
  if (iOpened && iMergeSource == 0) {
    try {
      close();
    } catch (const IException& e) {
      ITrace::write(std::string("NetworkImages: closing on destruction failed: ") + e.text());
    }
  }
  for (DiscoverResults* results : iDroppedResults) delete results;
  deleteContents();
}

// What a closed set still owns: a merge source's leftovers (objects handed over point at their
// new set and stay), or whatever a failed close left.
void NetworkImages::deleteContents(const WorkProgress& progress) {
  iBlockList.clear();
  iMonitorList.clear();
  iMonitorNames.clear();
  // A host's answers that come in the background reach its adapters and their cables, which go
  // before the host does: none is taken from here on.
  for (Host* host : iRefusedHosts) host->forgetLaterAnswers();
  for (Host* host : iHosts)
    if (&host->managementSet() == this) host->forgetLaterAnswers();
  // Drawers first: their slots let go of the devices that the networks own.
  std::vector<Drawer*> drawers = std::exchange(iRefusedDrawers, {});
  for (KeyedColl<Drawer>* held : {&iDumbDrawers, &iSmartDrawers, &iSetAsideDrawers}) {
    for (Drawer* drawer : *held)
      if (&drawer->networkImages() == this) drawers.push_back(drawer);
    held->clear();
  }
  for (Drawer* drawer : drawers) delete drawer;
  std::vector<Network*> networks = std::exchange(iRefusedNetworks, {});
  for (Network* network : iNetworks)
    if (&network->managementSet() == this) networks.push_back(network);
  iNetworks.clear();
  iDefaultNetwork = nullptr;
  // A large set takes seconds to go: told every few networks.
  const std::size_t total = 2 * networks.size() + iHosts.size() + iRefusedHosts.size();
  std::size_t done = 0;
  const auto gone = [&] {
    if (progress && ++done % 16 == 0 && done < total) progress(done, total);
  };
  for (Network* network : networks) {
    network->deleteConnections();
    gone();
  }
  for (Network* network : networks) {
    delete network;
    gone();
  }
  std::vector<Host*> hosts = std::exchange(iRefusedHosts, {});
  for (Host* host : iHosts)
    if (&host->managementSet() == this) hosts.push_back(host);
  iHosts.clear();
  iHostNames.clear();
  for (Host* host : hosts) {
    delete host;
    gone();
  }
  if (progress) progress(total, total);
}

NetworkImages& NetworkImages::setMode(int mode) {
  iMode = mode;
  for (Network* network : iNetworks) network->setPlanned(mode != liveMode);
  return *this;
}

void NetworkImages::setEventServices(std::unique_ptr<EventServicesHook> services) {
  if (iEventServices && iOpened) iEventServices->close();
  iEventServices = std::move(services);
  if (iEventServices && iOpened) iEventServices->start(*this);
}

void NetworkImages::startEventServices() {
  if (iEventServices) iEventServices->start(*this);
}

Network* NetworkImages::makeDefaultNetwork() {
  auto* network = new Network(*this);
  network->iName = kDefaultNetworkName;
  // Typed now, as loading types it: a set saved before any merge names the same rule in its
  // file as it has after being opened again.
  network->identifyRule();
  iDefaultNetwork = network;
  KOVRA_CHECK(addToNetworks(network), "iNetworks.add(iDefaultNetwork)");
  return network;
}

NetworkImages& NetworkImages::open() {
  iKillRequested = 0;
  KOVRA_CHECK(!iOpened, "!iOpened");
  iOpened = true;
  makeDefaultNetwork();
  startEventServices();
  iLastSaveTime = resourceText(12052);
  iCounters.resetNames();
  notifyObservers(networkChangedId);
  return *this;
}

NetworkImages& NetworkImages::close(const WorkProgress& progress) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  endDiscovery();  // the discovery thread uses the hosts
  iOpened = false;
  // The poller reads the networks and hosts: it stops, and any running poll ends, before they go.
  if (iEventServices) iEventServices->close();
  eventLog::instance().clear();
  deleteContents(progress);
  notifyObservers(networkChangedId);
  return *this;
}

std::string NetworkImages::uniqueName(const NetworkResource& resource) {
  switch (static_cast<std::uint8_t>(resource.whatClassAmI())) {
    case CT_Bus:
      return iCounters.nextDeviceBusName();
    case CT_PhysicalDisk:
      return iCounters.nextDiskName();
    case CT_LogicalDisk:
      return iCounters.nextLogicalDiskName();
    case CT_IntController:
    case 9:
    case 10:
      return iCounters.nextControllerName();
    case CT_Host:
      return iCounters.nextHostName();
    case CT_UnknownDevice:
      return iCounters.nextUnknownName();
    case CT_HostBus:
      return iCounters.nextHostBusName();
    default:
      return resourceText(12549);
  }
}

// --- The collection of networks, keyed by name

bool NetworkImages::addToNetworks(Network* network) { return iNetworks.add(network); }

bool NetworkImages::removeFromNetworks(const std::string& name) {
  return iNetworks.remove(iNetworks.find(name));
}

Network* NetworkImages::findNetwork(const std::string& name) const { return iNetworks.find(name); }

Network* NetworkImages::network(const std::string& name) const {
  ITrace::write(" Searching for network \"" + name + "\"");
  Network* found = findNetwork(name);
  if (!found) throw INotContainsKeyException("The collection does not contain the key " + name);
  return found;
}

std::vector<Network*> NetworkImages::networks() const {
  std::vector<Network*> result = iNetworks.elements();
  const Network* d = iDefaultNetwork;
  if (d && d->physicalDisks().empty() && d->controllers().empty() && d->unknowns().empty() &&
      d->connections().empty() && d->blanks().empty() && d->empties().empty() &&
      d->missingDevices().empty() && d->missingConnections().empty())
    std::erase(result, d);
  return result;
}

StringColl NetworkImages::networksAsString() const {
  KOVRA_CHECK(iOpened, "true == iOpened");
  StringColl names;
  for (Network* network : networks()) names.push_back(network->name());
  return names;
}

bool NetworkImages::renameRepeatsName(const Network& renamed) const {
  // Only the collection's own adding takes a network in, and it refuses a null one and a name
  // already held: the one name a rename changes is the only one that can now be held twice.
  return iNetworks.countNamed(renamed.name()) > 1;
}

Network* NetworkImages::heldIgnoringCase(const std::string& name, const Network* except) const {
  if (Network* held = iNetworks.findIgnoringCase(name, except)) return held;
  // The default network is the set's even while it is out of the list: a network renamed to
  // its name would be held twice.
  Network* d = iDefaultNetwork;
  return d != nullptr && d != except && equalIgnoringCase(d->name(), name) ? d : nullptr;
}

Network* NetworkImages::networkNamedIgnoringCase(const std::string& name,
                                                 const Network& except) const {
  return heldIgnoringCase(name, &except);
}

bool NetworkImages::networkNameInUse(const std::string& name) const {
  return heldIgnoringCase(name, nullptr) != nullptr;
}

void NetworkImages::refreshNetworkCollection(const Network& renamed) {
  iNetworks.renamed(renamed);
  if (!renameRepeatsName(renamed)) return;
  // Keyed again: the networks are added back one by one, and the second holder of the name is
  // refused.
  const std::vector<Network*> networks = iNetworks.elements();
  iNetworks.clear();
  for (Network* network : networks) KOVRA_CHECK(addToNetworks(network), "iNetworks.add(network)");
}

// --- Drawers

std::vector<Drawer*> NetworkImages::drawers() const {
  std::vector<Drawer*> result = iDumbDrawers.elements();
  result.insert(result.end(), iSmartDrawers.begin(), iSmartDrawers.end());
  return result;
}

NetworkResource* NetworkImages::find(const NetworkResource* resource) const {
  if (resource == nullptr) return nullptr;
  if (resource->whatClassAmI() == CT_SmartDrawer) return iSmartDrawers.find(resource->resourceId());
  auto* device = dynamic_cast<const Device*>(resource);
  if (device == nullptr) return nullptr;
  for (Network* network : iNetworks)
    if (Device* found = network->findDevice(const_cast<Device*>(device))) return found;
  return nullptr;
}

std::vector<Drawer*> NetworkImages::allDrawers() const {
  std::vector<Drawer*> result = drawers();
  result.insert(result.end(), iSetAsideDrawers.begin(), iSetAsideDrawers.end());
  return result;
}

void NetworkImages::releaseFromSource(Drawer* drawer) {
  NetworkImages& source = of(drawer->networkImages());
  if (&source == this) return;
  for (KeyedColl<Drawer>* held :
       {&source.iDumbDrawers, &source.iSmartDrawers, &source.iSetAsideDrawers})
    held->removeElement(drawer);
  drawer->setNetworkImages(*this);
}

Drawer* NetworkImages::addDumbDrawer(Drawer* drawer) {
  releaseFromSource(drawer);
  iDumbDrawers.add(drawer);
  return drawer;
}

Drawer* NetworkImages::addSmartDrawer(Drawer* drawer) {
  releaseFromSource(drawer);
  iSmartDrawers.add(drawer);
  return drawer;
}

bool NetworkImages::removeDrawer(Drawer* drawer) {
  const ResourceId key = drawer->resourceId();
  KeyedColl<Drawer>* holder = nullptr;
  if (drawer->isMissing()) {
    if (iSetAsideDrawers.find(key) == drawer) holder = &iSetAsideDrawers;
  } else if (iDumbDrawers.find(key) == drawer) {
    holder = &iDumbDrawers;
  } else if (iSmartDrawers.find(key) == drawer) {
    holder = &iSmartDrawers;
  }
  if (holder == nullptr) return false;
  drawer->removeAllDevices();
  if (!holder->removeElement(drawer)) return false;
  delete drawer;
  return true;
}

void NetworkImages::setAsideSmartDrawer(Drawer* drawer) {
  if (drawer->whatClassAmI() == CT_SmartDrawer) iSmartDrawers.removeKey(drawer->resourceId());
  iSetAsideDrawers.add(drawer);
}

void NetworkImages::restoreSmartDrawer(Drawer* drawer) {
  iSetAsideDrawers.removeKey(drawer->resourceId());
  if (drawer->whatClassAmI() == CT_SmartDrawer) iSmartDrawers.add(drawer);
}

// --- Resources

bool NetworkImages::add(NetworkResource* resource) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  Network* d = iDefaultNetwork;
  switch (static_cast<std::uint8_t>(resource->whatClassAmI())) {
    case CT_Bus:
      return d->addBus(static_cast<Bus*>(resource));
    case CT_PhysicalDisk:
      return d->addPhysicalDisk(static_cast<PhysicalDisk*>(resource));
    case CT_LogicalDisk:
      return d->addLogicalDisk(static_cast<LogicalDisk*>(resource));
    case CT_IntController:
    case 9:
    case 10:
      return d->addController(static_cast<Controller*>(resource));
    case CT_UnknownDevice:
      return d->addUnknown(static_cast<UnknownDevice*>(resource));
    case CT_SmartDrawer:
      return iSmartDrawers.add(static_cast<Drawer*>(resource));
    case CT_DumbDrawer:
      return iDumbDrawers.add(static_cast<Drawer*>(resource));
    case CT_Blank:
      return d->addBlank(static_cast<Blank*>(resource));
    case CT_EmptyDevice:
      return d->addEmpty(static_cast<EmptyDevice*>(resource));
    default:
      KOVRA_CHECK(false, "false");
      return false;
  }
}

}  // namespace kovra
