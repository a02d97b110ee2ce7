// Comparison of physical disks and unknown devices with discovery results, and a physical
// disk's refresh from the agents.
#include <algorithm>

#include "core/eventlog.h"
#include "model/disk/alias.h"
#include "model/attrlog.h"
#include "model/network/connect.h"
#include "model/discres.h"
#include "model/disk/diskcomp.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/disk/logdisk.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "model/disk/unknown.h"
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
  // A logical disk of a host not asked is not listed by any twin, and stays as it was.
  std::erase_if(unmatched, [](const LogicalDisk* mine) { return mine->discoverHostUnasked(); });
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

  // The slot is compared whatever the records and membership found.
  const bool slotUnchanged = compareSlot(twin);
  return recordsUnchanged && membershipUnchanged && slotUnchanged;
}

namespace {

// "<drawer>:<slot text> <number>", how the slot events name a slot.
std::string slotText(const std::string& drawer, int number) {
  return drawer + ":" + resourceText(12149) + " " + std::to_string(number);
}

// The drawer with that drawer's key among the objects of the first pending discovery results.
Drawer* pendingDrawer(ManagementSet& set, const Drawer& drawer) {
  DiscoverResults* pending = set.firstPendingResults();
  if (pending == nullptr) return nullptr;
  return dynamic_cast<Drawer*>(pending->iDL.find(drawer.resourceId()));
}

}  // namespace

bool PhysicalDisk::compareSlot(PhysicalDisk& twin) {
  Slot* mine = iSlot;
  Slot* theirs = twin.slot();
  const bool differs = (mine == nullptr) != (theirs == nullptr) ||
                       (mine && theirs &&
                        (!(mine->iDrawer->resourceId() == theirs->iDrawer->resourceId()) ||
                         mine->iNumber != theirs->iNumber));
  if (differs) {
    for (const PortSequence* ports : {&iPorts, &iMissingPorts})
      for (Port* port : *ports)
        if (port->iConnection) port->iConnection->updateType();
  }
  std::string oldDrawer, newDrawer;
  int oldNumber = 0, newNumber = 0;
  bool moved = false;
  auto moveTo = [&](Slot* target) {
    if (target == nullptr) return;  // the set holds no such slot: the disk stays where it is
    target->replaceDevice(this, false);
    moved = true;
  };
  if (mine && theirs) {
    if (!differs) return true;
    oldDrawer = mine->iDrawer->displayName();
    oldNumber = mine->iNumber;
    if (mine->iDrawer->resourceId() == theirs->iDrawer->resourceId()) {
      moveTo(mine->iDrawer->slot(theirs->iNumber));
      newDrawer = oldDrawer;
    } else if (theirs->iDrawer->isNew()) {
      moveTo(theirs);
      newDrawer = theirs->iDrawer->displayName();
    } else {
      auto* own = static_cast<Drawer*>(iNetImage->find(theirs->iDrawer));
      moveTo(own ? own->slot(theirs->iNumber) : nullptr);
      newDrawer = theirs->iDrawer->displayName();
    }
    if (moved) newNumber = iSlot ? iSlot->iNumber : 0;
  } else if (theirs) {
    auto* own = static_cast<Drawer*>(iNetImage->find(theirs->iDrawer));
    moveTo((own ? own : theirs->iDrawer)->slot(theirs->iNumber));
    if (moved && iSlot) {
      newDrawer = iSlot->iDrawer->displayName();
      newNumber = iSlot->iNumber;
    }
  } else if (mine) {
    // The discovered disk sits in no slot: what the enclosure itself reports decides.
    Drawer* reported = pendingDrawer(*iNetImage, *mine->iDrawer);
    Slot* there = reported ? reported->slot(mine->iNumber) : nullptr;
    const bool stays =
        !(there && there->iPhysicalDevice) &&
        (mine->manuallySpecified() || iState.iRealState == 1) &&
        (mine->contents() == Slot::contentsReported || mine->contents() == Slot::contentsDevice);
    if (stays) return true;
    oldDrawer = mine->iDrawer->displayName();
    oldNumber = mine->iNumber;
    if (mine->iDrawer->isMissing()) return true;
    mine->replaceDevice(nullptr, false);
    moved = true;
  }
  if (!moved) return true;
  const std::string prefix = eventPrefix(*this) + resourceText(12126) + " ";
  std::string text;
  if (oldNumber && newNumber)
    text = prefix + resourceText(12138) + " " + slotText(oldDrawer, oldNumber) + " " +
           resourceText(12133) + " " + slotText(newDrawer, newNumber) + " .";
  else if (oldNumber)
    text = prefix + resourceText(12138) + " " + slotText(oldDrawer, oldNumber) + " .";
  else
    text = prefix + resourceText(12133) + " " + slotText(newDrawer, newNumber) + " .";
  logMembership(*this, text);
  return false;
}

bool PhysicalDisk::compareConnections(Device& twin, ConnectionRefColl& made, DiscoverResults&) {
  return placeDiscoveredCables(*this, static_cast<PhysicalDevice&>(twin), made);
}

ConnectionRefColl PhysicalDisk::compare(Device& twin, DiscoverResults& results) {
  const bool attributesUnchanged = compareAttributes(twin);
  const bool associationsUnchanged = compareAssociations(twin);
  if (!attributesUnchanged || !associationsUnchanged)
    updateState(CE_AttributeChanged, iState.iRealState);
  return connectionsComparedWith(twin, results);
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
  return connectionsComparedWith(twin, results);
}

// An unknown device is named as one (an empty enclosure slot is another thing), the way a disk's
// entry starts with its name.
void UnknownDevice::setMissing() {
  if (Network* net = network()) net->moveToMissing(this);
  letConnectionsGoMissing(*this);
  recordPresence(*this, true, resourceText(12123) + ". ");
}

void UnknownDevice::setFound() {
  if (Network* net = network()) net->moveFromMissing(this);
  recordPresence(*this, false, resourceText(12123) + ". ");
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
