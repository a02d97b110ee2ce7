#include "model/diskcomp.h"

#include "events/eventlog.h"
#include "model/connect.h"
#include "model/device.h"
#include "model/intcont.h"
#include "model/network.h"
#include "model/physdev.h"
#include "model/port.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr std::uint8_t kConnectionEvent = 112;

struct End {
  PhysicalDevice* device = nullptr;
  int port = 0;
};

// A free port of the Blank that a cable into a DumbDrawer leads to, when there is one.
End blankPortBehind(Connection* connection) {
  if (connection == nullptr || !connection->endsInDumbDrawer()) return End{};
  ConnectionRefColl group;
  DeviceRefColl devices;
  PortRefColl ports;
  connection->getGroup(group, devices, ports);
  if (devices.size() < 2 || devices[1] == nullptr || devices[1]->whatClassAmI() != CT_Blank)
    return End{};
  auto* blank = static_cast<PhysicalDevice*>(devices[1]);
  const PortNumberList free = blank->availablePorts(false);
  return free.empty() ? End{} : End{blank, free.front()};
}

// Where a cable that discovery saw at `port` of `device` lands on the device's side.
End placeFor(PhysicalDevice* device, int port) {
  if (device->hasValidPortNumbers()) {
    if (!device->portIsConnected(port)) return End{device, port};
    return blankPortBehind(device->getConnection(port));
  }
  const PortNumberList free = device->availablePorts(false);
  if (!free.empty()) return End{device, free.front()};
  for (int n = 1; n <= device->numberOfPorts(); ++n) {
    End blank = blankPortBehind(device->getConnection(n));
    if (blank.device) return blank;
  }
  return End{};
}

void logNewConnection(const End& a, const End& b, Connection* connection) {
  eventLog::instance().add(LoggedEvent(
      kConnectionEvent, IntController::connectionEventText(a.device, a.port, b.device, b.port),
      connection->uniqueId()));
}

}  // namespace

bool placeDiscoveredCables(PhysicalDevice& device, PhysicalDevice& twin, ConnectionRefColl& made) {
  for (int n = 1; n <= device.numberOfPorts(); ++n) {
    Port* port = device.port(n);
    if (n <= twin.numberOfPorts()) port->iValidPortNumber = twin.port(n)->iValidPortNumber;
    if (port->iConnection) port->iConnection->setMark();
  }
  NetworkImages* set = device.network() ? &device.network()->managementSet() : nullptr;
  const PortSequence twinPorts = twin.ports();
  for (Port* discoveredPort : twinPorts) {
    Connection* cable = discoveredPort->iConnection;
    if (cable == nullptr || !cable->isNew()) continue;
    const int myPort = cable->portNumber(&twin);
    PhysicalDevice* far = cable->leftDevice()->resourceId() == device.resourceId()
                              ? cable->rightDevice()
                              : cable->leftDevice();
    const int farPort = cable->portNumber(far);
    Port* farEnd = nullptr;  // the discovered far device's port, let go while the place is chosen
    if (far->isNew()) {
      farEnd = far->port(farPort);
      farEnd->iConnection = nullptr;
    } else {
      far = set ? dynamic_cast<PhysicalDevice*>(set->find(far)) : nullptr;
      if (far == nullptr) {  // nothing of the set to join the cable to
        ITrace::write("compareConnections - the set holds no device for the far end of a " +
                      std::string("discovered cable: ") +
                      cable->leftDevice()->resourceId().asString() + " - " +
                      cable->rightDevice()->resourceId().asString());
        continue;
      }
    }
    const End mine = placeFor(&device, myPort);
    const End theirs = mine.device ? placeFor(far, farPort) : End{};
    if (!mine.device || !theirs.device) {
      // Not placed: the discovered device keeps its end, so the far device's turn may place it.
      if (farEnd) farEnd->iConnection = cable;
      continue;
    }
    cable->clearChanges();
    Connection* connection = mine.device->makeConnection(mine.port, theirs.device, theirs.port);
    made.push_back(connection);
    logNewConnection(mine, theirs, connection);
  }
  return true;
}

void letConnectionsGoMissing(PhysicalDevice& device) {
  // Position by position: a connection going missing puts a fresh port in its place.
  for (int n = 1; n <= device.numberOfPorts(); ++n) {
    Connection* connection = device.port(n)->iConnection;
    if (connection == nullptr) continue;
    connection->setMark();
    if (!connection->isMissing()) connection->setState(kEventMissing);
  }
}

void recordPresence(Device& device, bool missing, const std::string& textStart) {
  const std::string before = device.stateText();
  device.updateState(missing ? CE_Missing : CE_Found, device.deviceState().iRealState);
  const std::string text = textStart + resourceText(12135) + " " + resourceText(12126) + " " +
                           resourceText(12138) + " " + before + " " + resourceText(12133) + " " +
                           device.stateText();
  eventLog::instance().add(
      LoggedEvent(missing ? 110 : 130, text, device.resourceId().asString(), &device));
}

}  // namespace kovra
