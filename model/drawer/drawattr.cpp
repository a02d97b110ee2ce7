// Drawer attributes: the drawer's own and those of its per-host alias records.
#include <chrono>

#include "core/attrtypes.h"
#include "model/disk/alias.h"
#include "model/check.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/mgmtset.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kName = 5;  // RDE_Name
constexpr int kDbState = 7;
constexpr int kRealState = 10;
constexpr int kSerialNumber = 38;
constexpr int kFailureSummary = 10800;
constexpr int kDisplayMessage = 150100;
const char* const kRealStateName = "RDE_RealState";
const char* const kLocationName = "RDE_LocationString";

// The host's name (its RDE_Name); false when it has none.
bool hostName(const Host* host, std::string& name) {
  if (host == nullptr) return false;
  try {
    name = host->getAttribute(kName);
    return true;
  } catch (const IException&) {
    return false;
  }
}

// Hosts are matched by name; a host without a name only matches itself.
bool sameHostName(const Host* a, const Host& b) {
  std::string nameA, nameB;
  const bool hasA = hostName(a, nameA);
  const bool hasB = hostName(&b, nameB);
  if (hasA && hasB) return nameA == nameB;
  return a == &b;
}

}  // namespace

void Drawer::setAttribute(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return;
  const bool realState = attribute->name() == kRealStateName;
  const auto value = static_cast<std::uint8_t>(readUnsignedValue(attribute->valueString()));
  iAttributes.addOrReplace(std::move(attribute));
  if (realState) iState.setRealState(value);
}

void Drawer::setAttribute(std::unique_ptr<Attribute> attribute, const std::string& name) {
  Host* host = iNetImages->host(name);
  KOVRA_CHECK(host != nullptr, "false");
  setAttribute(std::move(attribute), *host);
}

void Drawer::setAttribute(std::unique_ptr<Attribute> attribute, Host& host) {
  if (!attribute) return;
  if (attribute->name() == kLocationName) iLocationString = attribute->valueString();
  for (Alias* alias : iAliases) {
    if (alias->iHost && sameHostName(alias->iHost, host)) {
      alias->setAttribute(std::move(attribute));
      return;
    }
  }
  auto aliasNew = std::make_unique<Alias>();
  aliasNew->iHost = &host;
  aliasNew->setAttribute(std::move(attribute));
  iAliases.push_back(aliasNew.release());
}

std::string Drawer::getAttribute(int attributeId) const {
  return iAttributes.withNumber(attributeId, "Drawer ").displayValue();
}

Alias* Drawer::aliasForHostName(const std::string& name) const {
  for (Alias* alias : iAliases) {
    std::string aliasHost;
    if (hostName(alias->iHost, aliasHost) && aliasHost == name) return alias;
  }
  return nullptr;
}

std::string Drawer::hostAttribute(int attributeId, const std::string& name) const {
  Alias* alias = aliasForHostName(name);
  if (alias == nullptr) {
    ITrace::write("Drawer::attribute - no alias for host " + name);
    throw IException("Drawer" + std::string(" does not have alias "));
  }
  return alias->attributes().withNumber(attributeId, "Drawer ").displayValue();
}

AttributeColl& Drawer::attrs(Host& host) {
  for (Alias* alias : iAliases)
    if (alias->iHost == &host) return alias->attributes();
  std::string name;
  hostName(&host, name);
  ITrace::write("Drawer::attrs(): There is no alias for this host" + name);
  throw IException("Drawer " + std::string(" does not have alias "));
}

HostRefColl Drawer::hosts() const {
  HostRefColl result;
  for (Alias* alias : iAliases)
    if (alias->iHost) result.push_back(alias->iHost);
  return result;
}

namespace {

// Hands every attribute of the collection over to `store`, one after the other, while holding
// the drawer's attribute lock. A failure to store one is traced and the rest are still stored.
template <class Store>
void storeAll(std::timed_mutex& lock, AttributeColl& attributes, Store store) {
  std::vector<std::string> names;
  for (const Attribute& attribute : attributes) names.push_back(attribute.name());
  // Two discovery workers may store attributes of one drawer at once; the second one waits.
  std::lock_guard<std::timed_mutex> guard(lock);
  for (const std::string& name : names) {
    std::unique_ptr<Attribute> attribute = attributes.take(name);
    if (!attribute) continue;
    ITrace::write("Attribute name = " + attribute->name() +
                  ", attribute value = " + attribute->valueString());
    try {
      store(std::move(attribute));
    } catch (const IException& e) {
      ITrace::write("Drawer: attribute " + name + " not stored: " + e.text());
    }
  }
}

}  // namespace

void Drawer::setHostAttributes(AttributeColl& attributes, Host& host) {
  storeAll(iAttributeLock, attributes,
           [this, &host](std::unique_ptr<Attribute> a) { setAttribute(std::move(a), host); });
}

void Drawer::setAttributes(AttributeColl& attributes) {
  storeAll(iAttributeLock, attributes,
           [this](std::unique_ptr<Attribute> a) { setAttribute(std::move(a)); });
}

int Drawer::parmCompare(const std::string& name, const std::string& value) const {
  return iAttributes.elementWithKey(name).matches(value) ? 1 : 0;
}

std::string Drawer::serialNumber() const { return getAttribute(kSerialNumber); }
std::string Drawer::displayMessage() const { return getAttribute(kDisplayMessage); }
std::string Drawer::realStateAttribute() const { return getAttribute(kRealState); }
std::string Drawer::failureSummary() const { return getAttribute(kFailureSummary); }
std::string Drawer::dbState(const std::string& name) const { return hostAttribute(kDbState, name); }

std::unique_ptr<Attribute> Drawer::realStateFromAliases() {
  const Attribute* last = nullptr;
  for (Alias* alias : iAliases) {
    const Attribute* realState = alias->attributes().find(kRealStateName);
    if (realState == nullptr) continue;
    last = realState;
    const std::string text = realState->displayValue();
    if (text != resourceText(12024) && text != resourceText(12025)) {
      setDiscoverHost(alias->iHost);
      return realState->clone();
    }
  }
  return last ? last->clone() : nullptr;
}

std::string SmartDrawer::name(const std::string& hostName) const {
  return hostAttribute(kName, hostName);
}

bool SmartDrawer::hasResourceIdText(const std::string& text) const {
  return text == iResourceId.asString();
}

}  // namespace kovra
