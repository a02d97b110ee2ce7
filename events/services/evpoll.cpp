// One poll pass: the change counters of every watched adapter and of the resource that follows
// it, compared with the values of the pass before, and a change report for each that moved.
#include <memory>
#include <set>

#include "agent/llaccess.h"
#include "agent/llstatus.h"
#include "core/eventlog.h"
#include "core/resattrs.h"
#include "events/services/evntsvcs.h"
#include "model/disk/logdisk.h"
#include "model/host/controller.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "mset/netimage.h"
#include "mset/progress.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kRdeName = 5;
// A warning: the user learns that part of the network is not watched.
constexpr std::uint8_t kNotWatchedEvent = 11;

std::uint32_t counterOf(const ResourceAttrs& record, const char* name) {
  const Attribute* value = record.attributes().find(name);
  if (value == nullptr) throw IAccessError(std::string("Event counter missing: ") + name);
  return toUInt32(value->valueString());
}

// One counter of the six, in the order they are compared and reported.
struct CounterSlot {
  const char* newPrefix;
  const char* oldPrefix;
  std::uint8_t kind;
  bool resourceA;
  std::uint32_t EventCounters::*field;
};

const CounterSlot kSlots[] = {
    {"Top A new  ", "Top A old  ", PK_TopologyEvent, true, &EventCounters::topologyVersion},
    {"Ld A new  ", "Ld A old  ", PK_LogicalDiskEvent, true, &EventCounters::logVersion},
    {"Err A new  ", "Err A old  ", PK_ErrorLogEvent, true, &EventCounters::errorVersion},
    {"Top B new  ", "Top B old  ", PK_TopologyEvent, false, &EventCounters::topologyVersion},
    {"Ld B new  ", "Ld B old  ", PK_LogicalDiskEvent, false, &EventCounters::logVersion},
    {"Err B new  ", "Err B old  ", PK_ErrorLogEvent, false, &EventCounters::errorVersion},
};

std::uint32_t kindWord(std::uint8_t kind) {
  return kind == PK_TopologyEvent ? 12184 : kind == PK_LogicalDiskEvent ? 12185 : 12186;
}

// What a report puts out of sync: the devices on the adapter's loops (the adapter itself when it
// has none), or its logical disks.
void markOutOfSync(Controller& adapter, std::uint8_t kind) {
  if (kind == PK_LogicalDiskEvent) {
    for (LogicalDisk* disk : adapter.logicalDisks()) disk->setSync(false);
    return;
  }
  std::set<Bus*> buses;
  if (auto* real = dynamic_cast<IntController*>(&adapter))
    for (Bus* bus : real->buses())
      if (bus != nullptr) buses.insert(bus);
  if (buses.empty()) {
    adapter.setSync(false);
    return;
  }
  for (Bus* bus : buses) bus->setDevicesSync(false);
}

// The counters of the resource from the answer; false when the answer lacks them.
bool countersIn(const AttrResultColl& answer, const ResourceId& resource, EventCounters& counters) {
  try {
    counters = eventCountersOf(answer.elementWithKey(resource));
    return true;
  } catch (const IException&) {
    return false;
  }
}

}  // namespace

EventCounters eventCountersOf(const ResourceAttrs& record) {
  return EventCounters{counterOf(record, "RDE_TopVersion"), counterOf(record, "RDE_LogVersion"),
                       counterOf(record, "RDE_ErrVersion")};
}

void EventServices::pollAgents() {
  if (dispatch()) waitForPollThread();
}

void EventServices::pollHost(NetworkImages& set, Host& host,
                             const std::vector<Controller*>& adapters) {
  if (adapters.empty()) return askHost(host);
  try {
    for (Controller* adapter : adapters) {
      if (iStopPass) return;
      if (pollOneAdapter(set, *adapter, host)) continue;
      // Lost (or lost already): its other adapters are asked at the next interval, so that a
      // host that does not answer costs one call's time-out a round.
      if (host.isMissing()) {
        host.countFailedPoll();
        return;
      }
    }
  } catch (const IException& e) {
    ITrace::write("EventServices::pollAgents - pass ended: " + e.text());
  }
}

void EventServices::askHost(Host& host) {
  if (iStopPass) return;
  try {
    host.askAgent();
  } catch (const IException&) {
    if (host.isMissing()) host.countFailedPoll();
  }
}

bool EventServices::pollOneAdapter(NetworkImages& set, Controller& adapter, Host& host) {
  // Preparing the request: a failure here ends the host's round (the caller catches it).
  const ResourceId a = adapter.resourceId();
  const ResourceId b = a.successor();
  const ResourceRefColl request{&a, &b};

  std::unique_ptr<AttrResultColl> answer;
  try {
    answer = host.agentAccess().getEventCounters(request, !set.discoverRunning());
  } catch (const IException& e) {
    // The agent knows no such adapter (it left its host): no counters to watch, as below.
    if (e.errorId() == static_cast<std::uint32_t>(kStatusNoSuchDevice)) {
      notWatched(adapter, host, true);
      return true;
    }
    // The agent did not answer: the next pass finds what changed.
    return false;
  }
  if (!answer) return true;
  EventCounters newA;
  EventCounters newB;
  // The agent answered, but without the counters of one of the two resources: the adapter
  // cannot be watched until it gives them, and the user is told so once.
  if (!countersIn(*answer, a, newA)) {
    notWatched(adapter, host, true);
    return true;
  }
  if (!countersIn(*answer, b, newB)) {
    notWatched(adapter, host, false);
    return true;
  }
  watchedAgain(adapter);
  if (!adapter.eventCountersRead()) {
    adapter.setEventCounters(newA);
    adapter.setCompanionEventCounters(newB);
    adapter.setEventCountersRead(true);
    return true;
  }
  const EventCounters oldA = adapter.eventCounters();
  const EventCounters oldB = adapter.companionEventCounters();
  try {
    for (const CounterSlot& slot : kSlots) {
      const std::uint32_t now = (slot.resourceA ? newA : newB).*slot.field;
      const std::uint32_t before = (slot.resourceA ? oldA : oldB).*slot.field;
      if (now == before) continue;
      ITrace::write(slot.newPrefix + std::to_string(now));
      ITrace::write(slot.oldPrefix + std::to_string(before));
      report(set, adapter, slot.kind, slot.resourceA);
    }
  } catch (const IException& e) {
    // Nothing stored: the same changes are reported again at the next pass.
    ITrace::write("EventServices::pollAgents - report failed: " + e.text());
    return true;
  }
  if (!(newA == oldA)) adapter.setEventCounters(newA);
  if (!(newB == oldB)) adapter.setCompanionEventCounters(newB);
  return true;
}

void EventServices::notWatched(Controller& adapter, Host& host, bool resourceA) {
  const std::string id = adapter.resourceId().asString();
  {
    std::lock_guard<std::mutex> guard(iNotWatchedLock);
    if (!iNotWatched.insert(id).second) return;
  }
  std::string name;
  try {
    name = host.getAttribute(kRdeName) + ":" + adapter.nameForHost(&host);
  } catch (const IException&) {
    name = id;
  }
  const ResourceId asked = resourceA ? adapter.resourceId() : adapter.resourceId().successor();
  const std::string text = resourceText(12187) + " " + name + " " + resourceText(12180) + " " +
                           resourceText(12188) + " " + resourceText(resourceA ? 12182 : 12183) +
                           " (" + asked.asString() + ")";
  eventLog::instance().add(LoggedEvent(kNotWatchedEvent, text, id, &adapter));
}

void EventServices::watchedAgain(Controller& adapter) {
  std::lock_guard<std::mutex> guard(iNotWatchedLock);
  if (!iNotWatched.empty()) iNotWatched.erase(adapter.resourceId().asString());
}

void EventServices::report(NetworkImages& set, Controller& adapter, std::uint8_t kind,
                           bool resourceA) {
  const std::string tail = resourceText(12180) + " " + resourceText(kindWord(kind)) + " " +
                           resourceText(12181) + " " + resourceText(resourceA ? 12182 : 12183);
  Progress progress(kind);
  try {
    Host* host = adapter.discoverHost();
    progress.iText = resourceText(12101) + " " + host->getAttribute(kRdeName) + ":" +
                     adapter.nameForHost(host) + " " + tail;
  } catch (const IException&) {
    progress.iText = resourceText(12564) + " " + tail;
  }
  progress.iDeviceText = adapter.resourceId().asString();
  if (!set.discoverRunning()) markOutOfSync(adapter, kind);
  set.progress(&progress);
}

}  // namespace kovra
