#include "model/disk/diskalias.h"

#include <algorithm>

#include "core/checksum.h"
#include "core/fields.h"
#include "model/disk/alias.h"
#include "model/blocks.h"
#include "model/host/host.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kName = 5;

}  // namespace

void throwNoAlias() { throw IException("Disk  does not have alias "); }

DiskAliases::~DiskAliases() { removeAll(); }

Alias* DiskAliases::byHost(const Host* host) const {
  for (Alias* alias : iAliases)
    if (alias->iHost == host) return alias;
  return nullptr;
}

Alias* DiskAliases::byHostName(const std::string& hostName) const {
  for (Alias* alias : iAliases) {
    if (alias->iHost == nullptr) continue;
    if (alias->iHost->getAttribute(kName) == hostName) return alias;
  }
  return nullptr;
}

Alias& DiskAliases::recordOf(Host& host) {
  if (Alias* alias = byHost(&host)) return *alias;
  auto fresh = std::make_unique<Alias>();
  fresh->iHost = &host;
  iAliases.push_back(fresh.get());
  return *fresh.release();
}

void DiskAliases::store(std::unique_ptr<Attribute> value, Host& host) {
  recordOf(host).setAttribute(std::move(value));
}

const Alias& DiskAliases::namedRecord(const std::string& hostName) const {
  Alias* alias = byHostName(hostName);
  if (alias == nullptr) {
    ITrace::write("PhysicalDisk::attribute - no alias for host " + hostName);
    throwNoAlias();
  }
  return *alias;
}

std::string DiskAliases::hostAttribute(int attributeId, const std::string& hostName) const {
  std::string value;
  namedRecord(hostName).attribute(value, attributeId);
  return value;
}

std::string DiskAliases::hostShownAttribute(int attributeId, const std::string& hostName) const {
  return namedRecord(hostName).shownAttribute(attributeId);
}

AttributeColl& DiskAliases::attrs(Host& host) {
  if (Alias* alias = byHost(&host)) return alias->attributes();
  ITrace::write("PhysDisk::attrs(): There is no alias for this host" + host.getAttribute(kName));
  throwNoAlias();
}

HostRefColl DiskAliases::hosts() const {
  HostRefColl hosts;
  for (Alias* alias : iAliases)
    if (alias->iHost) hosts.push_back(alias->iHost);
  return hosts;
}

bool DiskAliases::add(Alias* alias) {
  if (alias == nullptr || std::find(iAliases.begin(), iAliases.end(), alias) != iAliases.end())
    return false;
  iAliases.push_back(alias);
  return true;
}

void DiskAliases::replaceHost(Host* host) {
  if (host == nullptr) return;
  for (Alias* alias : iAliases) {
    if (alias->iHost && alias->iHost->resourceId() == host->resourceId()) {
      alias->iHost = host;
      return;
    }
  }
}

void DiskAliases::remove(const Host* host) {
  if (Alias* alias = byHost(host)) erase(alias);
}

bool DiskAliases::erase(Alias* alias) {
  auto it = std::find(iAliases.begin(), iAliases.end(), alias);
  if (it == iAliases.end()) return false;
  iAliases.erase(it);
  delete alias;
  return true;
}

void DiskAliases::removeAll() {
  for (Alias* alias : iAliases) delete alias;
  iAliases.clear();
}

void DiskAliases::numberForSave() {
  for (Alias* alias : iAliases) alias->Ref_Id = std::to_string(StanzaCounter::next());
}

void DiskAliases::appendRefIdList(OutFile& file, std::string_view label) const {
  appendIdList(file, label, iAliases, refIdOf);
}

}  // namespace kovra
