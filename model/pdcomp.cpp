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
#include "model/unbuilt.h"
#include "model/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr std::uint8_t kMembershipEvent = 111;

std::string prefixOf(const Device& device) { return device.displayName() + ". "; }

void logMembership(Device& device, const std::string& text) {
  eventLog::instance().add(
      LoggedEvent(kMembershipEvent, text, device.resourceId().asString(), &device));
}

// A copy of each record of the twin whose host has no record in `records` yet; the records of
// `records` whose host the twin no longer has are destroyed. True when neither happened; one
// event otherwise.
bool takeOverRecords(Device& device, DiskAliases& records, const std::vector<Alias*>& twins) {
  std::vector<Alias*> unmatched = records.elements();
  std::vector<Alias*> added;
  for (const Alias* twin : twins) {
    auto match = std::find_if(unmatched.begin(), unmatched.end(),
                              [&](const Alias* mine) { return twin->sameHost(*mine); });
    if (match != unmatched.end())
      unmatched.erase(match);
    else
      added.push_back(new Alias(*twin));
  }
  const bool unchanged = added.empty() && unmatched.empty();
  if (!unchanged)
    logMembership(device, prefixOf(device) + resourceText(12124) + " " + resourceText(12126) + ".");
  for (Alias* gone : unmatched) records.erase(gone);
  for (Alias* alias : added) records.add(alias);
  return unchanged;
}

}  // namespace

// The hosts' records and the host-independent values.

bool PhysicalDisk::compareAttributes(Device& twinDevice) {
  auto& twin = static_cast<PhysicalDisk&>(twinDevice);
  const std::string prefix = prefixOf(*this);
  bool unchanged = logAttributeChanges(*this, iAttributes, twin.attributes(), prefix, nullptr,
                                       gatheredFullAttrs(), twin.gatheredFullAttrs());
  if (!iAttributes.containsElementWithKey("RDE_RealState")) iState.clearRealState();
  identifyRule();
  for (Host* host : aliasHosts()) {
    try {
      unchanged = logAttributeChanges(*this, attrs(*host), twin.attrs(*host), prefix, host,
                                      gatheredFullAttrs(), twin.gatheredFullAttrs()) &&
                  unchanged;
    } catch (const IException&) {
      unchanged = false;
    }
  }
  setGatheredFullAttrs(twin.gatheredFullAttrs());
  return unchanged;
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
    logMembership(*this, prefixOf(*this) + resourceText(12122) + resourceText(12136) + " " +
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

void PhysicalDisk::refresh() { unbuiltOperation("refresh"); }
std::unique_ptr<Attribute> PhysicalDisk::updateRealState() { unbuiltOperation("x"); }
void PhysicalDisk::setIdentify(bool) { unbuiltOperation("x"); }
std::string PhysicalDisk::runDiagnostics() { unbuiltOperation("x"); }
void PhysicalDisk::setLocationString(const std::string&) { unbuiltOperation("x"); }

void LogicalDisk::refresh() { unbuiltOperation("refresh"); }
std::unique_ptr<Attribute> LogicalDisk::updateRealState() { unbuiltOperation("x"); }
bool LogicalDisk::compareAttributes(Device&) { unbuiltOperation("x"); }
bool LogicalDisk::compareAssociations(Device&) { unbuiltOperation("x"); }
void LogicalDisk::setMissing() { unbuiltOperation("x"); }
ConnectionRefColl LogicalDisk::compare(Device&, DiscoverResults&) { unbuiltOperation("x"); }
void LogicalDisk::setFound() { unbuiltOperation("x"); }
void LogicalDisk::setIdentify(bool) { unbuiltOperation("x"); }

}  // namespace kovra
