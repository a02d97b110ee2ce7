// What a drawer asks of the agents: the refresh of its attributes, the comparison of a smart
// drawer's attributes with its copy from a new discovery, and the location text of a smart drawer.
#include "agent/llaccess.h"
#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "core/resattrs.h"
#include "model/attrlog.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/locstring.h"
#include "model/mgmtset.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

namespace {

const char* const kRealStateName = "RDE_RealState";

}  // namespace

void Drawer::refresh() {
  const std::string rid = iResourceId.asString();
  if (isMissing()) {
    eventLog::instance().add(LoggedEvent(
        11, resourceText(12153) + displayName() + " " + resourceText(12146) + ".", rid, this));
    throw IAccessError(" Refresh failed. Drawer is missing ");
  }
  // A drawer no host reports (a planned one) has nothing to read, and identifying its rule
  // among the enclosures with enclosure services would only lose the type the user chose.
  if (hosts().empty() && iDiscoverHost == nullptr) {
    setGatheredFullAttrs(true);
    return;
  }
  const std::string prefix = displayName() + "." + " ";
  bool unchanged = true;

  for (Host* host : hosts()) {
    std::unique_ptr<ResourceAttrs> reply;
    try {
      reply = host->agentAccess().getHostSpecific(iResourceId, true);
    } catch (const IAccessError&) {
      eventLog::instance().add(LoggedEvent(
          11, prefix + resourceText(12151) + host->nameOr(host->agentAccess().hostName()), rid,
          this));
      continue;
    }
    const AttributeColl fresh(reply->attributes());
    unchanged =
        logAttributeChanges(*this, attrs(*host), fresh, prefix, host, gatheredFullAttrs(), true) &&
        unchanged;
  }

  std::unique_ptr<Attribute> extra = realStateFromAliases();
  if (iDiscoverHost != nullptr) {
    std::unique_ptr<ResourceAttrs> reply;
    try {
      reply = iDiscoverHost->agentAccess().getBaseAttributes(iResourceId, true);
    } catch (const IAccessError&) {
      eventLog::instance().add(
          LoggedEvent(11,
                      prefix + resourceText(12152) +
                          iDiscoverHost->nameOr(iDiscoverHost->agentAccess().hostName()),
                      rid, this));
    }
    if (reply) {
      AttributeColl fresh(reply->attributes());
      if (extra && !fresh.containsElementWithKey(kRealStateName)) fresh.add(extra->clone());
      unchanged = logAttributeChanges(*this, iAttributes, fresh, prefix, nullptr,
                                      gatheredFullAttrs(), true) &&
                  unchanged;
      if (!iAttributes.containsElementWithKey(kRealStateName)) iState.clearRealState();
    } else {
      // Only the real state can be compared: the one the aliases report.
      AttributeColl stored;
      if (const Attribute* own = iAttributes.find(kRealStateName)) stored.add(own->clone());
      AttributeColl fresh;
      if (extra) fresh.add(extra->clone());
      unchanged =
          logAttributeChanges(*this, stored, fresh, prefix, nullptr, gatheredFullAttrs(), true) &&
          unchanged;
    }
  }
  identifyRule();
  extra.reset();
  if (!unchanged) updateState(kEventChanged, iState.iRealState);
  setGatheredFullAttrs(true);
}

bool SmartDrawer::compareAttributes(Drawer& discovered) {
  const std::string prefix = displayName() + "." + " ";
  bool unchanged = logAttributeChanges(*this, iAttributes, discovered.attributes(), prefix, nullptr,
                                       gatheredFullAttrs(), discovered.gatheredFullAttrs());
  if (!iAttributes.containsElementWithKey(kRealStateName)) iState.clearRealState();
  identifyRule();
  for (Host* host : hosts()) {
    try {
      unchanged = logAttributeChanges(*this, attrs(*host), discovered.attrs(*host), prefix, host,
                                      gatheredFullAttrs(), discovered.gatheredFullAttrs()) &&
                  unchanged;
    } catch (const IException&) {
      unchanged = false;  // the copy has no record for the host, for instance
    }
  }
  for (Slot* theirs : discovered.slots()) {
    Slot* mine = slot(theirs->iNumber);
    if (mine == nullptr || mine->iContents == theirs->iContents) continue;
    mine->iContents = theirs->iContents;
    setSlotChanged(true);
    unchanged = false;
  }
  setGatheredFullAttrs(discovered.gatheredFullAttrs());
  return unchanged;
}

bool SmartDrawer::isTopologyAttribute(const std::string& attributeName) const {
  return isTopologyAttributeOf(iResourceId, attributeName);
}

void SmartDrawer::setLocationString(const std::string& text) {
  if (!iNetImages->isLive()) {
    iLocationString = text;
    return;
  }
  sendLocationString(*this, hosts(), text, iLocationString);
}

}  // namespace kovra
