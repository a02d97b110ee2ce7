#include "model/host/intcont.h"

#include <algorithm>

#include "agent/attrnames.h"
#include "agent/llaccess.h"
#include "core/attrtypes.h"
#include "core/checksum.h"
#include "core/eventlog.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "core/resattrs.h"
#include "model/disk/alias.h"
#include "model/blocks.h"
#include "model/network/bus.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/disk/diskfile.h"
#include "model/host/host.h"
#include "model/disk/logdisk.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/rescount.h"
#include "model/rowfield.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"
#include "rules/ruleset.h"

namespace kovra {

std::chrono::milliseconds IntController::traceLockTimeout{std::chrono::seconds(120)};

namespace {

constexpr int kName = 5;
constexpr int kLocal = 6;
constexpr int kDbState = 7;
constexpr int kCacheSize = 13;
constexpr int kSupportedRaid = 20;
constexpr int kSerialNumber = 38;

}  // namespace

IntController::IntController(ResourceId& rid, ManagementSet& netImage) : iNetImage(&netImage) {
  iResourceId = rid;
  construct(netImage, false);
}

IntController::IntController(ManagementSet& netImage) : iNetImage(&netImage) {
  netImage.counters().nextAdapterId(iResourceId);
  construct(netImage, true);
}

void IntController::construct(ManagementSet& netImage, bool planned) {
  iUniqueId = netImage.counters().nextAdapterName();
  try {
    for (int i = 1; i <= 4; ++i) {
      iPorts.push_back(new Port(this, std::string(), i));
      if (planned)
        for (Port* p : iPorts) p->iValidPortNumber = 1;
    }
  } catch (IException& e) {
    e.appendText("Unable to add port to IntController");
    deletePorts();
    throw;
  }
  iAlias = new Alias();
  if (!netImage.isLive()) {
    try {
      clearChanges();
      KOVRA_CHECK(netImage.add(this), "netImage.add( this )");
    } catch (IException& e) {
      e.appendText("Unable to add controller to network");
      deletePorts();
      delete iAlias;
      iAlias = nullptr;
      throw;
    }
  }
  enableNotification();
}

IntController::IntController(InFile& file, Network* network, ManagementSet& netImage,
                             List<RefMap<Alias*>>& aliasRefs, List<RefMap<Port*>>& portRefs,
                             List<std::string>& refs)
    : iNetImage(&netImage) {
  iNetwork = network;
  const LineBlock block = file.readBlock();
  readLLAttrs(iAttributes, block);
  iState.restore(block);
  List<std::string> pendingPorts;
  readIdItems(block, "iPorts:", pendingPorts);
  refs.append(readString(block, "iDiscoverHost:"));
  readIdItems(block, "iLogicalDisks:", refs);
  readIdItems(block, "iHosts:", refs);
  const std::int32_t missing = readInt(block, "iMissingPorts:");
  const std::string aliasRef = readString(block, "iAlias:");
  Ref_Id = readString(block, "Ref_Id:");
  iCompared = readInt(block, "iCompared:");
  iSlotNumber = static_cast<int>(readUnsigned(block, "iSlot:"));
  iUniqueId = readString(block, "iUniqueId:");
  readResourceIdField(iResourceId, block, readInt(block, "iRidLength:"));
  iGatheredFullAttrs = readInt(block, "iGatheredFullAttrs:", 1);
  if (network && network->isPlanned()) iTypeName = readString(block, "iRule:");

  // Nothing goes to the loader's lists before the whole adapter is read: a failed load leaves
  // them nothing that went with it (the ports read so far go with the adapter).
  List<std::string> aliasList;
  auto alias = std::make_unique<Alias>(file, aliasList);
  if (!aliasRef.empty() && alias->Ref_Id != aliasRef) {
    List<std::string> expected;
    expected.append(aliasRef);
    takePending(expected, alias->Ref_Id, file, "Alias", "IntController", Ref_Id);
  }
  std::vector<RefMap<Port*>> ports;
  while (!pendingPorts.isEmpty()) {
    List<std::string> portList;
    auto* port = new Port(file, portList);
    iPorts.push_back(port);
    takePending(pendingPorts, port->Ref_Id, file, "Port", "IntController", Ref_Id);
    ports.push_back(RefMap<Port*>{port, std::move(portList)});
  }
  const std::size_t missingCount =
      missing > 0 ? std::min<std::size_t>(static_cast<std::size_t>(missing), iPorts.size()) : 0;
  setAsideLastPorts(missingCount);
  bool numbered = iPorts.size() == 4;
  for (std::size_t i = 0; numbered && i < iPorts.size(); ++i)
    numbered = iPorts[i]->iIdentifier == static_cast<int>(i + 1);
  if (!numbered)
    throw damagedSetFile(formatText(29301, {file.fileName(), std::to_string(file.lineNumber()),
                                            Ref_Id, std::to_string(iPorts.size())}));

  iAlias = alias.release();
  aliasRefs.append(RefMap<Alias*>{iAlias, std::move(aliasList)});
  for (RefMap<Port*>& entry : ports) portRefs.append(std::move(entry));
  enableNotification();
}

void IntController::exportYourself(OutFile& report, const std::string& kind) {
  auto column = [](auto get, const char* field) {
    return reportField(valueOrTrace(get, std::string("Bad IntController, ") + field));
  };
  std::string line = reportField(iUniqueId) + "|";
  line += column(
      [this] {
        if (iAlias && iAlias->iHost) {
          const std::string hostName = iAlias->iHost->getAttribute(kName);
          return hostName + ":" + name(hostName);
        }
        return getAttribute(kName);
      },
      "Name");
  // The state by its name, as the disks' rows give theirs.
  line += "|" + column([this] { return stateText(); }, "RealState");
  line += "|" + column([this] { return getAttribute(29); }, "Version");
  line += "|" + column([this] { return getAttribute(kCacheSize); }, "CacheSize");
  line += "|" + reportField(iRule ? iRule->maxPortSpeed : std::string());
  line += "|" + std::to_string(iSlotNumber);
  line += "|" + reportField(iRule ? iRule->longDesc : std::string());
  line += "|";
  if (iRule) line += column([this] { return replaceAll(getAttribute(8), "\n", " "); }, "VPD");
  line += "|" + reportField(iRule ? iRule->name : std::string());
  if (kind == "Host") {
    line += "|" +
            column([this] { return shownDbState(discoverHost()->getAttribute(kName)); },
                   "DatabaseState ");
  }
  report.endLine(line);
}

void IntController::setRefId(const std::string& refId) {
  Ref_Id = refId;
  if (iAlias) iAlias->Ref_Id = std::to_string(StanzaCounter::next());
  for (Port* p : iPorts) p->Ref_Id = std::to_string(StanzaCounter::next());
  for (Port* p : iMissingPorts) p->Ref_Id = std::to_string(StanzaCounter::next());
}

void IntController::saveYourself(OutFile& file) {
  PortSequence all = iPorts;
  all.insert(all.end(), iMissingPorts.begin(), iMissingPorts.end());
  openBlock(file, "IntController", Ref_Id);
  writeLLAttrs(iAttributes, file);
  iState.saveYourself(file);
  file.line("iNet: ", refIdOrNone(iNetwork));
  file.line("iDiscoverHost: ", refIdOrNone(iDiscoverHost));
  file.line("iMissingPorts: ", iMissingPorts.size());
  appendIdList(file, "iPorts: ", all, refIdOf);
  appendIdList(file, "iLogicalDisks: ", iLogicalDisks, refIdOf);
  appendIdList(file, "iHosts: ", iHosts, refIdOf);
  file.line("iAlias: ", refIdOrNone(iAlias));
  writeResourceId(file, iResourceId);
  file.endLine("iSerialNumber: ");
  file.line("iSlot: ", iSlotNumber);
  file.endLine("iType: ");
  file.endLine("iDbState: ");
  file.endLine("iRealState: ");
  file.endLine("iCache: ");
  file.line("iCompared: ", iCompared);
  file.line("iUniqueId: ", iUniqueId);
  writeRuleName(file, iRule);
  file.line("iGatheredFullAttrs: ", iGatheredFullAttrs);
  closeBlock(file);
  if (iAlias) iAlias->saveYourself(file);
  for (const Port* p : all) p->saveYourself(file);
}

IntController::~IntController() {
  deletePorts();
  delete iAlias;
}

ManagementSet& IntController::managementSet() const { return *iNetImage; }

bool IntController::matchesResourceId(const std::string& text) const {
  return iResourceId.asString() == text;
}

Host* IntController::discoverHost() const {
  KOVRA_CHECK(NULL != iDiscoverHost, "( NULL != iDiscoverHost )");
  return iDiscoverHost;
}

std::string IntController::ruleName() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->name;
}

std::string IntController::ruleClass() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->className;
}

StringColl IntController::ruleNameAliases() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->aliases;
}

bool IntController::validate(bool full) {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->validate(*this, full ? 1 : 0) != 0;
}

const std::string& IntController::type() const {
  if (iRule == nullptr)
    throw IException("IntController " + iUniqueId + " does not have a type set (iRule == NULL)");
  return iRule->desc;
}

void IntController::identifyRule() {
  try {
    iRule = ManagementSet::rules() ? ManagementSet::rules()->findRule(*this) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

void IntController::setRule(bool identify) {
  if (identify) {
    identifyRule();
    return;
  }
  try {
    iRule =
        ManagementSet::rules() ? ManagementSet::rules()->findControllerRule(iTypeName) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

void IntController::setType(const std::string& typeText) {
  KOVRA_CHECK(ManagementSet::rules() != nullptr, "NetworkImages::rules() != NULL");
  const ControllerRule* rule = ManagementSet::rules()->findControllerRule(typeText);
  iRule = rule;
  iAttributes.removeAll();
  for (auto& value : rule->defaultAttributes()) setAttribute(std::move(value));
  iSlotNumber = 0;
}

bool IntController::isTopologyAttribute(const std::string& name) const {
  if (!AttributeMaps::byName().containsElementWithKey(name)) return false;
  const AttributeId id = AttributeMaps::byName().elementWithKey(name).iEnum;
  for (bool hostSpecific : {true, false}) {
    try {
      for (AttributeId listed : AttrNames::getTopologyAttrs(iResourceId, hostSpecific))
        if (listed == id) return true;
    } catch (const IException&) {
      return false;
    }
  }
  return false;
}

std::string IntController::runDiagnostics() {
  std::unique_ptr<ResourceAttrs> answer =
      discoverHost()->agentAccess().runStandardDiagnostics(iResourceId);
  if (!answer) return std::string();
  const Attribute* value = answer->attributes().find("RDE_StdDiagnostic");
  const std::string result = value ? value->valueString() : std::string();
  if (result != "0x0")
    eventLog::instance().add(LoggedEvent(110, displayName() + resourceText(12102) + result,
                                         iResourceId.asString(), this));
  return result;
}

namespace {

EventCounters countersOf(const ResourceAttrs& answer) {
  auto value = [&answer](const char* name) -> std::uint32_t {
    const Attribute* a = answer.attributes().find(name);
    return a ? toUInt32(a->valueString()) : 0;
  };
  return EventCounters{value("RDE_TopVersion"), value("RDE_LogVersion"), value("RDE_ErrVersion")};
}

}  // namespace

void IntController::initEventCounters() {
  const ResourceId companion = iResourceId.successor();
  Host* host = discoverHost();
  if (host->isMissing()) throw IAccessError(" host missing ");
  const ResourceRefColl ids{&iResourceId, &companion};
  std::unique_ptr<AttrResultColl> answer = host->agentAccess().getEventCounters(ids, false);
  if (answer) {
    for (const auto& element : *answer) {
      if (element->resourceId() == iResourceId) setEventCounters(countersOf(*element));
      if (element->resourceId() == companion) setCompanionEventCounters(countersOf(*element));
    }
  }
  iCountersRead = 1;
}

int IntController::rulePortCount() const { return numberOfPorts(); }

bool IntController::rulePortConnected(int port) const {
  KOVRA_CHECK(!(port <= 0 || port > numberOfPorts()),
              "!(portNumber > iPorts.numberOfElements() || portNumber == 0)");
  return iPorts[port - 1]->iConnection != nullptr;
}

const RuleIdentity* IntController::rulePortBus(int port) const {
  KOVRA_CHECK(!(port <= 0 || port > numberOfPorts()),
              "!(portNumber > iPorts.numberOfElements() || portNumber == 0)");
  const Connection* c = iPorts[port - 1]->iConnection;
  return c ? c->iBus : nullptr;
}

bool IntController::clearChanges() {
  if (!iState.clearChanges()) return false;
  notify(stateChangedId);
  return true;
}

bool IntController::updateState(std::uint8_t event, std::uint8_t realState) {
  if (!iState.update(event, realState)) return false;
  notify(stateChangedId);
  return true;
}

void IntController::setAttribute(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return;
  if (attribute->name() == "RDE_RealState") {
    const std::uint32_t value = toUInt32(attribute->valueString());
    iState.setRealState(static_cast<std::uint8_t>(value));
  }
  iAttributes.addOrReplace(std::move(attribute));
}

void IntController::setAttribute(std::unique_ptr<Attribute> attribute,
                                 const std::string& hostName) {
  Host* host = managementSet().host(hostName);
  KOVRA_CHECK(host != nullptr, "false");
  setAttribute(std::move(attribute), *host);
}

void IntController::setAttribute(std::unique_ptr<Attribute> attribute, Host& host) {
  iAlias->setAttribute(std::move(attribute));
  iAlias->iHost = &host;
  if (iHosts.empty()) {
    host.addController(this);
  } else if (iHosts.at(1) != &host) {
    iHosts.at(1)->detachController(this);
    host.addController(this);
  }
}

void IntController::setDiscoveredAttribute(std::unique_ptr<Attribute> attribute, Host& host) {
  iAlias->setAttribute(std::move(attribute));
  iAlias->iHost = &host;
  if (!iHosts.empty()) {
    if (iHosts.at(1) == &host) return;
    iHosts.removeElement(iHosts.at(1));
  }
  iHosts.add(&host);
}

void IntController::setHostAttribute(const std::string& name, Host& host) {
  setAttribute(std::make_unique<StringAttribute>(kName, name), host);
}

std::string IntController::getAttribute(int attributeId) const {
  return iAttributes.withNumber(attributeId, "IntController " + iUniqueId).valueString();
}

int IntController::parmCompare(const std::string& attributeName, const std::string& value) const {
  const Attribute* attribute = iAttributes.find(attributeName);
  return attribute && attribute->matches(value) ? 1 : 0;
}

std::string IntController::serialNumber() const { return getAttribute(kSerialNumber); }

void IntController::setSerialNumber(const std::string& serial) {
  setAttribute(std::make_unique<StringAttribute>(kSerialNumber, serial));
}

std::string IntController::cacheSizeText() const {
  return getAttribute(kCacheSize) + resourceText(12154);
}

void IntController::setCacheSize(const std::string& size) {
  setAttribute(std::make_unique<StringAttribute>(kCacheSize, size));
}

StringColl IntController::supportedRaidLevels() const {
  return words(getAttribute(kSupportedRaid));
}

std::vector<Alias*> IntController::aliases() const {
  return iAlias ? std::vector<Alias*>{iAlias} : std::vector<Alias*>{};
}

HostRefColl IntController::aliasHosts() const {
  HostRefColl hosts;
  if (iAlias && iAlias->iHost) hosts.push_back(iAlias->iHost);
  return hosts;
}

AttributeColl& IntController::attrs(Host& host) {
  if (iAlias == nullptr || iAlias->iHost != &host) {
    std::string hostName;
    try {
      hostName = host.getAttribute(kName);
    } catch (const IException&) {
    }
    ITrace::write("IntCont::attrs(): There is no alias for this host" + hostName);
    throw IException("IntController  does not have attribute ");
  }
  return iAlias->attributes();
}

// The database state as users read it (its name, as the adapter's window gives it); the
// failures of hostAttribute.
std::string IntController::shownDbState(const std::string& hostName) const {
  (void)hostAttribute(kDbState, hostName);
  return iAlias->shownAttribute(kDbState);
}

std::string IntController::hostAttribute(int attributeId, const std::string& hostName) const {
  if (iAlias == nullptr || iAlias->iHost == nullptr) {
    ITrace::write("IntController Alias does not have a host in attribute()");
    throw IException(" Alias not found for this host ");
  }
  if (iAlias->iHost->getAttribute(kName) != hostName)
    throw IException("IntController  does not have attribute ");
  std::string result;
  iAlias->attribute(result, attributeId);
  return result;
}

std::string IntController::name(const std::string& hostName) const {
  if (iAlias == nullptr || iAlias->iHost == nullptr) {
    ITrace::write("IntController Alias does not have a host in name()");
    throw IException(" Alias not found for this host ");
  }
  if (iAlias->iHost->getAttribute(kName) != hostName)
    throw IException(" Alias not found for this host ");
  std::string result;
  iAlias->attribute(result, kName);
  return result;
}

std::string IntController::name(Host& host) const {
  if (iAlias == nullptr || iAlias->iHost != &host)
    throw IException(" Alias not found for this host ");
  std::string result;
  iAlias->attribute(result, kName);
  return result;
}

std::string IntController::nameForHost(Host* host) const {
  if (iAlias == nullptr || host == nullptr || iAlias->iHost != host)
    throw IException(" Alias not found for this host ");
  try {
    std::string result;
    iAlias->attribute(result, kName);
    return result;
  } catch (const IException&) {
    ITrace::write("Alias name attribute not found");
    return "<not found>";
  }
}

std::string IntController::dbState(const std::string& hostName) const {
  return hostAttribute(kDbState, hostName);
}

Host* IntController::GetLocalHost() const {
  if (iAlias == nullptr || iAlias->iHost == nullptr)
    throw IAccessError("IntController::GetLocalHost - Local host not determinate");
  const Attribute* local = iAlias->attributes().find("RDE_Local");
  if (local == nullptr)
    throw IAccessError("IntController::GetLocalHost - RDE_Local attribut not there!");
  if (local->sameValue(FlagAttribute(kLocal, 0)))
    throw IAccessError("IntController::GetLocalHost - No local host ");
  return iAlias->iHost;
}

std::unique_ptr<Attribute> IntController::realStateAttribute() {
  const Attribute* value = attrs(*discoverHost()).find("RDE_RealState");
  return value ? value->clone() : nullptr;
}

std::string IntController::displayName() const {
  std::string text;
  try {
    Host* host = iDiscoverHost;
    if (host == nullptr) throw IException("no discovery host");
    text = host->getAttribute(kName) + ":" + nameForHost(host);
  } catch (const IException&) {
    text.clear();
  }
  if (text.empty()) {
    try {
      if (iDiscoverHost == nullptr) throw IException("no discovery host");
      text = iDiscoverHost->getAttribute(kName) + ":" + resourceText(12053);
    } catch (const IException&) {
      text = ":" + resourceText(12053);
    }
  }
  return resourceText(12121) + " " + text;
}

void IntController::clearAliasAttributes() {
  if (iAlias) iAlias->attributes().removeAll();
}

void IntController::traceAttributes(std::vector<std::unique_ptr<Attribute>> attributes) {
  std::unique_lock lock(iTraceLock, traceLockTimeout);
  if (!lock.owns_lock())
    throw IResourceExhausted("IntController::traceAttributes - the adapter stayed locked");
  for (auto& attribute : attributes) {
    ITrace::write("Attribute name = " + attribute->name() +
                  ", attribute value = " + attribute->valueString());
    setAttribute(std::move(attribute));
  }
}

void IntController::traceHostAttributes(std::vector<std::unique_ptr<Attribute>> attributes,
                                        Host& host) {
  std::unique_lock lock(iTraceLock, traceLockTimeout);
  if (!lock.owns_lock())
    throw IResourceExhausted("IntController::traceHostAttributes - the adapter stayed locked");
  for (auto& attribute : attributes) {
    ITrace::write("Attribute name = " + attribute->name() +
                  ", attribute value = " + attribute->valueString());
    setDiscoveredAttribute(std::move(attribute), host);
  }
}

PortNumberList IntController::availablePorts(bool includeResilient) const {
  return PhysicalDevice::availablePorts(includeResilient);
}

PortNumberList IntController::availablePorts(int port, bool includeResilient) const {
  return PhysicalDevice::availablePorts(port, includeResilient);
}

PortNumberList IntController::availablePortsFor(PhysicalDevice* other, int,
                                                bool includeResilient) const {
  if (other == this) return PortNumberList();
  return availablePorts(includeResilient);
}

bool IntController::searchLinkForDevice(int port, PhysicalDevice*) const {
  KOVRA_CHECK(!(port > numberOfPorts() || port <= 0),
              "!(port > iPorts.numberOfElements() || port == 0)");
  return iPorts[port - 1]->iConnection != nullptr;
}

Connection* IntController::getConnectionInBus(Bus& bus, bool even,
                                              const ConnectionRefColl& connections) {
  int match = 0;
  for (Connection* c : connections) {
    for (Port* p : c->iPorts) {
      if (p->iPhysicalDevice == nullptr || p->iPhysicalDevice->resourceId() != iResourceId)
        continue;
      const int n = p->iIdentifier;
      if ((even && (n == 2 || n == 4)) || (!even && (n == 1 || n == 3))) {
        match = n;
        break;
      }
    }
    if (match) break;
  }
  if (match == 0 || match > numberOfPorts() || !portIsConnected(match)) return nullptr;
  Connection* own = getConnection(match);
  if (leadsIntoBus(*own, bus)) return own;
  ITrace::write("IntCont::getConnectionInBus - connection was not in bus but it should have been");
  return nullptr;
}

std::vector<Bus*> IntController::buses() const {
  std::vector<Bus*> result;
  for (Port* p : iPorts)
    if (p->iConnection) result.push_back(p->iConnection->iBus);
  return result;
}

PortRefColl IntController::portsInBus(Bus* bus) const { return PhysicalDevice::portsInBus(bus); }

bool IntController::addLogicalDisk(LogicalDisk* disk) { return iLogicalDisks.add(disk); }

void IntController::removeLogicalDisk(LogicalDisk& disk) {
  iLogicalDisks.removeKey(disk.resourceId());
}

void IntController::removeHost(Host& host) {
  if (iAlias && iAlias->iHost == &host) iAlias->iHost = nullptr;
  iHosts.removeKey(host.resourceId());
}

void IntController::removeLogicalDiskEntry(LogicalDisk* disk) { iLogicalDisks.removeElement(disk); }

void IntController::removingController() {
  for (Port* p : iPorts)
    KOVRA_CHECK(p->connection() == nullptr, "iPorts.elementAt( cursor)->connection() == NULL");
  const std::vector<LogicalDisk*> disks = iLogicalDisks.elements();
  for (LogicalDisk* disk : disks) disk->removeController(this);
  const std::vector<Host*> hosts = iHosts.elements();
  for (Host* host : hosts) host->detachController(this);
}

bool IntController::addHost(Host* host) { return iHosts.add(host); }

void IntController::setHost(Host* host) {
  iHosts.clear();
  iHosts.add(host);
  iAlias->iHost = host;
}

std::string IntController::connectionEventText(PhysicalDevice* a, int portA, PhysicalDevice* b,
                                               int portB) {
  auto endText = [](PhysicalDevice* d, int port) {
    std::string text;
    switch (d ? d->whatClassAmI() : 0) {
      case CT_PhysicalDisk:
      case CT_IntController:
        try {
          text = d->displayName();
        } catch (const IException&) {
          text.clear();  // a device that cannot name itself yet is named by its port alone
        }
        break;
      case CT_UnknownDevice:
        text = resourceText(12123);
        break;
      case CT_Blank:
        text = "Blank";
        break;
      case CT_EmptyDevice:
        text = "EmptyDevice";
        break;
      default:
        break;
    }
    if (d && d->whatClassAmI() == CT_IntController)
      text += " " + resourceText(1001 + port);
    else
      text += " " + resourceText(12144) + " " + std::to_string(port);
    return text;
  };
  return resourceText(12130) + " " + resourceText(12129) + " " + resourceText(12132) + " " +
         endText(a, portA) + " " + resourceText(12131) + " " + endText(b, portB) + " " +
         resourceText(12145);
}

}  // namespace kovra
