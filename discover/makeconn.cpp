// Building cables, slots and memberships from primary-connection records, and the degenerate
// cables of a bus met again behind an adapter. Everything here runs under the result set's lock.
#include <memory>

#include "discover/discover.h"
#include "discover/encldisc.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/discres.h"
#include "model/dislog.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/disk/unknown.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr std::uint32_t kAdapter = 3;
constexpr std::uint32_t kLogicalDisk = 6;
constexpr std::uint32_t kPhysicalDisk = 7;
constexpr std::uint32_t kBus = 10;
constexpr std::uint32_t kUnidentified = 11;
constexpr std::uint32_t kEnclosure = 15;
constexpr std::int32_t kNone = 21;
constexpr std::int32_t kEnclosureSlot = 9;

void logFailure() { logDiscoveryError(resourceText(12073)); }

bool isMinorTwoAdapter(const ResourceId& id) {
  return id.MajorType == kAdapter && id.MinorType == 2;
}

PhysicalDevice& physical(NetworkResource* resource) {
  auto* device = dynamic_cast<PhysicalDevice*>(resource);
  if (device == nullptr) assertionFailed("device != NULL", __PRETTY_FUNCTION__, __FILE__, __LINE__);
  return *device;
}

// Whether the device's port already holds a cable to the other device.
bool cabled(const PhysicalDevice& device, int port, const PhysicalDevice& other) {
  return device.portIsConnected(port) && device.deviceConnectedToPort(port) == &other;
}

// Each port of the cable gets the validity of the end it belongs to.
void markPorts(Connection& c, const PhysicalDevice* dev1, bool valid1, bool valid2) {
  for (Port* port : c.iPorts)
    if (port != nullptr) port->iValidPortNumber = (port->iPhysicalDevice == dev1 ? valid1 : valid2);
}

}  // namespace

bool DiscoverController::unknownEnd(NetworkResource* end, int ownPort, NetworkResource* far,
                                    int farPort, NetworkResource* reporter) {
  auto* unknown = dynamic_cast<UnknownDevice*>(end);
  if (unknown == nullptr) return false;
  try {
    if (reporter == nullptr)
      assertionFailed("reporter != NULL", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    iResults->setReportingDevice(unknown, reporter);
    // A loop lists each cable from both its ends: the second report finds it recorded.
    PhysicalDevice& other = physical(far);
    if (unknown->connectionExists(ownPort, &other, farPort)) return true;
    try {
      unknown->makeTempConnection(ownPort, &other, farPort);
    } catch (const IException&) {
    }
  } catch (const IException&) {
    logFailure();
  }
  return true;
}

void DiscoverController::makeCable(const LoopNetConnection& cable, NetworkResource* reporter,
                                   ConnectionRefColl& made) {
  const bool valid1 = cable.iPort1.iKind == 0;
  const bool valid2 = cable.iPort2.iKind == 0;
  int number1 = static_cast<int>(cable.iPort1.iNumber);
  int number2 = static_cast<int>(cable.iPort2.iNumber);
  NetworkResource* end1 = iResults->iDL.find(cable.iResource1);
  NetworkResource* end2 = iResults->iDL.find(cable.iResource2);
  if (end1 == nullptr || end2 == nullptr) return;
  const bool unknown1 = end1->whatClassAmI() == CT_UnknownDevice;
  const bool unknown2 = end2->whatClassAmI() == CT_UnknownDevice;
  if (unknown1) unknownEnd(end1, number1, end2, number2, reporter);
  if (unknown2) unknownEnd(end2, number2, end1, number1, reporter);
  if (unknown1 || unknown2) return;

  auto* dev1 = dynamic_cast<PhysicalDevice*>(end1);
  auto* dev2 = dynamic_cast<PhysicalDevice*>(end2);
  if (dev1 == nullptr || dev2 == nullptr) return;  // only devices with ports take cables
  Connection* connection = nullptr;
  try {
    // A loop's listing gives every cable from both its ends, so half of them are made already:
    // seen here, they cost no failed model check (the checks' order is makeConnection's own).
    if (valid1 && valid2 && (dev1->portIsConnected(number1) || dev2->portIsConnected(number2)))
      return;
    connection = dev1->makeConnection(number1, dev2, number2);
    markPorts(*connection, dev1, valid1, valid2);
  } catch (const IException&) {
    // Typically the same cable reported from its other end, made already.
    if (valid1 && valid2) return;
    if (dev1->availablePorts(false).empty() && dev2->availablePorts(false).empty()) return;
    if (!valid1 && dev1->portIsConnected(number1)) number1 = correspondingPort(number1);
    if (!valid2 && dev2->portIsConnected(number2)) number2 = correspondingPort(number2);
    try {
      if (dev1->whatClassAmI() == CT_PhysicalDisk && dev2->whatClassAmI() == CT_PhysicalDisk &&
          (dev1->deviceConnectedToPort(1) == dev2 || dev1->deviceConnectedToPort(2) == dev2))
        assertionFailed("false", "DiscoverController::makeConnections(PrimaryConnList*)", __FILE__,
                        __LINE__);
      connection = dev1->makeConnection(number1, dev2, number2);
      markPorts(*connection, dev1, valid1, valid2);
    } catch (const IException&) {
      return;
    }
  }
  iResults->iConnections.push_back(connection);
  made.push_back(connection);
}

void DiscoverController::makeConnections(const PrimaryConnList& list) {
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  DiscoverResults& r = *iResults;
  const ResourceId& R = list.queried();
  ConnectionRefColl made;
  try {
    for (const PrimaryConn& entry : list) {
      const ResourceId& C = entry.iResource;
      for (const ConnRecord& record : entry.iRecords) {
        switch (record.iType) {
          case CDT_HostBusSlotNumber:
            if (R.MajorType != kAdapter) break;
            try {
              auto* adapter = dynamic_cast<IntController*>(r.iDL.elementWithKey(R));
              if (adapter == nullptr)
                assertionFailed("adapter != NULL", __PRETTY_FUNCTION__, __FILE__, __LINE__);
              adapter->setSlotNumber(static_cast<int>(record.iValue));
            } catch (const IException&) {
              logFailure();
            }
            break;
          case CDT_LoopNetConn:
            if (R.MajorType == kLogicalDisk || !record.iConnection) break;
            makeCable(*record.iConnection, r.iDL.find(R), made);
            break;
          case kEnclosureSlot:
            if (R.MajorType != kPhysicalDisk || C.MajorType != kEnclosure) break;
            try {
              SmartDrawer* drawer = r.iSmartDrawers.elementWithKey(C);
              PhysicalDevice& disk = physical(r.iDL.elementWithKey(R));
              placeInEnclosureSlot(*drawer, disk, static_cast<int>(record.iValue));
            } catch (const IException&) {
              logDiscoveryError(resourceText(12767));
            }
            break;
          case kNone:
            if (R.MajorType == kAdapter) {
              try {
                auto* adapter = dynamic_cast<IntController*>(r.iDL.elementWithKey(R));
                if (adapter == nullptr)
                  assertionFailed("adapter != NULL", __PRETTY_FUNCTION__, __FILE__, __LINE__);
                if (C.MajorType == kLogicalDisk) {
                  auto* logical = dynamic_cast<LogicalDisk*>(r.iDL.elementWithKey(C));
                  if (logical == nullptr)
                    assertionFailed("logical != NULL", __PRETTY_FUNCTION__, __FILE__, __LINE__);
                  Host* host = adapter->discoverHost();
                  try {
                    logical->makeConnection(*host, *adapter, "dumbo");
                  } catch (const IException&) {
                    ITrace::write("makeConnection to logical disk failed");
                  }
                } else {
                  ITrace::write("CDT_None connected resource should have been a logicalDisk");
                }
              } catch (const IException&) {
                logFailure();
              }
            } else if (R.MajorType == kLogicalDisk) {
              try {
                auto* logical = dynamic_cast<LogicalDisk*>(r.iDL.elementWithKey(R));
                if (logical == nullptr)
                  assertionFailed("logical != NULL", __PRETTY_FUNCTION__, __FILE__, __LINE__);
                if (C.MajorType == kPhysicalDisk) {
                  auto* disk = dynamic_cast<PhysicalDisk*>(r.iDL.elementWithKey(C));
                  if (disk == nullptr)
                    assertionFailed("disk != NULL", __PRETTY_FUNCTION__, __FILE__, __LINE__);
                  logical->addPhysicalDisk(disk);
                } else {
                  ITrace::write("CDT_None without a logicaldisk for the connected resource");
                }
              } catch (const IException&) {
                logFailure();
              }
            }
            break;
          default:
            break;
        }
      }
    }
  } catch (const IException& e) {
    // A port number that has no partner: the rest of this list is left alone, the run goes on.
    ITrace::write("DiscoverController::makeConnections: " + e.text());
    return;
  }
  if (R.MajorType == kBus) busStep(list, made);
}

void DiscoverController::busStep(const PrimaryConnList& list, const ConnectionRefColl& made) {
  try {
    // Only a bus is treated as a bus.
    auto* bus = dynamic_cast<Bus*>(iResults->iDL.elementWithKey(list.queried()));
    if (bus == nullptr) assertionFailed("bus != NULL", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    for (const PrimaryConn& entry : list)
      if (!iResults->iDL.containsKey(entry.iResource)) logFailure();
    bus->addConnections(made);
  } catch (const IException&) {
    logFailure();
  }
}

void DiscoverController::makeDegenerateConnections(const PrimaryConnList& list,
                                                   IntController& adapter) {
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  DiscoverResults& r = *iResults;
  ConnectionRefColl made;
  for (const PrimaryConn& entry : list) {
    for (const ConnRecord& record : entry.iRecords) {
      if (record.iType != CDT_LoopNetConn || !record.iConnection) {
        logEvent(discoveryErrorEvent, resourceText(12074));
        logEvent(discoveryErrorEvent, resourceText(12099));
        ITrace::write(resourceText(12099) + resourceText(12074));
        continue;
      }
      const LoopNetConnection& cable = *record.iConnection;
      auto takes = [](const ResourceId& id) {
        return isMinorTwoAdapter(id) || id.MajorType == kUnidentified;
      };
      if (!takes(cable.iResource1) && !takes(cable.iResource2)) continue;
      const bool valid1 = cable.iPort1.iKind == 0;
      const bool valid2 = cable.iPort2.iKind == 0;
      const int number1 = static_cast<int>(cable.iPort1.iNumber);
      const int number2 = static_cast<int>(cable.iPort2.iNumber);
      NetworkResource* end1 = r.iDL.find(cable.iResource1);
      NetworkResource* end2 = r.iDL.find(cable.iResource2);
      if (end1 == nullptr || end2 == nullptr) continue;
      NetworkResource* reporter = r.iDL.find(list.queried());
      const bool unknown1 = end1->whatClassAmI() == CT_UnknownDevice;
      const bool unknown2 = end2->whatClassAmI() == CT_UnknownDevice;
      if (unknown1) unknownEnd(end1, number1, end2, number2, reporter);
      if (unknown2) unknownEnd(end2, number2, end1, number1, reporter);
      if (unknown1 || unknown2) continue;
      try {
        // Each cable is listed from both its ends: the second report finds it made.
        if (cabled(physical(end1), number1, physical(end2)) ||
            cabled(physical(end2), number2, physical(end1)))
          continue;
        Connection* c = makeDegenerateConnection(physical(end1), number1, valid1, physical(end2),
                                                 number2, valid2, adapter);
        r.iConnections.push_back(c);
        made.push_back(c);
      } catch (const IException&) {
      }
    }
  }
  if (list.queried().MajorType == kBus) busStep(list, made);
}

Connection* DiscoverController::makeDegenerateConnection(PhysicalDevice& device1, int port1,
                                                         bool valid1, PhysicalDevice& device2,
                                                         int port2, bool valid2, IntController&) {
  static const char* const kSignature =
      "DiscoverController::makeDegenerateConnection(PhysicalDevice&,int,IBoolean,PhysicalDevice&,"
      "int,IBoolean,IntController&)";
  auto connect = [&](PhysicalDevice& adapterEnd, int adapterPort, PhysicalDevice& farEnd,
                     int farPort) {
    if (farEnd.portIsConnected(farPort)) {
      const int partner = correspondingPort(farPort);
      if (farEnd.portIsConnected(partner)) assertionFailed("false", kSignature, __FILE__, __LINE__);
      farPort = partner;
    }
    try {
      Connection* c = adapterEnd.makeConnection(adapterPort, &farEnd, farPort);
      markPorts(*c, &device1, valid1, valid2);
      return c;
    } catch (const IException&) {
      logDiscoveryError(resourceText(12075));
      throw;
    }
  };
  bool adapterFound = false;
  if (isMinorTwoAdapter(device1.resourceId())) {
    adapterFound = true;
    if (!device1.portIsConnected(port1)) return connect(device1, port1, device2, port2);
  }
  if (isMinorTwoAdapter(device2.resourceId())) {
    adapterFound = true;
    if (!device2.portIsConnected(port2)) return connect(device2, port2, device1, port1);
  }
  if (!adapterFound) assertionFailed("adapterFound", kSignature, __FILE__, __LINE__);
  assertionFailed("connection != NULL", kSignature, __FILE__, __LINE__);
}

}  // namespace kovra
