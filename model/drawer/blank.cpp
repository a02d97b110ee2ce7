#include "model/drawer/blank.h"

#include "core/resid.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/rescount.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

Blank::Blank(ManagementSet& netImage, bool add)
    : Placeholder(resourceText(12524), "Unable to add port to Blank") {
  iInSync = false;
  if (!netImage.isLive()) netImage.counters().nextBlankId(iResourceId);
  if (add) {
    clearChanges();
    joinDefaultNetwork(netImage);
  }
  enableNotification();
}

Blank::Blank(InFile& file, Network& net, ManagementSet& netImage, List<RefMap<Port*>>& portMap,
             List<std::string>& hostRefs)
    : Placeholder(resourceText(12524)) {
  iInSync = false;
  loadStanza(file, net, netImage, portMap, hostRefs);
  enableNotification();
}

Blank::~Blank() = default;

void Blank::setSlot(Slot* slot) {
  iSlot = slot;
  // A blank's identity is its position: the drawer's resource id and the slot number. An
  // identifier an agent gave (a technology code) is kept.
  if (slot == nullptr || iResourceId.TechCode != 0) return;
  const ResourceId position(0, 0, 0,
                            slot->drawer().resourceId().asString() + std::to_string(slot->iNumber));
  Network* net = iNetwork;
  // Another blank of the network that still holds this position keeps it; this one keeps its
  // identifier rather than drop out of its network.
  if (net && net->blanks().find(position) != nullptr && net->blanks().find(position) != this)
    return;
  if (net) net->takeBlankOut(this);
  iResourceId = position;
  if (net) net->addBlank(this);
}

bool Blank::clearChanges() {
  if (!iState.clearChanges()) return false;
  notify(stateChangedId);
  return true;
}

bool Blank::updateState(std::uint8_t event, std::uint8_t) {
  if (!iState.update(event)) return false;
  notify(stateChangedId);
  return true;
}

ConnectionRefColl Blank::compare(Device& discovered, DiscoverResults& results) {
  ITrace::write("Blank::compare(Device&,DiscoverResults&) entry");
  ConnectionRefColl made = connectionsComparedWith(discovered, results);
  ITrace::write("Blank::compare(Device&,DiscoverResults&) exit");
  return made;
}

namespace {

// The Blank of a cable group through a drawer without enclosure services that has a free port:
// the device of the group's second port, when the connection ends in such a drawer.
PhysicalDevice* blankOfGroup(Connection* connection) {
  if (connection == nullptr || !connection->endsInDumbDrawer()) return nullptr;
  ConnectionRefColl connections;
  DeviceRefColl devices;
  PortRefColl ports;
  connection->getGroup(connections, devices, ports);
  if (ports.size() < 2 || ports[1] == nullptr) return nullptr;
  PhysicalDevice* device = ports[1]->iPhysicalDevice;
  if (device == nullptr || device->whatClassAmI() != CT_Blank) return nullptr;
  if (device->availablePorts(false).empty()) return nullptr;
  return device;
}

}  // namespace

bool Blank::compareConnections(Device& discoveredDevice, ConnectionRefColl& made,
                               DiscoverResults&) {
  ITrace::write("Blank::compareConnections(Device&,ConnectionRefColl&,DiscoverResults&) entry");
  auto& discovered = static_cast<PhysicalDevice&>(discoveredDevice);

  // Discovery fixed the port numbering; what it confirms is marked.
  for (int i = 1; i <= numberOfPorts(); ++i) {
    Port* mine = port(i);
    if (i <= discovered.numberOfPorts())
      mine->iValidPortNumber = discovered.port(i)->iValidPortNumber;
    if (mine->iConnection) mine->iConnection->setMark();
  }

  for (int q = 1; q <= discovered.numberOfPorts(); ++q) {
    Connection* dc = discovered.port(q)->iConnection;
    if (dc == nullptr || !dc->isNew()) continue;
    PhysicalDevice* far =
        resourceId() == dc->leftDevice()->resourceId() ? dc->rightDevice() : dc->leftDevice();
    int pThis = dc->portNumber(&discovered);
    int pFar = dc->portNumber(far);
    dc->clearChanges();
    if (far->isNew()) {
      far->port(pFar)->iConnection = nullptr;
    } else {
      NetworkResource* own = iNetwork ? iNetwork->managementSet().find(far) : nullptr;
      far = dynamic_cast<PhysicalDevice*>(own);
      if (far == nullptr) continue;
    }

    bool make = true;
    PhysicalDevice* via = this;
    if (hasValidPortNumbers()) {
      make = !portIsConnected(pThis);
      if (!make) {
        if (PhysicalDevice* blank = blankOfGroup(getConnection(pThis))) {
          via = blank;
          pThis = blank->availablePorts(false).front();
          make = true;
        }
      }
    } else {
      PortNumberList free = availablePorts(false);
      if (!free.empty()) {
        pThis = free.front();
      } else {
        make = false;
        for (int i = 1; i <= numberOfPorts() && !make; ++i) {
          if (PhysicalDevice* blank = blankOfGroup(getConnection(i))) {
            via = blank;
            pThis = blank->availablePorts(false).front();
            make = true;
          }
        }
      }
    }
    if (make) {
      if (far->hasValidPortNumbers()) {
        make = !far->portIsConnected(pFar);
      } else {
        PortNumberList free = far->availablePorts(false);
        if (free.empty())
          make = false;
        else
          pFar = free.front();
      }
    }
    if (make) {
      Connection* n = via->makeConnection(pThis, far, pFar);
      made.push_back(n);
      logConnectionEvent(via, pThis, far, pFar, n);
    }
  }
  ITrace::write("Blank::compareConnections(Device&,ConnectionRefColl&,DiscoverResults&) exit");
  return true;
}

}  // namespace kovra
