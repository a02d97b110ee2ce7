// The adapter compared with discovery results, going missing and found again, and refreshed
// from the agents.
#include <algorithm>

#include "agent/llaccess.h"
#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "core/resattrs.h"
#include "model/attrlog.h"
#include "model/disk/alias.h"
#include "model/disk/diskcomp.h"
#include "model/disk/logdisk.h"
#include "model/evhook.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

namespace {

void logEvent(IntController& adapter, std::uint8_t type, const std::string& text) {
  eventLog::instance().add(LoggedEvent(type, text, adapter.resourceId().asString(), &adapter));
}

}  // namespace

ConnectionRefColl IntController::compare(Device& twin, DiscoverResults& results) {
  if (!refreshRealState(twin)) updateState(CE_AttributeChanged, iState.iRealState);
  if (!compareAttributes(twin)) updateState(CE_AttributeChanged, iState.iRealState);
  return connectionsComparedWith(twin, results);
}

bool IntController::refreshRealState(Device& twinDevice) {
  auto& twin = static_cast<IntController&>(twinDevice);
  const std::string prefix = displayName() + ". ";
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

bool IntController::compareAttributes(Device& twinDevice) {
  auto& twin = static_cast<IntController&>(twinDevice);
  bool unchanged = true;
  if (iAlias && twin.iAlias && !iAlias->sameHost(*twin.iAlias)) {
    delete iAlias;
    iAlias = new Alias(*twin.iAlias);
    unchanged = false;
  }
  // The discovery host: the adapter takes the twin's place in the event polling too.
  try {
    Host* mine = discoverHost();
    Host* theirs = twin.discoverHost();
    if (mine->resourceId() != theirs->resourceId()) {
      mine->detachController(this);
      setDiscoverHost(theirs);
      if (EventServicesHook* services = theirs->managementSet().eventServices()) {
        services->deregisterCont(twin);
        services->registerCont(*this);
      }
    }
  } catch (const IException&) {
  }
  // The twin's discovery host takes the adapter in the twin's place. A host that holds the
  // adapter already keeps it where it stands in its list: the twin only shares its key.
  if (Host* host = twin.iDiscoverHost) {
    if (host->holdsController(this)) {
      twin.removeHost(*host);
      addHost(host);
    } else {
      host->detachController(&twin);
      host->addController(this);
    }
  }
  // Logical disks: the twin's new ones join, the set's own are linked; those the twin no longer
  // lists stay and are only reported.
  std::vector<LogicalDisk*> remaining = iLogicalDisks.elements();
  std::vector<LogicalDisk*> added;
  for (LogicalDisk* disk : twin.logicalDisks()) {
    auto held = std::find_if(remaining.begin(), remaining.end(), [disk](const LogicalDisk* d) {
      return sameKey(d->resourceId(), disk->resourceId());
    });
    if (held != remaining.end()) {
      remaining.erase(held);
    } else if (disk->isNew()) {
      added.push_back(disk);
    } else if (iDiscoverHost) {
      auto* own = dynamic_cast<LogicalDisk*>(iDiscoverHost->managementSet().find(disk));
      if (own) own->makeConnection(*iDiscoverHost, *this, "dummy");
    }
  }
  const bool missing = std::any_of(remaining.begin(), remaining.end(), [&twin](LogicalDisk* d) {
    return !twin.logicalDisks().containsKey(d->resourceId());
  });
  if (!added.empty() || missing) {
    unchanged = false;
    logEvent(*this, 111,
             displayName() + ". " + resourceText(12122) + resourceText(12136) + " " +
                 resourceText(12126) + ".");
  }
  for (LogicalDisk* disk : added) iLogicalDisks.add(disk);
  return unchanged;
}

bool IntController::compareConnections(Device& twin, ConnectionRefColl& made, DiscoverResults&) {
  return placeDiscoveredCables(*this, static_cast<PhysicalDevice&>(twin), made);
}

void IntController::setMissing() {
  if (Network* net = network()) net->moveToMissing(this);
  letConnectionsGoMissing(*this);
  recordPresence(*this, true, displayName() + ". ");
}

void IntController::setFound() {
  if (Network* net = network()) net->moveFromMissing(this);
  recordPresence(*this, false, displayName() + ". ");
}

void IntController::refresh() {
  const std::string prefix = displayName() + ". ";
  if (isMissing()) {
    logEvent(*this, 11, resourceText(12153) + displayName() + " " + resourceText(12146) + ".");
    throw IAccessError(" Adapter is missing ");
  }
  bool unchanged = true;
  for (Host* host : aliasHosts()) {
    std::unique_ptr<ResourceAttrs> answer;
    try {
      answer = host->agentAccess().getHostSpecific(iResourceId, true);
    } catch (const IAccessError&) {
      logEvent(*this, 11,
               prefix + resourceText(12151) + host->nameOr(host->agentAccess().hostName()));
      continue;
    }
    if (answer)
      unchanged = logAttributeChanges(*this, attrs(*host), answer->attributes(), prefix, host,
                                      gatheredFullAttrs(), true) &&
                  unchanged;
  }
  Host* host = discoverHost();
  std::unique_ptr<Attribute> realState;
  try {
    realState = realStateAttribute();
  } catch (const IException&) {
    // No record for the discovery host: no real state from it.
  }
  try {
    std::unique_ptr<ResourceAttrs> answer =
        host->agentAccess().getBaseAttributes(iResourceId, true);
    AttributeColl fresh = answer ? answer->attributes() : AttributeColl();
    if (realState) fresh.addOrReplace(realState->clone());
    unchanged = logAttributeChanges(*this, iAttributes, fresh, prefix, nullptr, gatheredFullAttrs(),
                                    true) &&
                unchanged;
    if (!iAttributes.containsElementWithKey("RDE_RealState")) iState.clearRealState();
  } catch (const IAccessError&) {
    logEvent(*this, 11,
             prefix + resourceText(12152) + host->nameOr(host->agentAccess().hostName()));
    // The real state alone, as the discovery host's record gives it.
    AttributeColl stored, fresh;
    if (const Attribute* held = iAttributes.find("RDE_RealState")) stored.add(held->clone());
    if (realState) fresh.add(realState->clone());
    unchanged =
        logAttributeChanges(*this, stored, fresh, prefix, nullptr, gatheredFullAttrs(), true) &&
        unchanged;
  }
  identifyRule();
  if (!unchanged) {
    updateState(CE_AttributeChanged, iState.iRealState);
    if (Network* net = network()) {
      const std::string before = net->state().summaryText();
      net->rollUpState();
      if (net->state().summaryText() != before)
        managementSet().notifyObservers(ManagementSet::networkChangedId);
    }
  }
  setGatheredFullAttrs(true);
}

}  // namespace kovra
