// Merging a second management-set file into the open one.
// clang-format off
// Before any Qt header: the drawer model has a member named like a Qt keyword.
#include "model/drawer/drawer.h"
// clang-format on
#include <algorithm>

#include "canvas/canvas.h"
#include "canvas/files/canvfile.h"
#include "canvas/enclosure/vencview.h"
#include "canvas/files/viewfile.h"
#include "canvas/enclosure/vquad.h"
#include "model/drawer/blank.h"
#include "model/host/controller.h"
#include "model/drawer/empty.h"
#include "model/host/host.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

void Canvas::refuseClashes(const NetworkImages& source) const {
  // A device or drawer under an identifier the open set uses already would break the open set's
  // collections once handed over: such a file is refused while nothing has changed.
  const auto refuse = [&](const NetworkResource& r) {
    const ResourceId& id = r.resourceId();
    const bool held =
        (r.whatClassAmI() == CT_DumbDrawer || r.whatClassAmI() == CT_SmartDrawer)
            ? iManagementSet.dumbDrawers().find(id) || iManagementSet.smartDrawers().find(id)
            : iManagementSet.find(&r) != nullptr;
    if (!held) return;
    IAccessError error(resourceText(14175), 1);
    error.appendText(iFileName + ": " + r.resourceId().asString() +
                     " is the identifier of a device of the open set");
    throw error;
  };
  for (Network* network : source.networks()) {
    for (auto* d : network->physicalDisks()) refuse(*d);
    for (auto* d : network->controllers()) refuse(*d);
    for (auto* d : network->unknowns()) refuse(*d);
    for (auto* d : network->blanks()) refuse(*d);
    for (auto* d : network->empties()) refuse(*d);
  }
  for (Drawer* drawer : source.drawers()) refuse(*drawer);
}

void Canvas::mergeManagementSet() {
  const bool planMode = iAppPlanMode != 0;
  // The drawer views of the open set, which the migration of older drawers leaves alone.
  PartCollection ownDrawers;
  for (VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore}) {
    ownDrawers.insert(ownDrawers.end(), store->enclosures().begin(), store->enclosures().end());
  }
  CheckedSetFile checked = checkSetFile(*this, iFileName, planMode, kMergeTexts);
  InFile& file = *checked.file;
  const bool liveFile = checked.header.iNetMode != "Planned";
  const int openCase = planMode ? (liveFile ? 1 : 0) : (liveFile ? 2 : 3);
  file.readObject();  // the file's Canvas stanza: the open set keeps its defaults

  // Everything is read into objects of the merge's own; the open set changes only when all of it
  // was read. Declared in this order so that views go before the set whose devices they show.
  NetworkImages source(NetworkImages::rules(),
                       planMode ? NetworkImages::planMode : NetworkImages::liveMode, std::string(),
                       1);
  source.setMergeTarget(&iManagementSet);
  source.setFileLoadVersion(checked.header.iLoadVersion);
  VNetwork rolledUp;
  VNetwork waiting;
  // What is not handed over (all of it when the merge is refused) goes from both stores at once:
  // a device view of one deletes the cables still ending at it, which the other may list. Drawer
  // views first, leaving their slot views to the rest.
  struct Leftovers {
    VNetwork& rolledUp;
    VNetwork& waiting;
    ~Leftovers() {
      canvasClosing = 1;
      VNetwork::deleteDrawerViews({&rolledUp, &waiting});
      canvasClosing = 0;
      VNetwork::deleteParts({&rolledUp, &waiting});
    }
  } leftovers{rolledUp, waiting};
  readSet(checked, source, openCase == 1);
  readViews(checked, source, {&rolledUp, &waiting, &waiting}, false);
  // The file's quadrant views go with the first of its networks placed, even without devices.
  for (part* p : waiting.enclosures()) {
    if (p->typeCode() == "Quad") static_cast<VQuad*>(p)->setMerged(true);
  }
  if (openCase == 1) {
    source.clearDiscoveredState();
    rolledUp.removeUnconnectedUnknowns();
    waiting.removeUnconnectedUnknowns();
  } else if (openCase == 2) {
    std::vector<Network*> duplicates;
    VNetwork::dropDuplicateNetworks(iManagementSet, {&rolledUp, &waiting}, duplicates);
    StringColl names;
    for (Network* network : duplicates) names.push_back(network->name());
    // Taken out whole, whatever their state: a network left holding only the logical disks of
    // the dropped devices would clash with the open set's own.
    for (const std::string& name : names) source.dropNetwork(name);
  }

  // A planned file's drawers and devices are named and numbered on as new ones of the open set
  // would be, so none repeats a name or an identifier the open set holds (the devices once their
  // networks are handed over, below).
  const bool renumber = openCase == 0;
  if (renumber) {
    ResourceCounters& counters = iManagementSet.counters();
    for (Drawer* drawer : source.dumbDrawers()) {
      drawer->setUniqueId(counters.nextDrawerName());
      ResourceId id;
      counters.nextDrawerId(id);
      drawer->setResourceId(id);
    }
  } else {
    refuseClashes(source);
  }

  // The hand-over: drawers, networks, hosts, then the views.
  iOpenCase = openCase;
  setMode(planMode ? CM_Plan : CM_Live);
  const std::vector<Drawer*> smart(source.smartDrawers().begin(), source.smartDrawers().end());
  const std::vector<Drawer*> plain(source.dumbDrawers().begin(), source.dumbDrawers().end());
  for (Drawer* drawer : smart) iManagementSet.addSmartDrawer(drawer);
  for (Drawer* drawer : plain) iManagementSet.addDumbDrawer(drawer);
  const std::vector<Network*> merged = source.networks();
  for (Network* network : merged) {
    iManagementSet.mergeNetwork(network);
    if (renumber) network->setUniqueId();
  }
  for (Host* host : source.hostList()) iManagementSet.mergeHost(host);
  rolledUp.updateLabels();
  waiting.updateLabels();
  bool dropped = rolledUp.moveInto(iRolledUpStore);
  dropped = waiting.moveInto(iHiddenStore) || dropped;
  if (dropped) showMessage(17500, resourceText(17501));
  // By name: taking away the views of what is missing may drop a network it emptied.
  StringColl mergedNames;
  for (Network* network : merged) mergedNames.push_back(network->name());
  if (openCase == 1) {
    deleteMissing();
    convertSmartDrawers();
  }
  if (drawersNeedMigration(checked.header)) migrateDrawers(ownDrawers);
  for (const std::string& name : mergedNames) {
    const std::vector<Network*>& kept = iManagementSet.allNetworks();
    if (std::none_of(kept.begin(), kept.end(), [&](Network* n) { return n->name() == name; })) {
      continue;
    }
    ITrace::write(" Adding network " + name);
    iShowList.push_back(name);
  }
  // With no network to place, enclosure views still waiting go below everything drawn, where
  // the user finds them.
  if (iShowList.empty()) {
    for (part* p : PartCollection(iHiddenStore.enclosures())) {
      auto* view = static_cast<VEnclosureView*>(p);
      const Rect bounds = view->boundingRect();
      const Point target{10, drawingExtent(false).maxY() + bounds.height()};
      view->moveCenterTo(view->center() + (target - bounds.minPoint()), true, false);
    }
  }
  startShowing(true);
  ITrace::write("In get: Canvas Status - " + std::to_string(static_cast<int>(iToolMode)));
  iManagementSet.resolveStorageNetworks();
  iManagementSet.notifyObservers(NetworkImages::networkChangedId);
}

}  // namespace kovra
