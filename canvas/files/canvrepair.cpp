// Repairs after a set was read: a live-mode set opened or merged as a plan loses what a plan
// cannot hold; drawers of older types saved by an older level are migrated with their cables.
// clang-format off
// Before any Qt header: the drawer model has a member named like a Qt keyword.
#include "model/drawer/drawer.h"
// clang-format on
#include <algorithm>
#include <locale>
#include <sstream>

#include "canvas/canvas.h"
#include "canvas/files/canvfile.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "model/network/network.h"
#include "platform/exception.h"

namespace kovra {

bool drawersNeedMigration(const VersionInfo& header) {
  // Read as a number whatever the program's locale; a text that is no number reads as 0.
  std::istringstream text(header.iRuleVersion);
  text.imbue(std::locale::classic());
  double ruleVersion = 0;
  if (!(text >> ruleVersion)) ruleVersion = 0;
  return ruleVersion < 1.4 &&
         versionBelow(header.iLoadVersion, "4.130");
}

void Canvas::convertSmartDrawers() {
  const std::vector<Drawer*> smart(iManagementSet.smartDrawers().begin(),
                                   iManagementSet.smartDrawers().end());
  PartCollection unwanted;
  for (Drawer* drawer : smart) {
    VEnclosure* view = findDrawerView(*drawer);
    if (drawer->rule()) {
      // Known to the rules: a plain drawer takes over its slots, in the same view. A drawer
      // without a view is converted all the same; there is only no view to tell.
      auto* plain = new DumbDrawer(*drawer);
      iManagementSet.addDumbDrawer(plain);
      if (view) {
        auto* drawerView = static_cast<VDrawer*>(view);
        drawerView->setDrawer(*plain);
        drawerView->rebuildSlotMarkers();
        drawerView->updateLabel(false);
      }
    } else if (view) {
      unwanted.push_back(view);
    }
  }
  for (part* view : unwanted) {
    iSelection.forget(view);
    for (VNetwork* store : {&iRolledUpStore, &iVisibleStore, &iHiddenStore}) {
      if (store->removePart(*view)) break;
    }
    delete view;
  }
  // What is left of the smart drawers (emptied by the conversion, or of unknown types) goes.
  for (Drawer* drawer : smart) iManagementSet.removeDrawer(drawer);
}

void Canvas::convertToPlan() {
  convertSmartDrawers();
  iManagementSet.clearDiscoveredState();
  for (VNetwork* store : {&iRolledUpStore, &iVisibleStore, &iHiddenStore}) {
    store->removeUnconnectedUnknowns();
  }
  const Network* fallback = iManagementSet.defaultNetwork();
  const std::vector<Network*> networks = iManagementSet.networks();
  if (std::find(networks.begin(), networks.end(), fallback) != networks.end() &&
      !iHiddenStore.viewsOfNetwork(fallback).empty()) {
    iShowList.push_back(fallback->name());
    startShowing(true);
  }
}

void Canvas::migrateDrawers(const PartCollection& leaveAlone) {
  PartCollection views;
  for (VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore}) {
    for (part* p : store->enclosures()) {
      if (p->partType() == PT_VDrawer &&
          std::find(leaveAlone.begin(), leaveAlone.end(), p) == leaveAlone.end()) {
        views.push_back(p);
      }
    }
  }
  for (part* p : views) {
    auto* view = static_cast<VDrawer*>(p);
    const std::vector<VDevice*> devices = view->devices();
    const DrawerChanges changes = view->drawer()->migrate395toC2();
    if (!changes.iAddedDevices.empty() || !changes.iRemovedDevices.empty()) {
      throw IException("Drawer::migrate395toC2 did an unexpected thing - " +
                       std::to_string(changes.iAddedDevices.size()) + " new devices " +
                       std::to_string(changes.iRemovedDevices.size()) + " deleted devices");
    }
    VDrawer::followCableChanges(*this, changes, nullptr, true);
    for (VDevice* device : devices) {
      if (!device) continue;
      for (VConnection* cable : device->connections()) {
        cable->updatePortLabels();
        cable->updateType();
        if (auto* line = dynamic_cast<VConnectionView*>(cable)) line->updateEnds();
      }
    }
  }
}

}  // namespace kovra
