#include "model/disk/diskcomp.h"

#include <algorithm>

#include "agent/llaccess.h"
#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "core/resattrs.h"
#include "model/disk/alias.h"
#include "model/attrlog.h"
#include "model/network/connect.h"
#include "model/network/device.h"
#include "model/disk/diskalias.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "model/network/port.h"
#include "platform/exception.h"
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

// Whether the port keeps the number it was known by although the discovery does not know it: a
// host that knew it could not be asked, and the others see no cable there, or the same cable
// without its number (its far end, an adapter of that host, then stands as a device of unknown
// kind under the adapter's own identifier).
bool keepsKnownNumber(PhysicalDevice& device, PhysicalDevice& twin, int n) {
  const Port* known = device.port(n);
  const Port* found = twin.port(n);
  if (found->iValidPortNumber != 0 || known->iValidPortNumber == 0 || !known->iConnection)
    return false;
  if (!found->iConnection) return true;
  try {
    const PhysicalDevice* was = device.deviceConnectedToPort(n);
    const PhysicalDevice* is = twin.deviceConnectedToPort(n);
    if (was == nullptr || is == nullptr) return false;
    const ResourceId& wasId = was->resourceId();
    const ResourceId& isId = is->resourceId();
    return wasId == isId || (is->whatClassAmI() == CT_UnknownDevice && isId.Rid == wasId.Rid &&
                             isId.TechCode == wasId.TechCode);
  } catch (const IException&) {
    return false;
  }
}

}  // namespace

bool placeDiscoveredCables(PhysicalDevice& device, PhysicalDevice& twin, ConnectionRefColl& made) {
  for (int n = 1; n <= device.numberOfPorts(); ++n) {
    Port* port = device.port(n);
    if (n <= twin.numberOfPorts() && !keepsKnownNumber(device, twin, n))
      port->iValidPortNumber = twin.port(n)->iValidPortNumber;
    if (port->iConnection) port->iConnection->setMark();
  }
  ManagementSet* set = device.network() ? &device.network()->managementSet() : nullptr;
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
    // No agent reports a blank filler: what joins one is the backplane's way past it, which the
    // blank's slot change already says, not a cable of its own that appeared.
    if (mine.device->whatClassAmI() != CT_Blank && theirs.device->whatClassAmI() != CT_Blank)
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

std::string eventPrefix(const Device& device) { return device.displayName() + ". "; }

std::string hostNameOf(Host& host) {
  try {
    return host.getAttribute(RDE_Name);
  } catch (const IException&) {
    return host.agentAccess().hostName();
  }
}

bool takeOverRecords(Device& device, DiskAliases& records, const std::vector<Alias*>& twins) {
  std::vector<Alias*> unmatched = records.elements();
  // A host recorded missing was not asked: its record stays until it answers again.
  std::erase_if(unmatched,
                [](const Alias* mine) { return mine->iHost && mine->iHost->isMissing(); });
  std::vector<std::unique_ptr<Alias>> added;
  for (const Alias* twin : twins) {
    auto match = std::find_if(unmatched.begin(), unmatched.end(),
                              [&](const Alias* mine) { return twin->sameHost(*mine); });
    if (match != unmatched.end())
      unmatched.erase(match);
    else
      added.push_back(std::make_unique<Alias>(*twin));
  }
  const bool unchanged = added.empty() && unmatched.empty();
  if (!unchanged) {
    eventLog::instance().add(LoggedEvent(
        111, eventPrefix(device) + resourceText(12124) + " " + resourceText(12126) + ".",
        device.resourceId().asString(), &device));
  }
  for (Alias* gone : unmatched) records.erase(gone);
  for (auto& alias : added)
    if (records.add(alias.get())) alias.release();
  return unchanged;
}

bool takeOverTwinValues(Device& disk, Device& twin, const std::function<void()>& identifyRule) {
  // Made at the first event, before anything is stored: nothing before that renames the disk.
  const EventPrefix prefix([&disk] { return eventPrefix(disk); });
  bool unchanged = logAttributeChanges(disk, disk.attributes(), twin.attributes(), prefix, nullptr,
                                       disk.gatheredFullAttrs(), twin.gatheredFullAttrs());
  if (!disk.attributes().containsElementWithKey("RDE_RealState")) {
    DeviceState state = disk.deviceState();
    state.clearRealState();
    disk.setDeviceState(state);
  }
  identifyRule();
  for (Host* host : disk.aliasHosts()) {
    if (host->isMissing()) continue;  // not asked: its values stay as they were
    try {
      unchanged = logAttributeChanges(disk, disk.attrs(*host), twin.attrs(*host), prefix, host,
                                      disk.gatheredFullAttrs(), twin.gatheredFullAttrs()) &&
                  unchanged;
    } catch (const IException&) {
      unchanged = false;
    }
  }
  disk.setGatheredFullAttrs(twin.gatheredFullAttrs());
  return unchanged;
}

std::unique_ptr<Attribute> realStateOfRecords(Device& disk, const DiskAliases& records) {
  const Attribute* latest = nullptr;
  for (const Alias* alias : records.elements()) {
    const Attribute* state = alias->attributes().find("RDE_RealState");
    if (state == nullptr) continue;
    latest = state;
    const std::uint8_t code = realStateCode(*state);
    if (code != 4 && code != 5) {
      if (alias->iHost) disk.setDiscoverHost(alias->iHost);
      return state->clone();
    }
  }
  return latest ? latest->clone() : nullptr;
}

void refreshFromAgents(Device& disk, const std::function<std::unique_ptr<Attribute>()>& realState,
                       const std::function<void()>& identifyRule) {
  const std::string id = disk.resourceId().asString();
  const std::string prefix = eventPrefix(disk);
  auto noAnswer = [&](std::uint32_t text, Host& host) {
    eventLog::instance().add(
        LoggedEvent(11, prefix + resourceText(text) + hostNameOf(host), id, &disk));
  };
  bool unchanged = true;
  for (Host* host : disk.aliasHosts()) {
    std::unique_ptr<ResourceAttrs> answer;
    try {
      answer = host->agentAccess().getHostSpecific(disk.resourceId(), true);
    } catch (const IAccessError&) {
      noAnswer(12151, *host);
      continue;
    }
    const AttributeColl fresh = answer ? answer->attributes() : AttributeColl();
    unchanged = logAttributeChanges(disk, disk.attrs(*host), fresh, prefix, host,
                                    disk.gatheredFullAttrs(), true) &&
                unchanged;
  }
  const std::unique_ptr<Attribute> derived = realState();
  Host& discoveryHost = *disk.discoverHost();
  std::unique_ptr<ResourceAttrs> base;
  try {
    base = discoveryHost.agentAccess().getBaseAttributes(disk.resourceId(), true);
  } catch (const IAccessError&) {
    noAnswer(12152, discoveryHost);
  }
  if (base) {
    AttributeColl fresh = base->attributes();
    // The real state the hosts report is the disk's, whatever the base answer holds.
    if (derived) fresh.addOrReplace(derived->clone());
    unchanged = logAttributeChanges(disk, disk.attributes(), fresh, prefix, nullptr,
                                    disk.gatheredFullAttrs(), true) &&
                unchanged;
    if (!disk.attributes().containsElementWithKey("RDE_RealState")) {
      DeviceState state = disk.deviceState();
      state.clearRealState();
      disk.setDeviceState(state);
    }
  } else {
    // Only the real state can be compared; the scratch sets hold copies, so what vanishes goes
    // from the scratch set alone and the disk keeps its own value.
    AttributeColl stored;
    if (const Attribute* own = disk.attributes().find("RDE_RealState")) stored.add(own->clone());
    AttributeColl fresh;
    if (derived) fresh.add(derived->clone());
    unchanged =
        logAttributeChanges(disk, stored, fresh, prefix, nullptr, disk.gatheredFullAttrs(), true) &&
        unchanged;
  }
  identifyRule();
  if (!unchanged) {
    disk.updateState(CE_AttributeChanged, disk.deviceState().iRealState);
    if (Network* network = disk.network()) {
      const std::string before = network->state().summaryText();
      network->rollUpState();
      if (network->state().summaryText() != before)
        network->managementSet().notifyObservers(
            INotificationEvent(ManagementSet::networkChangedId, disk));
    }
  }
  disk.setGatheredFullAttrs(true);
}

}  // namespace kovra
