#include "dialogs/facades/netfac.h"

#include <algorithm>
#include <unordered_set>

#include "core/attrvocab.h"
#include "model/host/controller.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/strings.h"

namespace kovra {

namespace {

// A step whose failure leaves its entry out and marks the lists incomplete.
template <class F>
void guardedStep(bool& incomplete, F step) {
  try {
    step();
  } catch (const IException&) {
    incomplete = true;
  }
}

}  // namespace

NetworkPropertiesFacade::NetworkPropertiesFacade(NetworkCanvas& canvas,
                                                 const std::string& networkName)
    : iCanvas(canvas),
      iPlanMode(canvas.planMode()),
      iName(networkName),
      iEnteredName(networkName),
      iNetwork(canvas.managementSet().network(networkName)) {
  iDefaultNetwork = iNetwork == canvas.managementSet().defaultNetwork();
  iDescription = iNetwork->description();
  if (!iPlanMode) iNetwork->syncText(iStatus);
  iState = iNetwork->state().summaryText();
  const StringColl visible = canvas.visibleNetworkNames();
  iShown = std::find(visible.begin(), visible.end(), iName) != visible.end();
  gatherAdapters();
  if (!iPlanMode) gatherLogicalDisks();
}

void NetworkPropertiesFacade::gatherAdapters() {
  std::vector<Controller*> adapters(iNetwork->controllers().begin(), iNetwork->controllers().end());
  guardedStep(listsIncomplete, [&] {
    for (Controller* missing : iNetwork->missingControllers()) adapters.push_back(missing);
  });
  std::unordered_set<std::string> listed;
  for (Controller* adapter : adapters) {
    if (iPlanMode) iAdapterNames.push_back(adapter->uniqueId());
    const std::vector<Host*> hosts(adapter->hosts().begin(), adapter->hosts().end());
    for (Host* host : hosts) {
      // Hosts carry their name from creation: a host without one ends the construction.
      const std::string hostName = host->getAttribute(RDE_Name);
      if (!iPlanMode) {
        guardedStep(listsIncomplete,
                    [&] { iAdapterNames.push_back(hostName + ":" + adapter->name(hostName)); });
      }
      if (listed.insert(hostName).second) iHostNames.push_back(hostName);
    }
  }
}

void NetworkPropertiesFacade::gatherLogicalDisks() {
  std::vector<LogicalDisk*> disks(iNetwork->logicalDisks().begin(), iNetwork->logicalDisks().end());
  guardedStep(listsIncomplete, [&] {
    for (LogicalDisk* missing : iNetwork->missingLogicalDisks()) disks.push_back(missing);
  });
  for (LogicalDisk* disk : disks) {
    const std::string detail = disk->stateText();
    const std::string suffix = detail.empty() ? std::string() : " (" + detail + ")";
    // Each host is a step of its own: a host that cannot name the disk leaves the others'
    // entries in the list.
    for (const std::string& hostName : disk->hosts()) {
      guardedStep(listsIncomplete, [&] {
        iLogicalDiskNames.push_back(hostName + ":" + disk->name(hostName) + suffix);
      });
    }
  }
}

bool NetworkPropertiesFacade::isBlankName(const std::string& name) { return strip(name).empty(); }

void NetworkPropertiesFacade::setName(const std::string& name) {
  nameChangeFailed = false;
  iEnteredName = name;
  if (name == iName) return;
  try {
    // A nameless network would be a blank row of the navigator that no lookup by name finds.
    if (isBlankName(name)) throw IException("A network name must not be blank", 0);
    iNetwork->setName(name);
  } catch (const IException&) {
    nameChangeFailed = true;
    throw;
  }
  iName = name;
}

void NetworkPropertiesFacade::setDescription(const std::string& text) {
  if (text == iDescription) return;
  iDescription = text;
  iNetwork->setDescription(text);
}

void NetworkPropertiesFacade::showNetwork() {
  if (iShown) return;
  iShown = true;
  iCanvas.addToShowList({iNetwork->name()});
}

void NetworkPropertiesFacade::hideNetwork() {
  if (!iShown) return;
  iShown = false;
  iCanvas.hideNetwork(*iNetwork);
}

void NetworkPropertiesFacade::highlightAdapters(const StringColl& entries) {
  iCanvas.highlightAdapters(entries);
  adaptersHighlighted = true;
}

void NetworkPropertiesFacade::unhighlightAdapters() {
  if (adaptersHighlighted) iCanvas.clearSelection();
}

StringColl NetworkPropertiesFacade::adaptersForHosts(const StringColl& hostNames) const {
  StringColl entries;
  NetworkImages& set = iCanvas.managementSet();
  for (const std::string& hostName : hostNames) {
    Host* host = set.host(hostName);
    for (IntController* adapter : host->controllers()) {
      if (iPlanMode) {
        entries.push_back(adapter->uniqueId());
        continue;
      }
      try {
        entries.push_back(hostName + ":" + adapter->name(hostName));
      } catch (const IException&) {
        // An adapter without a name for this host has no entry in the list either.
      }
    }
  }
  return entries;
}

}  // namespace kovra
