// A live-mode set opened or merged as a plan: what a plan cannot hold is converted or dropped.
// clang-format off
// Before any Qt header: the drawer model has a member named like a Qt keyword.
#include "model/drawer.h"
// clang-format on
#include <algorithm>

#include "canvas/canvas.h"
#include "canvas/vdrawer.h"
#include "model/network.h"

namespace kovra {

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

}  // namespace kovra
