// Which networks are on the drawing and which are hidden, hiding networks, and the preferences
// a new management set starts with.
#include <algorithm>

#include "canvas/base/viewprefs.h"
#include "canvas/canvas.h"
#include "canvas/enclosure/venclos.h"
#include "model/network/network.h"

namespace kovra {
namespace {

bool holds(const StringColl& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Networks met only through an enclosure view of the store join the names of its side, unless
// the name is already on either side.
void addEnclosureNetworks(const VNetwork& store, StringColl& side, const StringColl& other) {
  for (part* p : store.enclosures()) {
    for (Network* network : static_cast<VEnclosure*>(p)->networksOfDevices()) {
      if (!network) continue;
      if (!holds(side, network->name()) && !holds(other, network->name())) {
        side.push_back(network->name());
      }
    }
  }
}

}  // namespace

StringColl Canvas::visibleNetworkNames() const {
  StringColl visible = iVisibleStore.networkNames();
  const StringColl hidden = iHiddenStore.networkNames();
  addEnclosureNetworks(iVisibleStore, visible, hidden);
  return visible;
}

StringColl Canvas::hiddenNetworkNames() const {
  const StringColl visible = iVisibleStore.networkNames();
  StringColl hidden = iHiddenStore.networkNames();
  addEnclosureNetworks(iHiddenStore, hidden, visible);
  return hidden;
}

Canvas& Canvas::hideNetwork(Network& network) {
  iSelection.deselect(false);
  iHiddenStore.addAll(iVisibleStore.extractNetwork(&network));
  // A copy: an enclosure view following the network may move to the hidden store.
  const PartCollection enclosures = iVisibleStore.enclosures();
  for (part* p : enclosures) static_cast<VEnclosure*>(p)->followNetwork(network, false, {0, 0});
  refresh();
  return *this;
}

Canvas& Canvas::hideNetworks(const StringColl& names) {
  if (!iVisibleStore.enclosures().empty()) {
    // An enclosure view follows a network by the networks still on the drawing: they leave one
    // at a time.
    for (std::size_t i = 0; i < names.size(); ++i) {
      reportProgress(i, names.size());
      hideNetwork(*iManagementSet.network(names[i]));
    }
  } else {
    // Nothing follows: the views of all of them leave the drawing in one pass over its store.
    reportProgress(0, names.size());
    std::vector<const Network*> networks;
    networks.reserve(names.size());
    for (const std::string& name : names) networks.push_back(iManagementSet.network(name));
    iSelection.deselect(false);
    iHiddenStore.addAll(iVisibleStore.extractNetworks(networks));
    refresh();
  }
  reportProgress(names.size(), names.size());
  return *this;
}

Rect Canvas::networkBounds(const std::string& name) const {
  return iVisibleStore.bounds(iManagementSet.network(name));
}

Canvas& Canvas::loadPreferences() {
  const CanvasPreferences prefs = iPreferenceSource ? iPreferenceSource() : CanvasPreferences{};
  ViewPreferences::iDiskViewPreferencesPlanMode = prefs.diskLabelTypes;
  ViewPreferences::iDiskViewPreferencesLiveMode = prefs.diskLabelTypesLiveMode;
  ViewPreferences::iMSDefaultDiskType = prefs.defaultDiskType;
  ViewPreferences::iAdapterViewPreferencesPlanMode = prefs.adapterLabelTypes;
  ViewPreferences::iAdapterViewPreferencesLiveMode = prefs.adapterLabelTypesLiveMode;
  ViewPreferences::iMSDefaultAdapterType = prefs.defaultAdapterType;
  ViewPreferences::iDrawerViewPreferencesPlanMode = prefs.drawerLabelTypes;
  ViewPreferences::iDrawerViewPreferencesLiveMode = prefs.drawerLabelTypesLiveMode;
  ViewPreferences::iMSDefaultDrawerType = prefs.defaultDrawerType;
  ViewPreferences::iMSDrawerPopulateWithDisks = prefs.populateWithDisks;
  ViewPreferences::iShowPortInfoPlanMode = prefs.showPortInfo;
  ViewPreferences::iShowPortInfoLiveMode = prefs.showPortInfoLiveMode;
  ViewPreferences::iMSDefaultCableType = prefs.defaultCableType;
  ViewPreferences::iMSDefaultBoxColor = prefs.defaultBoxColor;
  iManagementSet.setName({});
  iManagementSet.setDescription({});
  iManagementSet.setAutoMonitor(prefs.autoMonitor);
  // The services start with the polling time the set had, then take the interval of the new
  // one; a profile without a polling time gives the first choice, as the settings' default is.
  EventServicesHook* services = iManagementSet.eventServices();
  if (services) services->start(iManagementSet);
  iManagementSet.setPollingTime(
      prefs.pollingTime.empty() ? NetworkImages::pollingTimeChoices().front() : prefs.pollingTime);
  if (services) services->setPollingInterval(iManagementSet.pollingInterval());
  iManagementSet.setDomains(prefs.domains);
  return *this;
}

}  // namespace kovra
