// Network: its name, recorded identities, fresh unique ids and rules looked up again.
#include <algorithm>
#include <set>
#include <tuple>

#include "core/eventlog.h"
#include "model/check.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/blank.h"
#include "model/drawer/empty.h"
#include "model/host/intcont.h"
#include "model/keyed.h"
#include "model/mgmtset.h"
#include "model/network/bus.h"
#include "model/network/netid.h"
#include "model/network/network.h"
#include "model/rescount.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"

namespace kovra {

Network& Network::setName(const std::string& name) {
  KOVRA_CHECK(iNetImage->networkNamedIgnoringCase(name, *this) == nullptr,
              "strcmpi(network->name(), name)");
  iName = name;
  try {
    iNetImage->refreshNetworkCollection(*this);
  } catch (const IException&) {
    eventLog::instance().add(LoggedEvent(12, resourceText(12098), std::string()));
  }
  return *this;
}

std::vector<ResourceId> adapterKeys(const Network& net) {
  std::vector<ResourceId> keys;
  for (Controller* c : net.controllers()) keys.push_back(c->resourceId());
  for (Controller* c : net.missingControllers()) keys.push_back(c->resourceId());
  return keys;
}

namespace {

std::set<ResourceKey, bool (*)(const ResourceKey&, const ResourceKey&)> keySet(
    const std::vector<ResourceId>& ids) {
  auto less = [](const ResourceKey& a, const ResourceKey& b) {
    return std::tie(a.techCode, a.majorType, a.rid) < std::tie(b.techCode, b.majorType, b.rid);
  };
  std::set<ResourceKey, bool (*)(const ResourceKey&, const ResourceKey&)> keys(less);
  for (const ResourceId& id : ids) keys.insert(resourceKey(id));
  return keys;
}

// Whether `outer` holds every key of a non-empty `inner`.
bool holdsAll(const std::vector<ResourceId>& outer, const std::vector<ResourceId>& inner) {
  if (inner.empty()) return false;
  const auto keys = keySet(outer);
  return std::all_of(inner.begin(), inner.end(),
                     [&keys](const ResourceId& id) { return keys.count(resourceKey(id)) != 0; });
}

}  // namespace

NetworkID::NetworkID(Network& net)
    : iName(net.name()),
      iDescription(net.description()),
      iAdapterKeys(adapterKeys(net)),
      iNetwork(&net),
      iStateText(net.state().detailText()) {}

bool NetworkID::sameAdapters(const Network& net) const {
  return kovra::adapterKeySet(net) == adapterKeySet();
}

bool NetworkID::adaptersContain(const Network& net) const {
  return holdsAll(iAdapterKeys, adapterKeys(net));
}

bool NetworkID::adaptersWithin(const Network& net) const {
  return holdsAll(adapterKeys(net), iAdapterKeys);
}

bool Network::isUnrecorded(const std::vector<NetworkID>& recorded) const {
  for (const NetworkID& id : recorded)
    if (id.iName == iName) return false;
  for (const NetworkID& id : recorded)
    if (id.sameAdapters(*this) || id.adaptersContain(*this) || id.adaptersWithin(*this))
      return false;
  return true;
}

namespace {

template <class T>
void rekey(KeyedColl<T>& coll, const char* text) {
  const std::vector<T*> members = coll.elements();
  coll.clear();
  for (T* member : members) KOVRA_CHECK(coll.add(member), text);
}

}  // namespace

void Network::setUniqueId() {
  ResourceCounters& counters = iNetImage->counters();
  ResourceId id;
  for (PhysicalDisk* d : iPhysicalDisks) {
    d->setUniqueId(counters.nextDiskName());
    counters.nextDiskId(id);
    d->setResourceId(id);
  }
  for (LogicalDisk* d : iLogicalDisks) {
    d->setUniqueId(counters.nextLogicalDiskName());
    counters.nextLogicalDiskId(id);
    d->setResourceId(id);
  }
  for (Controller* d : iControllers) {
    d->setUniqueId(counters.nextAdapterName());
    counters.nextAdapterId(id);
    d->setResourceId(id);
  }
  for (UnknownDevice* d : iUnknowns) {
    d->setUniqueId(counters.nextUnknownName());
    counters.nextUnknownId(id);
    d->setResourceId(id);
  }
  for (EmptyDevice* d : iEmpties) {
    counters.nextEmptyId(id);
    d->setResourceId(id);
  }
  for (Blank* d : iBlanks) {
    counters.nextBlankId(id);
    d->setResourceId(id);
  }
  rekey(iPhysicalDisks, "iPhysicalDisks.add(physDisk)");
  rekey(iLogicalDisks, "iLogicalDisks.add(logDisk)");
  rekey(iUnknowns, "iUnknowns.add(unknownDev)");
  rekey(iControllers, "iControllers.add(control)");
  rekey(iEmpties, "iEmpties.add(empty)");
  rekey(iBlanks, "iBlanks.add(blank)");
}

Network& Network::reidentifyRules(bool identify) {
  for (PhysicalDisk* d : iPhysicalDisks) d->whatRuleAmI(identify);
  for (Controller* c : iControllers) c->whatRuleAmI(identify);
  for (LogicalDisk* d : iLogicalDisks) d->whatRuleAmI(identify);
  for (Bus* b : iBuses) b->whatRuleAmI(identify);
  whatRuleAmI();
  return *this;
}

namespace {

bool keyLess(const ResourceKey& a, const ResourceKey& b) {
  return std::tie(a.techCode, a.majorType, a.rid) < std::tie(b.techCode, b.majorType, b.rid);
}

AdapterKeySet orderedKeys(AdapterKeySet keys) {
  std::sort(keys.begin(), keys.end(), keyLess);
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

}  // namespace

AdapterKeySet adapterKeySet(const Network& net) {
  AdapterKeySet keys;
  keys.reserve(net.controllers().size());
  for (Controller* c : net.controllers()) keys.push_back(resourceKey(c->resourceId()));
  for (Controller* c : net.missingControllers()) keys.push_back(resourceKey(c->resourceId()));
  return orderedKeys(std::move(keys));
}

AdapterKeySet NetworkID::adapterKeySet() const {
  AdapterKeySet keys;
  keys.reserve(iAdapterKeys.size());
  for (const ResourceId& id : iAdapterKeys) keys.push_back(resourceKey(id));
  return orderedKeys(std::move(keys));
}

bool RecordsByAdapters::Less::operator()(const AdapterKeySet& a, const AdapterKeySet& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), keyLess);
}

RecordsByAdapters::RecordsByAdapters(const NetworkIDCollection& records) {
  for (const NetworkID& record : records) iRecords.emplace(record.adapterKeySet(), &record);
}

const NetworkID* RecordsByAdapters::find(const AdapterKeySet& keys) const {
  const auto found = iRecords.find(keys);
  return found == iRecords.end() ? nullptr : found->second;
}

}  // namespace kovra
