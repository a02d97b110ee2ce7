// The management set's stanza of the management-set file: numbering before a save, the stanza
// and the blocks of the drawers, hosts and networks after it, and loading them back.
#include <algorithm>
#include <ctime>
#include <iostream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/buildinfo.h"
#include "core/checksum.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/check.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/drawer/slot.h"
#include "model/drawer/slotplace.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/netread.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kName = 5;

// The counters in the order of the stanza; the two host counters are written twice.
struct CounterLine {
  const char* label;
  Counter ResourceCounters::*counter;
};

const CounterLine kCounterLines[] = {
    {"iAdapterCount", &ResourceCounters::iAdapterCount},
    {"iDiskCount", &ResourceCounters::iDiskCount},
    {"iHostBusCount", &ResourceCounters::iHostBusCount},
    {"iHostCount", &ResourceCounters::iHostCount},
    {"iUnknownCount", &ResourceCounters::iUnknownCount},
    {"iLogicalDiskCount", &ResourceCounters::iLogicalDiskCount},
    {"iDeviceBusCount", &ResourceCounters::iDeviceBusCount},
    {"iSwitchCount", &ResourceCounters::iSwitchCount},
    {"iControllerCount", &ResourceCounters::iControllerCount},
    {"iHostCount", &ResourceCounters::iHostCount},
    {"iNetworkCount", &ResourceCounters::iNetworkCount},
    {"iDrawerCount", &ResourceCounters::iDrawerCount},
    {"iBlankCount", &ResourceCounters::iBlankCount},
    {"iEmptyCount", &ResourceCounters::iEmptyCount},
    {"iAdapterUidCount", &ResourceCounters::iAdapterUidCount},
    {"iDiskUidCount", &ResourceCounters::iDiskUidCount},
    {"iHostBusUidCount", &ResourceCounters::iHostBusUidCount},
    {"iHostUidCount", &ResourceCounters::iHostUidCount},
    {"iUnknownUidCount", &ResourceCounters::iUnknownUidCount},
    {"iLogicalDiskUidCount", &ResourceCounters::iLogicalDiskUidCount},
    {"iDeviceBusUidCount", &ResourceCounters::iDeviceBusUidCount},
    {"iSwitchUidCount", &ResourceCounters::iSwitchUidCount},
    {"iControllerUidCount", &ResourceCounters::iControllerUidCount},
    {"iHostUidCount", &ResourceCounters::iHostUidCount},
    {"iNetworkUidCount", &ResourceCounters::iNetworkUidCount},
    {"iDrawerUidCount", &ResourceCounters::iDrawerUidCount},
};

// Read back by their label; iHostNameCount is read but never written.
const CounterLine kCountersRead[] = {
    {"iAdapterCount", &ResourceCounters::iAdapterCount},
    {"iDiskCount", &ResourceCounters::iDiskCount},
    {"iHostBusCount", &ResourceCounters::iHostBusCount},
    {"iHostCount", &ResourceCounters::iHostCount},
    {"iUnknownCount", &ResourceCounters::iUnknownCount},
    {"iLogicalDiskCount", &ResourceCounters::iLogicalDiskCount},
    {"iDeviceBusCount", &ResourceCounters::iDeviceBusCount},
    {"iSwitchCount", &ResourceCounters::iSwitchCount},
    {"iControllerCount", &ResourceCounters::iControllerCount},
    {"iNetworkCount", &ResourceCounters::iNetworkCount},
    {"iDrawerCount", &ResourceCounters::iDrawerCount},
    {"iEmptyCount", &ResourceCounters::iEmptyCount},
    {"iBlankCount", &ResourceCounters::iBlankCount},
    {"iAdapterUidCount", &ResourceCounters::iAdapterUidCount},
    {"iDiskUidCount", &ResourceCounters::iDiskUidCount},
    {"iHostBusUidCount", &ResourceCounters::iHostBusUidCount},
    {"iHostUidCount", &ResourceCounters::iHostUidCount},
    {"iUnknownUidCount", &ResourceCounters::iUnknownUidCount},
    {"iLogicalDiskUidCount", &ResourceCounters::iLogicalDiskUidCount},
    {"iDeviceBusUidCount", &ResourceCounters::iDeviceBusUidCount},
    {"iSwitchUidCount", &ResourceCounters::iSwitchUidCount},
    {"iControllerUidCount", &ResourceCounters::iControllerUidCount},
    {"iNetworkUidCount", &ResourceCounters::iNetworkUidCount},
    {"iDrawerUidCount", &ResourceCounters::iDrawerUidCount},
    {"iHostNameCount", &ResourceCounters::iHostNameCount},
};

const std::string kSeventeenBlanks(17, ' ');

std::string nextRefId() { return std::to_string(StanzaCounter::next()); }

// Line breaks of any kind become "^^", so that a description stays on its one line.
std::string descriptionForFile(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "^^";
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      out += "^^";
    } else {
      out += text[i];
    }
  }
  return out;
}

// A one-line value: line breaks would end the line early and shift every later field.
std::string oneLine(const std::string& text) {
  std::string out = text;
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

std::string saveTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[64];
  char time[32];
  std::strftime(date, sizeof date, "%Y %a %b %d ", &local);
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  return std::string(date) + time;
}

List<std::string> itemsOf(List<std::string>& block, const std::string& key) {
  List<std::string> items;
  splitList(readIdList(block, key), items);
  return items;
}

// The load reads exactly one block per listed Ref_Id, in the order of the file: a block whose
// Ref_Id is not pending means the file does not hold what its lists say.
void takePending(List<std::string>& pending, const std::string& refId, const char* kind,
                 const InFile& file, int stanzaCount) {
  if (stanzaCount > 0 && (refId.empty() || refId.find_first_not_of("0123456789") != refId.npos ||
                          refId.size() > 9 || std::stol(refId) >= stanzaCount))
    throw damagedSetFile(file.fileName(), file.lineNumber(),
                         formatText(29405, {kind, refId, std::to_string(stanzaCount)}));
  for (const std::string& item : pending) {
    if (item != refId) continue;
    pending.remove(refId);
    return;
  }
  throw damagedSetFile(file.fileName(), file.lineNumber(), formatText(29401, {kind, refId}));
}

// A block that its loader cannot read: the loader's own text, and where it happened.
IAccessError unreadable(const char* kind, const InFile& file, const IException& e) {
  return damagedSetFile(file.fileName(), file.lineNumber(), formatText(29402, {kind, e.text()}));
}

// Runs a load constructor; a failure that is not the file's own becomes one naming the place.
template <class Make>
auto loadBlock(const char* kind, const InFile& file, Make make) {
  try {
    return make();
  } catch (const IAccessError&) {
    throw;
  } catch (const IException& e) {
    throw unreadable(kind, file, e);
  }
}

// The set's block must be the set's own and that block alone: a lost or doubled closing brace,
// or blocks in another order, would otherwise read as an empty set.
void checkOwnBlock(List<std::string>& block, const InFile& file) {
  if (isBlockOf(block, "NetworkImages")) return;
  const std::string type = readString(block, "object_type:");
  throw damagedSetFile(file.fileName(), file.lineNumber(),
                       formatText(29403, {type.empty() ? std::string("?") : type}));
}

void refused(const char* kind, const std::string& refId) {
  std::cout << "\nadd " << kind << " failed : iRefererenceId=" << refId << "\n";
}

}  // namespace

void NetworkImages::saveToFile(OutFile& file, const WorkProgress& progress) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  StanzaCounter::reset();
  assignRefIds(nextRefId());
  saveYourself(file, progress);
}

void NetworkImages::assignRefIds(const std::string& refId) {
  iRefId = refId;
  for (Drawer* drawer : iSmartDrawers) drawer->setRefId(nextRefId());
  for (Drawer* drawer : iSetAsideDrawers) drawer->setRefId(nextRefId());
  for (Drawer* drawer : iDumbDrawers) drawer->setRefId(nextRefId());
  for (Host* host : iHosts) host->setRefId(nextRefId());
  for (Network* network : iNetworks) network->assignRefIds(nextRefId());
}

void NetworkImages::saveYourself(OutFile& file, const WorkProgress& progress) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  // The set-aside drawers are written among the smart ones from a list of the moment: saving
  // changes no collection of the set.
  std::vector<Drawer*> smart = iSmartDrawers.elements();
  smart.insert(smart.end(), iSetAsideDrawers.begin(), iSetAsideDrawers.end());
  const std::string saveTime = saveTimeNow();

  file.endLine(kSeventeenBlanks);
  file.endLine(kSeventeenBlanks);
  openBlock(file, "NetworkImages", iRefId);
  appendIdList(file, "iSmartDrawers: ", smart, refIdOf);
  appendIdList(file, "iDumbDrawers: ", iDumbDrawers, refIdOf);
  appendIdList(file, "iHosts: ", iHosts, refIdOf);
  file.line("iDefaultNetwork: ", refIdOrNone(iDefaultNetwork));
  appendIdList(file, "iNetworks: ", iNetworks, refIdOf);
  appendIdList(file, "iMonitorList: ", iMonitorList, refIdOf);
  appendIdList(file, "iDomains: ", domains());
  file.line("iMode: ", iMode);
  file.line("iName: ", oneLine(iName));
  file.line("iDescription: ", descriptionForFile(iDescription));
  file.line("iPollingTime: ", oneLine(iPollingTime));
  file.line("iAutoMonitor: ", iAutoMonitor);
  file.line("iLastGatheredFullAttrs: ", iLastGatheredFullAttrs.load());
  for (const CounterLine& line : kCounterLines)
    file.put(line.label).put(": ").put((iCounters.*line.counter).load()).endLine();
  file.line("iLastSaveTime: ", saveTime);
  closeBlock(file);
  for (Drawer* drawer : smart) drawer->saveYourself(file);
  for (Drawer* drawer : iDumbDrawers) drawer->saveYourself(file);
  // A host names only the set's own adapters: while discovery results wait for their merge, it
  // also lists the adapters discovery found, which the file holds no object for.
  std::unordered_set<const IntController*> held;
  for (const Network* network : iNetworks) {
    for (const Controller* adapter : network->controllers())
      held.insert(dynamic_cast<const IntController*>(adapter));
    for (const Controller* adapter : network->missingControllers())
      held.insert(dynamic_cast<const IntController*>(adapter));
  }
  const auto written = [&held](const IntController* adapter) { return held.count(adapter) != 0; };
  const std::size_t total = iHosts.size() + iNetworks.size();
  std::size_t done = 0;
  const auto saved = [&] {
    if (progress && ++done % 16 == 0 && done < total) progress(done, total);
  };
  for (Host* host : iHosts) {
    host->saveYourself(file, written);
    saved();
  }
  for (Network* network : iNetworks) {
    network->saveYourself(file);
    saved();
  }
  if (progress) progress(total, total);
  // Only a save that was written whole counts as the last one.
  iLastSaveTime = saveTime;
}

Controller* NetworkImages::findControllerByRefId(const std::string& refId) const {
  for (Network* network : iNetworks)
    for (Controller* adapter : network->controllers())
      if (adapter->refId() == refId) return adapter;
  return nullptr;
}

void NetworkImages::restoreCounters(const std::vector<std::uint32_t>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) (iCounters.*kCountersRead[i].counter) = values[i];
}

NetworkImages& NetworkImages::open(InFile& file, int stanzaCount) {
  iKillRequested = 0;
  KOVRA_CHECK(!iOpened, "!iOpened");
  iOpened = true;
  iLoadStanzaCount = stanzaCount;
  try {
    load(file);
  } catch (...) {
    // The set stays open with what was read, and like every open set it has a default network.
    if (iDefaultNetwork == nullptr) iDefaultNetwork = findNetwork(kDefaultNetworkName);
    if (iDefaultNetwork == nullptr) makeDefaultNetwork();
    throw;
  }
  return *this;
}

NetworkImages& NetworkImages::takeOver(NetworkImages& read) {
  KOVRA_CHECK(!iOpened, "!iOpened");
  KOVRA_CHECK(read.iOpened && read.iMergeSource == readAside, "read.iOpened && read aside");
  iKillRequested = 0;
  iOpened = true;
  iLoadStanzaCount = read.iLoadStanzaCount;
  iFileLoadVersion = read.iFileLoadVersion;
  iRefId = read.iRefId;
  iName = read.iName;
  iDescription = read.iDescription;
  iPollingTime = read.iPollingTime;
  iAutoMonitor = read.iAutoMonitor;
  iLastSaveTime = read.iLastSaveTime;
  iLastGatheredFullAttrs = read.iLastGatheredFullAttrs.load();
  for (const CounterLine& line : kCountersRead)
    (iCounters.*line.counter) = (read.iCounters.*line.counter).load();
  // A closed set holds nothing: what it takes replaces empty collections.
  iNetworks.swap(read.iNetworks);
  iDefaultNetwork = std::exchange(read.iDefaultNetwork, nullptr);
  iMonitorList.swap(read.iMonitorList);
  iMonitorNames.swap(read.iMonitorNames);
  iHosts.swap(read.iHosts);
  iHostNames.swap(read.iHostNames);
  iDumbDrawers.swap(read.iDumbDrawers);
  iSmartDrawers.swap(read.iSmartDrawers);
  iSetAsideDrawers.swap(read.iSetAsideDrawers);
  iRefusedDrawers.swap(read.iRefusedDrawers);
  iRefusedHosts.swap(read.iRefusedHosts);
  iRefusedNetworks.swap(read.iRefusedNetworks);
  for (Network* network : iNetworks) network->setManagementSet(*this);
  for (Network* network : iRefusedNetworks) network->setManagementSet(*this);
  for (Host* host : iHosts) host->setManagementSet(*this);
  for (Host* host : iRefusedHosts) host->setManagementSet(*this);
  for (const KeyedColl<Drawer>* held : {&iDumbDrawers, &iSmartDrawers, &iSetAsideDrawers})
    for (Drawer* drawer : *held) drawer->setNetworkImages(*this);
  for (Drawer* drawer : iRefusedDrawers) drawer->setNetworkImages(*this);
  for (const std::string& domain : read.domains()) addDomain(domain);
  read.iOpened = false;
  startEventServices();
  notifyObservers(networkChangedId);
  return *this;
}

void NetworkImages::load(InFile& file) {
  std::unique_ptr<List<std::string>> block = file.readObject();
  checkOwnBlock(*block, file);
  setLoadingSetVersion(iFileLoadVersion);
  iRefId = readString(*block, "Ref_Id:");

  List<std::string> smartRefs;
  List<std::string> dumbRefs;
  if (iFileLoadVersion > "3.95") {
    smartRefs = itemsOf(*block, "iSmartDrawers:");
    dumbRefs = itemsOf(*block, "iDumbDrawers:");
  } else {
    dumbRefs = itemsOf(*block, "iDrawers:");
  }
  List<std::string> hostRefs = itemsOf(*block, "iHosts:");
  List<std::string> networkRefs = itemsOf(*block, "iNetworks:");
  List<std::string> monitorRefs = itemsOf(*block, "iMonitorList:");
  List<std::string> domains = itemsOf(*block, "iDomains:");

  iName = readString(*block, "iName:");
  iDescription = replaceAll(readString(*block, "iDescription:"), "^^", "\r\n");
  iPollingTime = readString(*block, "iPollingTime:");
  iAutoMonitor = readInt(*block, "iAutoMonitor:");
  const std::string defaultRef = readString(*block, "iDefaultNetwork:");
  iLastGatheredFullAttrs =
      hasKey(*block, "iLastGatheredFullAttrs:") ? readInt(*block, "iLastGatheredFullAttrs:") : 1;
  std::vector<std::uint32_t> counters;
  for (const CounterLine& line : kCountersRead)
    counters.push_back(readUnsigned(*block, line.label));
  restoreCounters(counters);
  iLastSaveTime = readString(*block, "iLastSaveTime");
  if (iMergeSource != mergeSource) {
    const std::string defaultDomain = readString(*block, "iDefaultDomain");
    if (!defaultDomain.empty()) domains.append(defaultDomain);
  }

  List<RefMap<Drawer*>> drawerMap;
  List<RefMap<Resiliency*>> resiliencyMap;
  List<RefMap<Alias*>> aliasMap;
  List<RefMap<Host*>> hostMap;
  loadDrawers(file, smartRefs, true, drawerMap, resiliencyMap, aliasMap);
  loadDrawers(file, dumbRefs, false, drawerMap, resiliencyMap, aliasMap);
  std::vector<Network*> loaded;
  {
    // The devices read from here on are placed in slots of these drawers.
    const SlotPlacement placement(drawers());
    loadHosts(file, hostRefs, hostMap);
    // A network that fails to load deletes what it read; its devices let go of their slots then.
    loaded = loadNetworks(file, networkRefs, hostMap, drawerMap, resiliencyMap, aliasMap);
  }

  iDefaultNetwork = nullptr;
  for (Network* network : loaded)
    if (network->refId() == defaultRef) {
      iDefaultNetwork = network;
      break;
    }
  // A set without a default network could take no new resource: the network of that name
  // serves, or a new empty one.
  if (iDefaultNetwork == nullptr) iDefaultNetwork = findNetwork(kDefaultNetworkName);
  if (iDefaultNetwork == nullptr) makeDefaultNetwork();
  for (const std::string& ref : monitorRefs)
    for (Network* network : loaded)
      if (network->refId() == ref) {
        iMonitorList.push_back(network);
        break;
      }
  for (Network* network : iMonitorList) iMonitorNames.push_back(network->name());
  for (Host* host : iHosts) {
    try {
      iHostNames.push_back(host->getAttribute(kName));
    } catch (const IException&) {
    }
  }
  for (const std::string& domain : domains) addDomain(domain);
  // What the load constructors may have taken from the counters is given back: the set continues
  // exactly where the file left off.
  restoreCounters(counters);
  linkAcrossNetworks(file, hostMap);
  // Each host's agent is tried once the set is read, in the background: what it finds comes as
  // it comes, and the window waits for no host. Not a merge source's: its networks are rebuilt
  // into the open set's under its hosts, which the open set's polls then ask.
  if (isLive() && !isMergeSource())
    for (Host* host : iHosts) host->testConnectionLater();
  startEventServices();
  notifyObservers(networkChangedId);
  const std::vector<Drawer*> smart = iSmartDrawers.elements();
  for (Drawer* drawer : smart)
    if (drawer->isMissing()) setAsideSmartDrawer(drawer);
  repairDrawerCounter();
}

void NetworkImages::loadDrawers(InFile& file, List<std::string>& refs, bool smart,
                                List<RefMap<Drawer*>>& drawerMap,
                                List<RefMap<Resiliency*>>& resiliencyMap,
                                List<RefMap<Alias*>>& aliasMap) {
  while (!refs.isEmpty()) {
    List<std::string> hostRefs;
    std::unique_ptr<Drawer> drawer = loadBlock("drawer", file, [&]() -> std::unique_ptr<Drawer> {
      if (smart)
        return std::make_unique<SmartDrawer>(*this, file, resiliencyMap, aliasMap, hostRefs);
      return std::make_unique<DumbDrawer>(*this, file, resiliencyMap, aliasMap, hostRefs);
    });
    takePending(refs, drawer->refId(), "drawer", file, iLoadStanzaCount);
    drawerMap.append(RefMap<Drawer*>{drawer.get(), std::move(hostRefs)});
    KeyedColl<Drawer>& into = smart ? iSmartDrawers : iDumbDrawers;
    if (into.add(drawer.get())) {
      drawer.release();
    } else {
      refused("Drawer", drawer->refId());
      iRefusedDrawers.push_back(drawer.release());
    }
  }
}

void NetworkImages::loadHosts(InFile& file, List<std::string>& refs, List<RefMap<Host*>>& hostMap) {
  while (!refs.isEmpty()) {
    List<std::string> controllerRefs;
    std::unique_ptr<Host> host;
    try {
      host = loadBlock("host", file,
                       [&] { return std::make_unique<Host>(file, *this, controllerRefs); });
    } catch (const IAccessError& e) {
      ITrace::write("exception from Host constructor!");
      throw IAccessError(e);
    }
    takePending(refs, host->refId(), "host", file, iLoadStanzaCount);
    // The host's type as the file records it; a name no rule has leaves it untyped.
    host->setRule(false);
    hostMap.append(RefMap<Host*>{host.get(), std::move(controllerRefs)});
    if (iHosts.add(host.get())) {
      host.release();
    } else {
      refused("Host", host->refId());
      iRefusedHosts.push_back(host.release());
    }
  }
}

std::vector<Network*> NetworkImages::loadNetworks(InFile& file, List<std::string>& refs,
                                                  List<RefMap<Host*>>& hostMap,
                                                  List<RefMap<Drawer*>>& drawerMap,
                                                  List<RefMap<Resiliency*>>& resiliencyMap,
                                                  List<RefMap<Alias*>>& aliasMap) {
  std::vector<Network*> loaded;
  SetMembersRead set(&hostMap, &drawerMap, &resiliencyMap, &aliasMap);
  const std::size_t total = refs.size();
  while (!refs.isEmpty()) {
    auto network =
        loadBlock("network", file, [&] { return std::make_unique<Network>(*this, file, set); });
    takePending(refs, network->refId(), "network", file, iLoadStanzaCount);
    loaded.push_back(network.get());
    if (addToNetworks(network.get())) {
      network.release();
    } else {
      refused("Network", network->refId());
      iRefusedNetworks.push_back(network.release());
    }
    if (iLoadProgress) iLoadProgress(loaded.size(), total);
  }
  return loaded;
}

void NetworkImages::linkAcrossNetworks(const InFile& file, List<RefMap<Host*>>& hostMap) {
  std::unordered_map<std::string, Controller*> adapters;
  std::unordered_map<std::string, PhysicalDisk*> members;
  std::vector<LogicalDisk*> logicalDisks;
  for (Network* network : iNetworks) {
    for (Controller* adapter : network->controllers()) adapters.emplace(adapter->refId(), adapter);
    for (Controller* adapter : network->missingControllers())
      adapters.emplace(adapter->refId(), adapter);
    for (LogicalDisk* disk : network->logicalDisks()) logicalDisks.push_back(disk);
    for (LogicalDisk* disk : network->missingLogicalDisks()) logicalDisks.push_back(disk);
  }
  // The disks by Ref_Id only serve the logical disks' members.
  if (!logicalDisks.empty())
    for (Network* network : iNetworks) {
      for (PhysicalDisk* disk : network->physicalDisks()) members.emplace(disk->refId(), disk);
      for (PhysicalDisk* disk : network->missingPhysicalDisks())
        members.emplace(disk->refId(), disk);
    }
  auto unresolvedIn = [&](const char* kind, const std::string& refId, const char* field,
                          const std::string& ref) {
    return damagedSetFile(file.fileName(), file.lineNumber(),
                          formatText(29404, {kind, refId, field, ref}));
  };
  auto unresolved = [&](const LogicalDisk& disk, const char* field, const std::string& ref) {
    return unresolvedIn("LogicalDisk", disk.refId(), field, ref);
  };
  // Each network joined its own adapters to their hosts while it was read.
  for (const RefMap<Host*>& entry : hostMap)
    if (entry.iObject)
      for (const std::string& ref : entry.iMemberRefs)
        if (!ref.empty() && adapters.find(ref) == adapters.end())
          throw unresolvedIn("Host", entry.iObject->refId(), "iControllers", ref);
  for (LogicalDisk* disk : logicalDisks) {
    for (const std::string& refId : disk->controllerRefIds()) {
      if (refId.empty() || disk->hasController(refId)) continue;
      auto found = adapters.find(refId);
      if (found == adapters.end()) throw unresolved(*disk, "iControllers", refId);
      disk->addController(found->second);
      found->second->addLogicalDisk(disk);
    }
    const std::string& primary = disk->primaryControllerRefId();
    if (!primary.empty() && disk->primaryController() == nullptr) {
      auto found = adapters.find(primary);
      if (found == adapters.end()) throw unresolved(*disk, "iPrimaryController", primary);
      disk->setPrimaryController(found->second);
    }
    std::vector<PhysicalDisk*> listed;
    for (const std::string& refId : disk->physicalDiskRefIds()) {
      auto found = members.find(refId);
      if (found == members.end()) throw unresolved(*disk, "iPhysicalDisks", refId);
      listed.push_back(found->second);
    }
    disk->linkPhysicalDisks(listed);
  }
}

// A dumb drawer's unique id is the drawer name text and a number; the identifier counter is
// raised to pass every number in use, whatever a file says. A counter equal to the highest
// number already passes it (the next identifier takes the number after it), so a set saved
// and read again keeps its counter.
void NetworkImages::repairDrawerCounter() {
  const std::string prefix = resourceText(12537);
  std::uint32_t highest = 0;
  for (Drawer* drawer : iDumbDrawers) {
    const std::string& id = drawer->uniqueId();
    std::size_t start = startsWith(id, prefix) ? prefix.size() : 9;
    std::uint64_t number = 0;
    for (std::size_t i = start; i < id.size() && std::isdigit(static_cast<unsigned char>(id[i]));
         ++i)
      number = std::min<std::uint64_t>(number * 10 + (id[i] - '0'), UINT32_MAX - 1);
    highest = std::max(highest, static_cast<std::uint32_t>(number));
  }
  if (iCounters.iDrawerCount < highest) iCounters.iDrawerCount = highest + 1;
}

}  // namespace kovra
