#include "dialogs/facades/hostsmed.h"

#include <algorithm>

#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

bool holds(const StringColl& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void addOnce(StringColl& names, const std::string& name) {
  if (!holds(names, name)) names.push_back(name);
}

void drop(StringColl& names, const std::string& name) {
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

std::string trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

const StringColl kNone;

}  // namespace

std::function<std::string()> SetHostsOwner::hostCheck(const std::string& name) {
  return iSet.hostCheck(name);
}

bool SetHostsOwner::addHost(const std::string& name) { return iSet.addHost(name) != nullptr; }

void SetHostsOwner::removeHost(const std::string& name) {
  try {
    iSet.removeHost(name);
  } catch (const IException& e) {
    ITrace::write(" removeHost failed for: " + name + " (" + e.text() + ")");
    throw;
  }
}

bool SetHostsOwner::isPlanMode() const { return !iSet.isLive(); }

StringColl SetHostsOwner::domains() const { return iSet.domains(); }

void MSHostsMediator::initMediator() { iAtOpening = hosts(); }

StringColl MSHostsMediator::hosts() const {
  StringColl shown = iHosts ? *iHosts : kNone;
  for (const std::string& name : iDeletedHosts) drop(shown, name);
  return shown;
}

std::string MSHostsMediator::addHost(std::string typed, const std::string& domain) {
  return addChecked(iOwner.hostCheck(nameToCheck(typed, domain))());
}

std::string MSHostsMediator::nameToCheck(const std::string& typed, const std::string& domain) {
  std::string name = qualify(trim(typed), domain);
  if (name.empty()) throw IInvalidParameter("A host name is needed.");
  return name;
}

std::string MSHostsMediator::addChecked(const std::string& name) {
  // A host marked for deletion is still in the set, with everything its devices know of it.
  if (holds(iDeletedHosts, name)) {
    drop(iDeletedHosts, name);
    return name;
  }
  if (!iOwner.addHost(name)) throw IInvalidRequest("The set holds the host " + name + " already.");
  if (!holds(iAtOpening, name)) addOnce(iAddedHosts, name);
  return name;
}

void MSHostsMediator::deleteHost(const std::string& name) {
  if (holds(iAtOpening, name)) {
    addOnce(iDeletedHosts, name);
    return;
  }
  iOwner.removeHost(name);
  drop(iAddedHosts, name);
}

void MSHostsMediator::applyDeletions() {
  for (const std::string& name : iDeletedHosts) {
    try {
      iOwner.removeHost(name);
    } catch (const IException&) {
      ITrace::write(" removeHosts operation failed.");
    }
  }
  iDeletedHosts.clear();
}

bool MSHostsMediator::canDelete(const std::string& name) const {
  if (iOwner.isPlanMode()) return true;
  // A host added in this run has no devices yet: it is an orphan too.
  return holds(iAddedHosts, name) || (iOrphans && holds(*iOrphans, name));
}

std::string MSHostsMediator::domainOf(const std::string& hostName, const StringColl& domains) {
  const std::size_t dot = hostName.find('.');
  if (dot == std::string::npos) return std::string();
  const std::string suffix = hostName.substr(dot + 1);
  for (const std::string& domain : domains)
    if (lower(domain) == lower(suffix)) return domain;
  return std::string();
}

std::string MSHostsMediator::qualify(const std::string& name, const std::string& domain) {
  if (domain.empty() || name.empty() || name.find('.') != std::string::npos) return name;
  return name + "." + domain;
}

void rollBackHosts(NetworkImages& set, const StringColl& added) {
  if (!added.empty()) {
    ITrace::write(" Removing added hosts");
    for (const std::string& name : added) {
      try {
        set.removeHost(name);
      } catch (const IException&) {
        ITrace::write(" removeHosts operation failed.");
      }
    }
  }
  ITrace::write(" MSHostWn CANCEL processing complete.");
}

}  // namespace kovra
