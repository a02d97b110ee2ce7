// A logical disk's refresh from the agents and its comparison with discovery results.
#include <algorithm>

#include "core/eventlog.h"
#include "model/disk/diskcomp.h"
#include "model/host/host.h"
#include "model/disk/logdisk.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

void LogicalDisk::refresh() {
  if (isMissing()) {
    eventLog::instance().add(
        LoggedEvent(110, resourceText(12153) + displayName() + " " + resourceText(12146) + ".",
                    iResourceId.asString(), this));
    throw IAccessError(" Logical Disk Missing ");
  }
  refreshFromAgents(
      *this, [this] { return updateRealState(); }, [this] { identifyRule(); });
}

std::unique_ptr<Attribute> LogicalDisk::updateRealState() {
  return realStateOfRecords(*this, iAliases);
}

bool LogicalDisk::compareAttributes(Device& twin) {
  return takeOverTwinValues(*this, twin, [this] { identifyRule(); });
}

bool LogicalDisk::compareAssociations(Device& twinDevice) {
  auto& twin = static_cast<LogicalDisk&>(twinDevice);
  bool unchanged = takeOverRecords(*this, iAliases, twin.aliases());

  // Member disks: those the twin adds join, those it no longer lists leave, on both sides.
  std::vector<PhysicalDisk*> unmatched = iPhysicalDisks.elements();
  std::vector<PhysicalDisk*> added;
  const std::vector<PhysicalDisk*> listed = twin.physicalDisks().elements();
  for (PhysicalDisk* member : listed) {
    auto match = std::find_if(unmatched.begin(), unmatched.end(), [&](const PhysicalDisk* mine) {
      return sameKey(mine->resourceId(), member->resourceId());
    });
    if (match != unmatched.end()) {
      unmatched.erase(match);
    } else if (member->isNew()) {
      // The discovered disk joins the model as it is, a member of this disk instead of the twin.
      member->removeLogicalDisk(&twin);
      twin.removePhysicalDisk(member);
      added.push_back(member);
    } else {
      ManagementSet& set =
          iDiscoverHost ? iDiscoverHost->managementSet() : discoverHost()->managementSet();
      auto* own = static_cast<PhysicalDisk*>(set.find(member));
      if (own == nullptr) continue;  // the set holds no such disk: nothing to join
      try {
        addPhysicalDisk(own);
      } catch (const IException& e) {
        ITrace::write(e.text());
      }
    }
  }
  for (PhysicalDisk* gone : unmatched) {
    iPhysicalDisks.removeKey(gone->resourceId());
    gone->removeLogicalDisk(this);
  }
  if (!unmatched.empty() || !added.empty()) {
    unchanged = false;
    eventLog::instance().add(LoggedEvent(111,
                                         eventPrefix(*this) + resourceText(12120) +
                                             resourceText(12136) + " " + resourceText(12126) + ".",
                                         iResourceId.asString(), this));
  }
  for (PhysicalDisk* member : added) addPhysicalDisk(member);
  return unchanged;
}

ConnectionRefColl LogicalDisk::compare(Device& twin, DiscoverResults& results) {
  if (!compareAttributes(twin)) updateState(CE_AttributeChanged, iState.iRealState);
  if (!compareAssociations(twin)) updateState(CE_AttributeChanged, iState.iRealState);
  return connectionsComparedWith(twin, results);
}

void LogicalDisk::setMissing() {
  if (Network* net = network()) net->moveToMissing(this);
  recordPresence(*this, true, eventPrefix(*this));
}

void LogicalDisk::setFound() {
  if (Network* net = network()) net->moveFromMissing(this);
  recordPresence(*this, false, eventPrefix(*this));
}

}  // namespace kovra
