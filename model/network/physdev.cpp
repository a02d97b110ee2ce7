#include "model/network/physdev.h"

#include <algorithm>

#include "model/network/bus.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

PhysicalDevice::~PhysicalDevice() {
  // A device that goes first (a network closed before its drawers, a load that failed after
  // the device took its slot) must not stay behind in the slot.
  leaveSlot();
  deletePorts();
  for (Port* port : iMissingPorts) delete port;
  iMissingPorts.clear();
}

void PhysicalDevice::leaveSlot() {
  if (iSlot && iSlot->iPhysicalDevice == this) iSlot->iPhysicalDevice = nullptr;
  iSlot = nullptr;
}

void PhysicalDevice::createPorts(int count) {
  for (int i = 1; i <= count; ++i) iPorts.push_back(new Port(this, std::string(), i));
}

void PhysicalDevice::deletePorts() {
  for (Port* port : iPorts) delete port;
  iPorts.clear();
}

namespace {

bool available(const Port* port, bool includeResilient) {
  return port->iConnection == nullptr || (includeResilient && port->iConnection->resiliency());
}

}  // namespace

PortNumberList PhysicalDevice::availablePorts(bool includeResilient) const {
  PortNumberList free;
  for (int i = 1; i <= numberOfPorts(); ++i)
    if (available(port(i), includeResilient)) free.push_back(i);
  return free;
}

PortNumberList PhysicalDevice::availablePorts(int portNumber, bool includeResilient) const {
  KOVRA_CHECK(portNumber >= 1 && portNumber <= 4, "false");
  PortNumberList free;
  const int partner = correspondingPort(portNumber);
  if (available(port(partner), includeResilient)) free.push_back(partner);
  return free;
}

PortNumberList PhysicalDevice::availablePortsFor(PhysicalDevice* other, int otherPort,
                                                 bool includeResilient) const {
  PortNumberList free = availablePorts(includeResilient);
  if (other == this) {
    auto it = std::find(free.begin(), free.end(), otherPort);
    if (it != free.end()) free.erase(it);
  }
  return free;
}

Connection* PhysicalDevice::makeConnection(int thisPortNum, PhysicalDevice* otherDevice,
                                           int otherPortNum) {
  KOVRA_CHECK(!this->portIsConnected(thisPortNum), "!this->portIsConnected( thisPortNum)");
  KOVRA_CHECK(!otherDevice->portIsConnected(otherPortNum),
              "!otherDevice->portIsConnected( otherPortNum)");
  auto* connection = new Connection(std::string(), nullptr);
  Port* mine = port(thisPortNum);
  Port* theirs = otherDevice->port(otherPortNum);
  connection->addPort(mine);
  connection->addPort(theirs);
  Network* net = network();
  if (net && net->isPlanned()) {
    bool added = false;
    try {
      added = net->addConnection(connection);
    } catch (const IException&) {
      added = false;
    }
    if (!added) {
      connection->removePort(mine);
      connection->removePort(theirs);
      delete connection;
      throw IInvalidParameter("Unable to add connection to net");
    }
    // As every cable of a planned network: nothing is new in a plan.
    connection->clearChanges();
  }
  mine->iConnection = connection;
  theirs->iConnection = connection;
  return connection;
}

bool PhysicalDevice::portIsConnected(int p) const {
  KOVRA_CHECK(!(p == 0 || p > numberOfPorts()), "!(p == 0 || p > iPorts.numberOfElements())");
  return port(p)->iConnection != nullptr;
}

bool PhysicalDevice::portIsConnectable(int toPortNum, Port& other) const {
  KOVRA_CHECK(!(toPortNum == 0 || toPortNum > numberOfPorts()),
              "!(toPortNum == 0 || toPortNum > iPorts.numberOfElements())");
  if (port(toPortNum)->iConnection != nullptr) return false;
  return !other.iPhysicalDevice->portIsConnected(other.iIdentifier);
}

Port* PhysicalDevice::port(int n) const {
  KOVRA_CHECK(!(n <= 0 || n > static_cast<int>(iPorts.size())),
              "!(n == 0 || n > iPorts.numberOfElements())");
  return iPorts[n - 1];
}

PhysicalDevice* PhysicalDevice::deviceConnectedToPort(int p) const {
  KOVRA_CHECK(!(p == 0 || p > numberOfPorts()), "!(p == 0 || p > iPorts.numberOfElements())");
  Connection* c = port(p)->iConnection;
  return c ? c->otherDevice(this) : nullptr;
}

PortRefColl PhysicalDevice::portsInBus(Bus* bus) const {
  PortRefColl result;
  for (std::size_t i = 0; i + 1 < iPorts.size(); i += 2) {
    Port* first = iPorts[i];
    Port* second = iPorts[i + 1];
    const bool onBus = (first->iConnection && first->iConnection->iBus == bus) ||
                       (second->iConnection && second->iConnection->iBus == bus);
    if (onBus) {
      result.push_back(first);
      result.push_back(second);
    }
  }
  return result;
}

Connection* PhysicalDevice::getConnection(int portNumber) const {
  KOVRA_CHECK(!(portNumber > numberOfPorts() || portNumber <= 0),
              "!(portNumber > iPorts.numberOfElements() || portNumber == 0)");
  return port(portNumber)->iConnection;
}

Connection* PhysicalDevice::getMissingPortConnection(int position) const {
  KOVRA_CHECK(!(position > static_cast<int>(iMissingPorts.size()) || position <= 0),
              "!(portNumber > iMissingPorts.numberOfElements() || portNumber == 0)");
  return iMissingPorts[position - 1]->iConnection;
}

namespace {

ConnectionRefColl otherConnections(const PhysicalDevice& device, const Connection* except,
                                   bool unmarkedOnly) {
  ConnectionRefColl result;
  auto take = [&](Connection* c) {
    if (c && c != except && (!unmarkedOnly || !c->isMarked())) result.push_back(c);
  };
  for (int i = 1; i <= device.numberOfPorts(); ++i) {
    Connection* c = nullptr;
    try {
      c = device.getConnection(i);
    } catch (const IException&) {
      ITrace::write("PHYSDISK::getAllOtherConnections threw - fix this.");
      continue;
    }
    take(c);
  }
  for (Port* missing : device.missingPorts()) take(missing->iConnection);
  return result;
}

}  // namespace

ConnectionRefColl PhysicalDevice::getAllOtherConnections(Connection* except) const {
  return otherConnections(*this, except, false);
}

ConnectionRefColl PhysicalDevice::getAllOtherUnmarkedConnections(Connection* except) const {
  return otherConnections(*this, except, true);
}

bool PhysicalDevice::findMatchingConnection(Connection& connection, Connection*& match) {
  for (Port* p : iPorts) {
    if (p->iConnection && p->iConnection->sameEnds(connection)) {
      match = p->iConnection;
      return true;
    }
  }
  match = nullptr;
  return false;
}

void PhysicalDevice::setAsideLastPorts(std::size_t count) {
  count = std::min(count, iPorts.size());
  iMissingPorts.insert(iMissingPorts.end(), iPorts.end() - static_cast<std::ptrdiff_t>(count),
                       iPorts.end());
  iPorts.resize(iPorts.size() - count);
}

bool PhysicalDevice::removeMissingPort(Port* port) {
  if (port == nullptr) return false;
  auto it = std::find(iMissingPorts.begin(), iMissingPorts.end(), port);
  if (it == iMissingPorts.end()) return false;
  iMissingPorts.erase(it);
  delete port;
  return true;
}

void PhysicalDevice::addMissingPort(int portNumber) {
  Port* old = port(portNumber);
  auto* fresh = new Port(this, std::string(), portNumber);
  fresh->iValidPortNumber = old->iValidPortNumber;
  fresh->iDrawerSpecified = old->iDrawerSpecified;
  iMissingPorts.push_back(old);
  iPorts[portNumber - 1] = fresh;
}

void PhysicalDevice::restoreMissingPort(const Port& wanted) {
  auto it = std::find_if(iMissingPorts.begin(), iMissingPorts.end(),
                         [&wanted](const Port* p) { return *p == wanted; });
  if (it == iMissingPorts.end()) return;
  Port* missing = *it;
  const int n = missing->iIdentifier;
  if (n < 1 || n > static_cast<int>(iPorts.size())) return;
  Port* current = iPorts[n - 1];
  // Another cable took the number meanwhile: the returning cable still ends in this port, so it
  // stays set aside (and owned) here until the cable or the device goes.
  if (current->iConnection != nullptr) return;
  iMissingPorts.erase(it);
  iPorts[n - 1] = missing;
  delete current;
}

bool PhysicalDevice::leadsIntoBus(const Connection& connection, const Bus& bus) const {
  PhysicalDevice* far = connection.otherDevice(this);
  return far && bus.devices().containsKey(far->resourceId());
}

Connection* PhysicalDevice::getConnectionInBus(Bus& bus, bool even, const ConnectionRefColl&) {
  for (int i = 1; i <= numberOfPorts(); ++i) {
    if (even && (i == 1 || i == 3)) continue;
    if (!even && (i == 2 || i == 4)) continue;
    if (!portIsConnected(i)) continue;
    Connection* c = getConnection(i);
    if (leadsIntoBus(*c, bus)) return c;
  }
  return nullptr;
}

int PhysicalDevice::correspondingPort(int portNumber) const {
  if (const int partner = pairedPort(portNumber)) return partner;
  KOVRA_CHECK(portNumber == 1, "portNumber == 1");
  return 0;
}

bool PhysicalDevice::hasDrawerSpecifiedPorts() const {
  return std::any_of(iPorts.begin(), iPorts.end(),
                     [](const Port* p) { return p->iDrawerSpecified != 0; });
}

PhysicalDevice& PhysicalDevice::setDrawerSpecified(int value) {
  for (Port* p : iPorts) p->iDrawerSpecified = value;
  return *this;
}

bool PhysicalDevice::hasValidPortNumbers() const {
  return std::any_of(iPorts.begin(), iPorts.end(),
                     [](const Port* p) { return p->iValidPortNumber != 0; });
}

Drawer* PhysicalDevice::drawer() const { return iSlot ? iSlot->iDrawer : nullptr; }

void PhysicalDevice::swapPorts() {
  if (iPorts.size() < 2) return;
  Port* first = iPorts[0];
  Port* second = iPorts[1];
  iPorts[0] = second;
  iPorts[1] = first;
  second->iIdentifier = 1;
  first->iIdentifier = 2;
}

void PhysicalDevice::BreakConnection(PhysicalDevice& device, int portNumber,
                                     PhysicalDevice& newDevice, int newPortNumber) {
  Port* from = device.port(portNumber);
  Connection* connection = from->iConnection;
  if (connection == nullptr) return;
  Port* to = newDevice.port(newPortNumber);
  // Checked before anything is detached, so a refusal leaves the cable where it was.
  if (to->iConnection != nullptr) {
    ITrace::write(" BreakConnection - device to be connected is not free on the specified port ");
    throw IAccessError(" BreakConnection - other device connected ");
  }
  connection->removePort(from);
  to->iConnection = connection;
  connection->addPort(to);
}

Port* PhysicalDevice::portConnectedTo(const PhysicalDevice& other) const {
  for (Port* p : iPorts)
    if (p->iConnection && p->iConnection->connectsDevice(&other)) return p;
  return nullptr;
}

Port* PhysicalDevice::missingPortConnectedTo(const PhysicalDevice& other) const {
  for (Port* p : iMissingPorts)
    if (p->iConnection && p->iConnection->connectsDevice(&other)) return p;
  return nullptr;
}

}  // namespace kovra
