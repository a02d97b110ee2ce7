#include "model/host/host.h"

#include <algorithm>
#include <utility>

#include "agent/llaccess.h"
#include "core/attrtypes.h"
#include "core/connlist.h"
#include "core/eventlog.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "core/resattrs.h"
#include "model/blocks.h"
#include "model/check.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/evhook.h"
#include "model/host/intcont.h"
#include "model/mgmtset.h"
#include "model/network/bus.h"
#include "model/network/network.h"
#include "model/progress.h"
#include "model/rescount.h"
#include "model/rowfield.h"
#include "platform/background.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "rules/ruleset.h"

namespace kovra {

std::chrono::milliseconds Host::traceLockTimeout{std::chrono::seconds(120)};
const INotificationId Host::namesChangedId = "Host::namesChangedId";

namespace {

constexpr int kName = 5;
// The most connection tests started side by side (a stand-in's test may take its time); the
// agent's tests then wait side by side however many there are.
constexpr int kConnectionTests = 8;

// The agent's type of the resource that stands for the host machine.
const ResourceId kHostResourceType(1, 8, 0);

// Serialises the state changes of all hosts, with their texts and messages.
std::mutex& hostStateLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

}  // namespace

struct Host::Later {
  std::mutex lock;
  Host* host = nullptr;
};

Host::Host(const std::string& name, ManagementSet& netImage, ConnectionTest test)
    : iNetImage(&netImage), iLater(std::make_shared<Later>()) {
  iLater->host = this;
  iAgentAccess = LLAccess::create(name, netImage.isLive(), this);
  iResourceId = ResourceId(0, 0, 0, name);
  iUniqueId = netImage.counters().nextHostName();
  iDiscoverHost = this;
  if (netImage.isLive() && test == ConnectionTest::now) {
    try {
      iAgentAccess->testConnection();
    } catch (const IException&) {
      // A host whose agent does not answer is a host of the set all the same.
    }
  }
  refreshNamesLater();
  setAttribute(std::make_unique<StringAttribute>(kName, name));
  if (netImage.isLive() && test == ConnectionTest::later) testConnectionLater();
  enableNotification();
  if (!netImage.isLive()) clearChanges();
}

Host::Host(InFile& file, ManagementSet& netImage, List<std::string>& controllerIds)
    : iNetImage(&netImage), iLater(std::make_shared<Later>()) {
  iLater->host = this;
  iAgentAccess = LLAccess::create(std::string(), netImage.isLive(), this);
  const LineBlock block = file.readBlock();
  readLLAttrs(iAttributes, block);
  iState.restore(block);
  iDiscoverHost = this;
  const std::string name = iAttributes.elementWithKey("RDE_Name").valueString();
  iAgentAccess->setHostName(name.c_str());
  Ref_Id = readString(block, "Ref_Id:");
  iCompared = readInt(block, "iCompared:");
  readIdItems(block, "iControllers:", controllerIds);
  const std::int32_t ridLength = readInt(block, "iRidLength:");
  readResourceIdField(iResourceId, block, ridLength);
  iUniqueId = readString(block, "iUniqueId:");
  // The stored rule name in both modes: a live host whose agent is gone keeps its type too.
  iTypeName = readString(block, "iRule:");
  iDomainName = readString(block, "iDomainName:");
  iShortName = readString(block, "iShortName:");
  iIPAddress = readString(block, "iIPAddress:");
  if (iDomainName.empty()) refreshNamesLater();
  if (domainName().empty() && name.find('.') == std::string::npos && isMissing())
    iResourceId = ResourceId(0, 0, 0, name);
  enableNotification();
}

Host::~Host() {
  if (EventServicesHook* services = iNetImage->eventServices()) services->forgetHost(*this);
  forgetLaterAnswers();
}

void Host::forgetLaterAnswers() {
  std::lock_guard<std::mutex> guard(iLater->lock);
  iLater->host = nullptr;
}

void Host::setManagementSet(ManagementSet& set) {
  if (&set == iNetImage) return;
  if (EventServicesHook* services = iNetImage->eventServices()) services->forgetHost(*this);
  iNetImage = &set;
  if (EventServicesHook* services = set.eventServices()) services->watchHost(*this);
}

void Host::saveYourself(OutFile& file) { saveYourself(file, nullptr); }

void Host::saveYourself(OutFile& file, const std::function<bool(const IntController*)>& written) {
  openBlock(file, "Host", refId());
  writeLLAttrs(iAttributes, file);
  state().saveYourself(file);
  std::vector<const IntController*> listed;
  for (const IntController* adapter : iControllers)
    if (!written || written(adapter)) listed.push_back(adapter);
  appendIdList(file, "iControllers: ", listed, refIdOf);
  file.endLine("iHostName: ");
  file.endLine("iHostLabel: ");
  writeResourceId(file, iResourceId);
  file.endLine("iOsVersion: ");
  file.endLine("iOsLevel: ");
  file.endLine("iType: ");
  file.line("iCompared: ", iCompared);
  file.line("iUniqueId: ", iUniqueId);
  writeRuleName(file, iRule);
  file.line("iDomainName: ", domainName());
  file.line("iShortName: ", shortName());
  file.line("iIPAddress: ", ipAddress());
  closeBlock(file);
}

void Host::exportYourself(OutFile& report, const std::string&) {
  std::string line = reportField(ipAddress()) + "|" + reportField(domainName()) + "|" +
                     reportField(shortName()) + "|";
  try {
    line += reportField(getAttribute(kName));
  } catch (const IException&) {
    ITrace::write("Unable to get name of host in Host::exportYourself");
  }
  line += "|" + reportField(stateText());
  if (!iNetImage->isLive()) {
    report.endLine(line + "|||||||");
    return;
  }
  struct Column {
    int attribute;
    const char* field;
  };
  static const Column kColumns[] = {{40, "OSType"},
                                    {41, "OSLevel"},
                                    {42, "OSVersion"},
                                    {49, "AgentMajorVersion"},
                                    {50, "AgentMinorVersion"},
                                    {37, "AgentVersion"}};
  for (const Column& column : kColumns) {
    line += "|";
    try {
      line += reportField(getAttribute(column.attribute));
    } catch (const IException&) {
      ITrace::write(std::string("Bad Host, ") + column.field);
    }
  }
  line += "|";
  try {
    line += reportField(ruleName());
  } catch (const IException&) {
    ITrace::write("Bad Host, ruleName");
  }
  report.endLine(line);
}

std::string Host::ruleName() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->name;
}

std::string Host::ruleClass() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->className;
}

StringColl Host::ruleNameAliases() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->aliases;
}

bool Host::validate(bool full) {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->validate(*this, full ? 1 : 0) != 0;
}

const std::string& Host::type() const {
  if (iRule == nullptr) throw IException("Host  does not have a type set (iRule == NULL)");
  return iRule->desc;
}

void Host::setType(const std::string& typeText) {
  KOVRA_CHECK(ManagementSet::rules() != nullptr, "NetworkImages::rules() != NULL");
  const HostRule* rule = ManagementSet::rules()->findHostRule(typeText);
  iRule = rule;
  // The name survives a retype: a host without RDE_Name could not be saved and reopened.
  std::unique_ptr<Attribute> name = iAttributes.take("RDE_Name");
  iAttributes.removeAll();
  for (auto& value : rule->defaultAttributes()) setAttribute(std::move(value));
  if (name) setAttribute(std::move(name));
}

void Host::identifyRule() {
  try {
    iRule = ManagementSet::rules() ? ManagementSet::rules()->findRule(*this) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

void Host::setRule(bool identify) {
  if (identify) {
    identifyRule();
    return;
  }
  try {
    iRule = ManagementSet::rules() ? ManagementSet::rules()->findHostRule(iTypeName) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

int Host::parmCompare(const std::string& attributeName, const std::string& value) const {
  const Attribute& attribute = iAttributes.elementWithKey(attributeName);
  return attribute.matches(value) ? 1 : 0;
}

void Host::setResourceId(const ResourceId& id) {
  const ResourceId former = std::exchange(iResourceId, id);
  iNetImage->refreshHostCollection(*this, former);
}

Host* Host::discoverHost() const {
  KOVRA_CHECK(NULL != iDiscoverHost, "( NULL != iDiscoverHost )");
  return iDiscoverHost;
}

void Host::setAttribute(std::unique_ptr<Attribute> attribute) {
  if (attribute) iAttributes.addOrReplace(std::move(attribute));
}

std::string Host::getAttribute(int attributeId) const {
  return iAttributes.withNumber(attributeId, "Host ").valueString();
}

std::string Host::nameOr(const std::string& fallback) const {
  try {
    return getAttribute(RDE_Name);
  } catch (const IException&) {
    return fallback;
  }
}

void Host::traceAttributes(std::vector<std::unique_ptr<Attribute>> attributes) {
  std::unique_lock lock(iTraceLock, traceLockTimeout);
  if (!lock.owns_lock()) throw IResourceExhausted("Host::traceAttributes - the host stayed locked");
  for (auto& attribute : attributes) {
    ITrace::write("Attribute name = " + attribute->name() +
                  ", attribute value = " + attribute->valueString());
    setAttribute(std::move(attribute));
  }
}

void Host::resolveResourceId() {
  if (isMissing()) return;
  auto log = [this](const std::string& text) {
    eventLog::instance().add(LoggedEvent(12, text, iResourceId.asString(), this));
  };
  auto nameText = [this] {
    try {
      return getAttribute(kName);
    } catch (const IException&) {
      return std::string();
    }
  };
  try {
    std::unique_ptr<ResourceList> listed = iAgentAccess->listResources(kHostResourceType);
    const std::size_t n = listed ? listed->numberOfElements() : 0;
    if (n != 0) setResourceId(listed->elements().front());
    if (n != 1) {
      log(resourceText(12062) + getAttribute(kName));
      log(resourceText(12099));
    }
  } catch (const IException&) {
    log(resourceText(12063) + nameText());
  }
}

void Host::askAgent() { iAgentAccess->listResources(kHostResourceType); }

std::unique_ptr<ResourceAttrs> Host::getHostResource() {
  return hostResourceOf(*iAgentAccess, iResourceId.asString(), this);
}

std::unique_ptr<ResourceAttrs> Host::hostResourceOf(LLAccess& agent, const std::string& deviceId,
                                                    Host* host) {
  try {
    std::unique_ptr<ResourceList> listed = agent.listResources(kHostResourceType);
    if (!listed || listed->isEmpty())
      throw IEmptyException("The collection is empty: the agent lists no host resource");
    if (listed->numberOfElements() > 1)
      eventLog::instance().add(LoggedEvent(
          12, "NetworkImages::discover - more than one resource listed in resource list", deviceId,
          host));
    return agent.getLocalAgentVersions(listed->elements().front());
  } catch (const IAccessError& e) {
    IAccessError again(e.text());
    for (std::size_t i = 1; i < e.textCount(); ++i) again.appendText(e.text(i));
    again.setErrorId(e.errorId());
    throw again;
  }
}

bool Host::updateState(std::uint8_t event, std::uint8_t) {
  return updateState(event, std::string());
}

bool Host::updateState(std::uint8_t event, const std::string& why) {
  if (!iNetImage->isOpened()) return false;
  std::lock_guard<std::mutex> guard(hostStateLock());
  // A loss puts the loops out of step before its mark shows: whoever finds the host missing (a
  // poll whose round the loss cut short, a window) finds its devices out of step as well. Only
  // this function moves the mark, and only under the lock held here.
  if (event == CE_Missing && !isMissing() && !iNetImage->discoverRunning()) putLoopsOutOfSync();
  HostState was;
  {
    std::lock_guard<std::mutex> marks(iStateLock);
    was = iState;
    // The record does not count a change of its missing mark alone (a return while the marks of
    // an earlier return were never cleared); for a host that change is its return all the same.
    if (!iState.update(event) && iState.iMissing == was.iMissing) return false;
    if (was.iMissing && !iState.iMissing) ++iFoundCount;
  }
  notify(stateChangedId);
  const std::string before = was.changeText();
  const std::string after = stateText();
  if (after == before) return true;
  std::string name;
  try {
    name = getAttribute(kName);
  } catch (const IException&) {
  }
  std::string message = name + ": " + resourceText(12135) + " " + resourceText(12126) + " " +
                        resourceText(12138) + " " + before + " " + resourceText(12133) + " " +
                        after;
  // A host that stayed down was logged once when it went; its return tells how many polls
  // found it still missing.
  const int failedPolls = iFailedPolls.exchange(0);
  if (was.iMissing && failedPolls > 0)
    message += " " + (failedPolls == 1 ? resourceText(12141)
                                       : formatText(12189, {std::to_string(failedPolls)}));
  if (event == CE_Missing && !why.empty()) message += " " + formatText(12179, {why});
  if (was.iMissing) {
    refreshNamesLater();
    iNetImage->addDomain(domainName());
  }
  // Again once the mark shows: a discovery that ended meanwhile put every loop back in step
  // before it could see the loss.
  if (!iNetImage->discoverRunning() && (event == CE_Missing || event == CE_Found))
    putLoopsOutOfSync();
  // Its return may come with changes, which a rediscovery draws; its loss has none to find.
  const bool asked =
      event == CE_Found && iDiscoveryPart.load() == kTaking && iNetImage->discoverRunning();
  Progress report(event == CE_Missing ? PK_HostLost : asked ? PK_HostFoundAsked : PK_TopologyEvent);
  report.iText = message;
  iNetImage->progress(&report);
  return true;
}

void Host::putLoopsOutOfSync() {
  for (IntController* adapter : iControllers) {
    const std::vector<Bus*> buses = adapter->buses();
    if (buses.empty()) adapter->setSync(false);
    for (Bus* bus : buses)
      if (bus) bus->setDevicesSync(false);
  }
}

bool Host::clearChanges() {
  {
    std::lock_guard<std::mutex> marks(iStateLock);
    if (!iState.clearChanges()) return false;
  }
  notify(stateChangedId);
  return true;
}

void Host::setHostName(const std::string& newName, bool checkAgent) {
  const std::string old = getAttribute(kName);
  // The agent is asked under the new name before anything is renamed, so that a host it does not
  // answer for stays exactly as it was.
  iAgentAccess->setHostName(newName.c_str());
  if (checkAgent && iNetImage->isLive()) {
    try {
      iAgentAccess->testConnection();
    } catch (...) {
      iAgentAccess->setHostName(old.c_str());
      throw;
    }
  }
  try {
    StringColl& names = iNetImage->hostNames();
    auto it = std::find(names.begin(), names.end(), old);
    if (it == names.end()) throw IException("host name not listed");
    *it = newName;
  } catch (const IException&) {
  }
  setAttribute(std::make_unique<StringAttribute>(kName, newName));
  refreshNamesLater();
}

void Host::refreshNames() {
  // The agent client asks the resolver and whether this host is missing: not under the lock.
  std::string domain = iAgentAccess->domainName();
  std::string shortName = iAgentAccess->shortHostName();
  std::string address = iAgentAccess->ipAddress();
  std::lock_guard<std::mutex> names(iStateLock);
  iDomainName = std::move(domain);
  iShortName = std::move(shortName);
  iIPAddress = std::move(address);
}

void Host::refreshNamesLater() {
  if (iAgentAccess->namesKnown()) {
    refreshNames();
    return;
  }
  // Until the resolver answers, the names that need no answer are taken now: an address is its
  // own, and a name holds its domain.
  std::string shortName = iAgentAccess->shortHostName();
  const bool isAddress = iAgentAccess->isIPAddress();
  std::string known = isAddress ? iAgentAccess->ipAddress() : iAgentAccess->domainName();
  {
    std::lock_guard<std::mutex> names(iStateLock);
    iShortName = std::move(shortName);
    (isAddress ? iIPAddress : iDomainName) = std::move(known);
  }
  const bool asked = iAgentAccess->askNames([later = iLater] {
    std::lock_guard<std::mutex> guard(later->lock);
    Host* host = later->host;
    if (host == nullptr) return;
    // Renamed meanwhile, the host may need another answer, asked for the same way.
    host->refreshNamesLater();
    host->iNetImage->addDomain(host->domainName());
    // Windows showing the names read them again; the host cannot go while they are told.
    host->notify(namesChangedId);
  });
  if (!asked) refreshNames();  // answered meanwhile
}

void Host::testConnectionLater() {
  static BackgroundJobs* const tests = new BackgroundJobs(kConnectionTests);
  // The test goes through a client of its own, so that it uses nothing of the host while it
  // waits. What it found is taken on the window's thread, which alone changes the host's
  // adapters and loops that a lost host puts out of sync; it reaches the host only if the host is
  // still there under that name.
  tests->run([later = iLater, name = iAgentAccess->hostName(), found = agentFoundCount()] {
    LLAccess::create(name, true, nullptr)
        ->testConnectionLater([later, name, found](bool reached, const std::string& why) {
          // A connection is no answer of the agent's: it may lose the host, never find it again.
          if (reached) return;
          postToWindow([later, name, found, why] {
            std::lock_guard<std::mutex> guard(later->lock);
            Host* host = later->host;
            if (host == nullptr || host->iAgentAccess->hostName() != name || host->isMissing())
              return;
            // Found again since the test began: what the test heard is older than that.
            if (host->agentFoundCount() != found) return;
            try {
              host->agentReachabilityChanged(false, why);
            } catch (const IException& e) {
              ITrace::write("Host::testConnectionLater: " + e.text());  // the set closed meanwhile
            }
          });
        });
  });
}

std::string Host::domainName() const {
  std::lock_guard<std::mutex> names(iStateLock);
  return iDomainName;
}

std::string Host::shortName() const {
  std::lock_guard<std::mutex> names(iStateLock);
  return iShortName;
}

std::string Host::ipAddress() const {
  std::lock_guard<std::mutex> names(iStateLock);
  return iIPAddress;
}

HostState Host::state() const {
  std::lock_guard<std::mutex> marks(iStateLock);
  return iState;
}

void Host::qualifyName(const std::string& domain) {
  try {
    setHostName(getAttribute(kName) + "." + domain);
  } catch (const IException&) {
  }
}

bool Host::addController(IntController* adapter) {
  const bool added = iControllers.add(adapter);
  adapter->addHost(this);
  return added;
}

bool Host::detachController(IntController* adapter) {
  // By key, or by identity when the adapter's key changed since it was added.
  const bool removed =
      iControllers.removeKey(adapter->resourceIdRef()) || iControllers.removeElement(adapter);
  adapter->removeHost(*this);
  return removed;
}

bool Host::removeController(IntController* adapter) { return iControllers.removeElement(adapter); }

bool Host::holdsController(const IntController* adapter) const {
  return iControllers.find(adapter->resourceId()) == adapter;
}

void Host::takeOverControllers(Host& other) {
  const std::vector<IntController*> adapters = other.iControllers.elements();
  for (IntController* adapter : adapters) {
    iControllers.add(adapter);
    adapter->setHost(this);
  }
  const std::vector<Network*> nets = other.managementSet().networks();
  for (Network* net : nets) {
    const std::vector<PhysicalDisk*> disks = net->physicalDisks().elements();
    for (PhysicalDisk* disk : disks) disk->replaceHost(this);
  }
  for (Network* net : nets) {
    const std::vector<LogicalDisk*> disks = net->logicalDisks().elements();
    for (LogicalDisk* disk : disks) disk->replaceHost(this);
  }
}

namespace {

// Every physical disk behind the host's adapters, in walking order (repeats kept).
template <class Visit>
void walkPhysicalDisks(const KeyedColl<IntController>& adapters, Visit visit) {
  for (IntController* adapter : adapters)
    for (LogicalDisk* logical : adapter->logicalDisks())
      for (PhysicalDisk* disk : logical->physicalDisks())
        if (!visit(disk)) return;
}

}  // namespace

PhysicalDisk* Host::physicalDisk(const std::string& name) const {
  PhysicalDisk* found = nullptr;
  walkPhysicalDisks(iControllers, [&](PhysicalDisk* disk) {
    try {
      if (disk->nameForHost(const_cast<Host*>(this)) == name) {
        found = disk;
        return false;
      }
    } catch (const IException&) {
    }
    return true;
  });
  if (found == nullptr) throw IAccessError("Physical Disk not found");
  return found;
}

KeyedColl<PhysicalDisk> Host::physicalDisks() const {
  KeyedColl<PhysicalDisk> disks;
  walkPhysicalDisks(iControllers, [&](PhysicalDisk* disk) {
    disks.add(disk);
    return true;
  });
  return disks;
}

StringColl Host::physicalDiskNames() const {
  StringColl names;
  walkPhysicalDisks(iControllers, [&](PhysicalDisk* disk) {
    try {
      names.push_back(disk->nameForHost(const_cast<Host*>(this)));
    } catch (const IException&) {
    }
    return true;
  });
  return names;
}

StringColl Host::logicalDiskLabels() const {
  StringColl labels;
  for (IntController* adapter : iControllers) {
    for (LogicalDisk* logical : adapter->logicalDisks()) {
      std::string label;
      try {
        label = logical->nameForHost(const_cast<Host*>(this));
        const std::string state = logical->stateText();
        if (!state.empty()) label += "  (" + state + ")";
      } catch (const IException&) {
        continue;
      }
      if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
    }
  }
  return labels;
}

StringColl Host::controllerNames() const {
  StringColl names;
  for (IntController* adapter : iControllers) {
    try {
      names.push_back(adapter->nameForHost(const_cast<Host*>(this)));
    } catch (const IException&) {
    }
  }
  return names;
}

std::string Host::agentOwnerName() const { return getAttribute(kName); }
bool Host::agentOwnerMissing() const { return isMissing(); }
void Host::agentReachabilityChanged(bool reachable, const std::string& why) {
  updateState(reachable ? CE_Found : CE_Missing, why);
}
bool Host::agentSetOpen() const { return iNetImage->isOpened(); }
bool Host::agentKillRequested() const { return iNetImage->killRequested(); }
bool Host::agentDiscoveryKilled() const { return iNetImage->discoveryKilled(); }
void Host::agentDiscoveryCallFailed(bool answered, const std::string& why) {
  if (iDiscoveryPart.load() == kNotTaking) return;
  std::string name;
  try {
    name = getAttribute(kName);
  } catch (const IException&) {
    name = agentAccess().hostName();
  }
  if (answered) {
    iNetImage->discoveryCallFailed(name, why);
  } else if (leaveDiscovery()) {
    iNetImage->hostNotReached(name, why);
  }
}

}  // namespace kovra
