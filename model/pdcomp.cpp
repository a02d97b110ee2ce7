// Comparison of physical disks and unknown devices with discovery results, and a physical
// disk's refresh from the agents.
#include <algorithm>

#include "events/eventlog.h"
#include "model/alias.h"
#include "model/attrlog.h"
#include "model/diskcomp.h"
#include "model/host.h"
#include "model/logdisk.h"
#include "model/network.h"
#include "model/physdisk.h"
#include "model/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

void logMembership(Device& device, const std::string& text) {
  eventLog::instance().add(LoggedEvent(111, text, device.resourceId().asString(), &device));
}

}  // namespace

// The hosts' records and the host-independent values.

bool PhysicalDisk::compareAttributes(Device& twin) {
  return takeOverTwinValues(*this, twin, [this] { identifyRule(); });
}

bool PhysicalDisk::compareAssociations(Device& twinDevice) {
  auto& twin = static_cast<PhysicalDisk&>(twinDevice);
  const bool recordsUnchanged = takeOverRecords(*this, iAliases, twin.aliases());

  // Logical disks: those the twin adds join (on both sides); those it no longer lists stay.
  std::vector<LogicalDisk*> unmatched = iLogicalDisks.elements();
  std::vector<LogicalDisk*> added;
  const std::vector<LogicalDisk*> listed = twin.logicalDisks().elements();
  for (LogicalDisk* logical : listed) {
    auto match = std::find_if(unmatched.begin(), unmatched.end(), [&](const LogicalDisk* mine) {
      return sameKey(mine->resourceId(), logical->resourceId());
    });
    if (match != unmatched.end()) {
      unmatched.erase(match);
      continue;
    }
    if (logical->isNew()) {
      // The discovered logical disk joins the model as it is: it gets this disk in place of
      // the discovered one, which goes with the discovery results.
      logical->removePhysicalDisk(&twin);
      twin.removeLogicalDisk(logical);
      added.push_back(logical);
    } else if (iDiscoverHost) {
      // The set's own logical disk; none in the set leaves nothing to join.
      auto* own = static_cast<LogicalDisk*>(iDiscoverHost->managementSet().find(logical));
      if (own) added.push_back(own);
    }
  }
  const bool membershipUnchanged = added.empty() && unmatched.empty();
  if (!membershipUnchanged)
    logMembership(*this, eventPrefix(*this) + resourceText(12122) + resourceText(12136) + " " +
                             resourceText(12126) + ".");
  for (LogicalDisk* logical : added) logical->addPhysicalDisk(this);

  return recordsUnchanged && membershipUnchanged;
}

bool PhysicalDisk::compareConnections(Device& twin, ConnectionRefColl& made, DiscoverResults&) {
  return placeDiscoveredCables(*this, static_cast<PhysicalDevice&>(twin), made);
}

ConnectionRefColl PhysicalDisk::compare(Device& twin, DiscoverResults& results) {
  const bool attributesUnchanged = compareAttributes(twin);
  const bool associationsUnchanged = compareAssociations(twin);
  if (!attributesUnchanged || !associationsUnchanged)
    updateState(CE_AttributeChanged, iState.iRealState);
  ConnectionRefColl made;
  try {
    compareConnections(twin, made, results);
  } catch (const IException&) {
    // What was placed before the failure stays placed and is handed on.
  }
  return made;
}

void PhysicalDisk::setMissing() {
  if (Network* net = network()) net->moveToMissing(this);
  letConnectionsGoMissing(*this);
  recordPresence(*this, true, displayName() + ". ");
}

void PhysicalDisk::setFound() {
  if (Network* net = network()) net->moveFromMissing(this);
  recordPresence(*this, false, displayName() + ". ");
}

// Unknown devices: no attributes or records to compare.

bool UnknownDevice::compareConnections(Device& twin, ConnectionRefColl& made, DiscoverResults&) {
  return placeDiscoveredCables(*this, static_cast<PhysicalDevice&>(twin), made);
}

ConnectionRefColl UnknownDevice::compare(Device& twin, DiscoverResults& results) {
  const bool attributesUnchanged = compareAttributes(twin);
  const bool associationsUnchanged = compareAssociations(twin);
  if (!attributesUnchanged || !associationsUnchanged)
    updateState(CE_AttributeChanged, iState.iRealState);
  ConnectionRefColl made;
  try {
    compareConnections(twin, made, results);
  } catch (const IException&) {
  }
  return made;
}

void UnknownDevice::setMissing() {
  if (Network* net = network()) net->moveToMissing(this);
  letConnectionsGoMissing(*this);
  recordPresence(*this, true, resourceText(12761) + " ");
}

void UnknownDevice::setFound() {
  if (Network* net = network()) net->moveFromMissing(this);
  recordPresence(*this, false, resourceText(12761) + " ");
}

// Refresh from the agents.

void PhysicalDisk::refresh() {
  if (isMissing()) {
    eventLog::instance().add(
        LoggedEvent(11, resourceText(12153) + displayName() + " " + resourceText(12146) + ".",
                    iResourceId.asString(), this));
    throw IAccessError(" Refresh failed. Physical Disk missing ");
  }
  refreshFromAgents(
      *this, [this] { return updateRealState(); }, [this] { identifyRule(); });
}

std::unique_ptr<Attribute> PhysicalDisk::updateRealState() {
  return realStateOfRecords(*this, iAliases);
}

}  // namespace kovra
