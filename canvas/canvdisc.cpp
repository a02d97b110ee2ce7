// Discovery results on the canvas: after the management set has merged a discovery into the
// model, every new device and cable gets its view, the views go to the drawing or wait in the
// hidden store, and networks that are entirely new are laid out and queued for showing.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "canvas/base/drawarea.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/gfx/detour.h"
#include "core/eventlog.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

constexpr int kRowWidth = 1000;
constexpr int kGap = 20;
constexpr std::uint8_t kUndrawnCable = 12;

// Names in the order they came, and a set of them to look them up.
struct NameList {
  NameList() = default;
  explicit NameList(const StringColl& names) {
    for (const std::string& name : names) add(name);
  }
  bool holds(const std::string& name) const { return set.count(name) != 0; }
  void add(const std::string& name) {
    if (set.insert(name).second) list.push_back(name);
  }
  StringColl list;
  std::unordered_set<std::string> set;
};

// Erases the listed parts from the collection in one pass.
void removeAll(PartCollection& views, const PartCollection& leaving) {
  if (leaving.empty()) return;
  const std::unordered_set<const part*> gone(leaving.begin(), leaving.end());
  std::erase_if(views, [&](part* p) { return gone.count(p) != 0; });
}

// Only these discovered devices are drawn on their own; empty slots live in their enclosure.
bool drawnOnItsOwn(std::uint8_t kind) {
  return kind == CT_PhysicalDisk || isControllerClass(kind) || kind == CT_UnknownDevice ||
         kind == CT_Blank;
}

// The view of a new device: its device view, a drawer view for an enclosure with enclosure
// services, none for anything else.
part* newDiscoveredView(NetworkResource& resource, Point at, Canvas& canvas) {
  const std::uint8_t kind = resource.whatClassAmI();
  if (kind == CT_SmartDrawer) return new VDrawer(static_cast<Drawer&>(resource), at, canvas, false);
  if (!drawnOnItsOwn(kind)) return nullptr;
  return newDeviceView(static_cast<PhysicalDevice&>(resource), at, canvas, false);
}

// Whether a new drawer view waits in the hidden store: it holds a device view other than a blank
// or an empty slot, and every such view belongs to a network that is not on the drawing.
bool drawerWaits(const VDrawer& drawer, const NameList& visible) {
  bool anyDevice = false;
  for (int slot : drawer.slotNumbers()) {
    const VDevice* device = drawer.deviceInSlot(slot);
    if (!device || device->partType() == PT_VBlank || device->partType() == PT_VEmpty) continue;
    anyDevice = true;
    const Network* network = device->network();
    if (!network || visible.holds(network->name())) return false;
  }
  return anyDevice;
}

// The views that rows of new views are placed by: adapters, disks, blanks, drawers, unknowns.
bool placedInRows(int type) {
  return type == PT_VAdapter || type == PT_VDisk || type == PT_VBlank || type == PT_VDrawer ||
         type == PT_VUnknown;
}

std::string networkName(const part& p) {
  const Network* network = p.network();
  return network ? network->name() : std::string();
}

// Places the views in rows of at most 1000 beyond `bottom`, 20 apart.
void placeInRows(const PartCollection& views, int bottom) {
  bool first = true;
  Point at;
  for (part* p : views) {
    if (!placedInRows(p->partType())) continue;
    const Rect b = p->boundingRect();
    if (first) {
      at = {b.width() / 2 + kGap, bottom + kGap + b.height() / 2};
      first = false;
    }
    if (p->partType() == PT_VDrawer) {
      static_cast<VDrawer*>(p)->moveCenterTo(at, false, true);
    } else {
      static_cast<VDevice*>(p)->moveCenterTo(at, false, true);
    }
    at.x += b.width() + kGap;
    if (at.x > kRowWidth) at = {0, at.y + b.height() + kGap};
  }
}

// A new cable drawn straight across other views would hide which devices it joins (a bypass of a
// disk taken out of its loop would run through that disk): it goes round every device and
// enclosure view of the drawing but its own ends and an enclosure holding one of them.
void routeRoundOthers(const PartCollection& joining, const VNetwork& drawing) {
  std::vector<const part*> views;
  for (const PartCollection* parts : {&drawing.bitmaps(), &drawing.enclosures(), &joining})
    for (const part* p : *parts)
      if (p->partType() != PT_VConnection) views.push_back(p);
  for (part* p : joining) {
    if (p->partType() != PT_VConnection) continue;
    auto* cable = static_cast<VConnectionView*>(p);
    if (cable->isRolledUp() || cable->isBent() || cable->start() == cable->end()) continue;
    cable->updateEnds();
    const Point from = cable->route().front(), to = cable->route().back();
    std::vector<Rect> obstacles;
    for (const part* view : views) {
      if (view == cable->start() || view == cable->end()) continue;
      const Rect box = view->boundingRect();
      if (!box.contains(from) && !box.contains(to)) obstacles.push_back(box);
    }
    const std::vector<Point> bends = detourAround(from, to, obstacles);
    if (!bends.empty()) cable->setRoute(bends);
  }
}

// The first of the new views of each device and of each drawer.
struct NewViews {
  std::unordered_map<const Device*, part*> ofDevice;
  std::unordered_map<const Drawer*, VDrawer*> ofDrawer;
};

}  // namespace

// The view of a cable end: a new device view first, then the stores.
static part* endViewOf(const Canvas& canvas, const PhysicalDevice* device,
                       const NewViews& newViews) {
  if (!device) return nullptr;
  const auto found = newViews.ofDevice.find(device);
  if (found != newViews.ofDevice.end()) return found->second;
  for (const VNetwork* store :
       {&canvas.rolledUpStore(), &canvas.hiddenStore(), &canvas.visibleStore()}) {
    if (VDevice* view = store->findDeviceView(device)) return view;
  }
  return nullptr;
}

// A new device view in a drawer's slot goes into that slot of the drawer's view: a new drawer
// view first, then one the stores hold.
static void linkToDrawerView(VModelDevice& view, const NewViews& newViews, Canvas& canvas) {
  const PhysicalDevice* device = view.physicalDevice();
  const Slot* slot = device ? device->slot() : nullptr;
  const Drawer* drawer = device ? device->drawer() : nullptr;
  if (!slot || !drawer) return;
  const auto found = newViews.ofDrawer.find(drawer);
  VDrawer* holder = found != newViews.ofDrawer.end() ? found->second : nullptr;
  for (const VNetwork* store :
       {&canvas.rolledUpStore(), &canvas.hiddenStore(), &canvas.visibleStore()}) {
    if (holder) break;
    holder = static_cast<VDrawer*>(store->findDrawerView(drawer));
  }
  if (holder) holder->placeDevice(view, slot->number());
}

// Whether the view already sits in the rolled-up store (a device in a shown drawer, a cable
// inside one).
static bool rolledUp(const part& p) {
  if (isDeviceViewType(p.partType())) return static_cast<const VDevice&>(p).isRolledUp();
  if (p.partType() == PT_VConnection) return static_cast<const VConnection&>(p).isRolledUp();
  return false;
}

namespace {

// While the set merges what a discovery found: its progress goes to the canvas's sink, and the
// drawing area keeps the picture it has, unpainted (when it paints at all); both end with it.
class WhileMerging {
 public:
  WhileMerging(NetworkImages& set, const Canvas& canvas, DrawingArea* area)
      : iSet(set), iHeld(area) {
    iSet.setMergeProgress(
        [&canvas](std::size_t done, std::size_t total) { canvas.reportProgress(done, total); });
  }
  WhileMerging(const WhileMerging&) = delete;
  WhileMerging& operator=(const WhileMerging&) = delete;
  ~WhileMerging() { iSet.setMergeProgress({}); }

 private:
  NetworkImages& iSet;
  const HeldPicture iHeld;
};

}  // namespace

Canvas& Canvas::processDiscover() {
  ITrace::write("Canvas::processDiscover() entry");
  PartCollection newViews;
  newViews.reserve(100);
  // The merge, the views made, the cables drawn, the new networks laid out and shown, the views
  // placed and labelled: the window shows how far the whole is. The merge changes the set as it
  // goes, for seconds on a large site: the drawing, which shows the set, keeps its last picture
  // until the merge is over. A rediscovery's merge takes the most of it.
  WorkSteps steps(*this, {4, 1, 1, 1, 1, 1, 1});
  DiscoverLists lists;
  {
    const WhileMerging merging(iManagementSet, *this, iDrawingArea);
    lists = iManagementSet.processDiscoverResults();
  }
  steps.next();
  ITrace::write(" There are " + std::to_string(lists.iNewNetworks.size()) + " new networks");
  ITrace::write(" There are " + std::to_string(lists.iNewDevices.size()) + " new devices");
  ITrace::write(" There are " + std::to_string(lists.iNewConnections.size()) + " new connections");

  Point at;
  const std::size_t devices = lists.iNewDevices.size();
  std::size_t made = 0;
  for (NetworkResource* resource : lists.iNewDevices) {
    if (made++ % 256 == 0) reportProgress(made - 1, devices);
    part* view = newDiscoveredView(*resource, at, *this);
    if (!view) continue;
    newViews.push_back(view);
    const Rect b = view->boundingRect();
    at.x += b.width();
    if (at.x > kRowWidth) {
      at.y += b.height();
      at.x = 0;
    }
  }

  steps.next();
  // The views are placed from here on; no view changes the network or device it shows.
  const VNetwork::Lookup visibleLookup(iVisibleStore), hiddenLookup(iHiddenStore),
      rolledUpLookup(iRolledUpStore);
  NewViews firstViews;
  for (part* p : newViews) {
    if (isDeviceViewType(p->partType())) {
      firstViews.ofDevice.emplace(static_cast<VDevice*>(p)->model(), p);
    } else if (p->partType() == PT_VDrawer) {
      firstViews.ofDrawer.emplace(static_cast<VDrawer*>(p)->drawer(), static_cast<VDrawer*>(p));
    }
  }

  // From here on every new view belongs to a store, whatever fails: the picture keeps up with
  // the model the merge has already changed.
  try {
    const std::size_t cables = lists.iNewConnections.size();
    std::size_t drawn = 0;
    for (Connection* connection : lists.iNewConnections) {
      if (drawn++ % 256 == 0) reportProgress(drawn - 1, cables);
      part* start = endViewOf(*this, connection->leftDevice(), firstViews);
      part* end = endViewOf(*this, connection->rightDevice(), firstViews);
      if (!start || !end) {
        ITrace::write("Invalid Connection");
        eventLog::instance().add(
            LoggedEvent(kUndrawnCable, resourceText(14870), connection->uniqueId()));
        continue;
      }
      newViews.push_back(new VConnectionView(connection, start, end, *this));
    }

    for (part* p : newViews) {
      if (p->partType() == PT_VDrawer) {
        static_cast<VDrawer*>(p)->placeModelDevices();
      } else if (isDeviceViewType(p->partType())) {
        linkToDrawerView(*static_cast<VModelDevice*>(p), firstViews, *this);
      }
    }

    const NameList visible(visibleNetworkNames());
    NameList hidden(hiddenNetworkNames());
    NameList newNames;
    for (const Network* network : lists.iNewNetworks) {
      if (!visible.holds(network->name()) && !hidden.holds(network->name())) {
        newNames.add(network->name());
      }
    }

    PartCollection visibleBound;
    PartCollection hiddenBound;
    NameList toShow;
    for (part* p : newViews) {
      if (p->partType() == PT_VDrawer) {
        (drawerWaits(*static_cast<VDrawer*>(p), visible) ? hiddenBound : visibleBound).push_back(p);
        continue;
      }
      if (isDeviceViewType(p->partType()) && static_cast<VDevice*>(p)->isRolledUp()) continue;
      const std::string name = networkName(*p);
      if (visible.holds(name)) {
        visibleBound.push_back(p);
        if (hidden.holds(name)) toShow.add(name);
      } else {
        hiddenBound.push_back(p);
      }
    }
    if (!toShow.list.empty()) addToShowList(toShow.list);

    PartCollection rolledUpCables;
    for (part* p : newViews) {
      if (p->partType() != PT_VConnection) continue;
      auto* cable = static_cast<VConnectionView*>(p);
      cable->updateType();
      if (cable->isRolledUp()) rolledUpCables.push_back(p);
      if (toShow.holds(networkName(*p))) cable->updateEnds();
    }
    removeAll(hiddenBound, rolledUpCables);
    removeAll(visibleBound, rolledUpCables);

    placeInRows(hiddenBound, iHiddenStore.boundingRect().maxY());
    iHiddenStore.addAll(hiddenBound);
    removeAll(newViews, hiddenBound);

    ConnectionRefColl disturbed = lists.iNewConnections;
    for (const Network* network : iManagementSet.allNetworks()) {
      const ConnectionRefColl& missing = network->missingConnections();
      disturbed.insert(disturbed.end(), missing.begin(), missing.end());
    }
    enforceDrawerInvariant(disturbed);

    toShow = NameList();
    hidden = NameList(hiddenNetworkNames());
    NameList layoutNames;
    for (const Network* network : lists.iNewNetworks) {
      if (hidden.holds(network->name())) toShow.add(network->name());
      if (newNames.holds(network->name())) layoutNames.add(network->name());
    }
    steps.next();
    layoutNetworks(layoutNames.list);
    steps.next();
    addToShowList(toShow.list);
    steps.next();

    placeInRows(visibleBound, iVisibleStore.boundingRect().maxY());
    routeRoundOthers(visibleBound, iVisibleStore);
    iVisibleStore.addAllShown(visibleBound, {0, 0});
    removeAll(newViews, visibleBound);
  } catch (...) {
    // Views not yet in a store go to the hidden store rather than being lost.
    PartCollection left;
    for (part* p : newViews) {
      if (!rolledUp(*p)) left.push_back(p);
    }
    iHiddenStore.addAll(left);
    throw;
  }

  steps.next();
  applyViewPreferences();
  growToFit();
  return *this;
}

// The view of a device that the canvas must have drawn, from the rolled-up, hidden and visible
// stores in that order; the assertion "vdevice!=NULL" fails when none holds one.
VDevice* Canvas::requiredDeviceView(const Device* device) const {
  VDevice* vdevice = nullptr;
  for (const VNetwork* store : {&iRolledUpStore, &iHiddenStore, &iVisibleStore}) {
    if ((vdevice = store->findDeviceView(device))) break;
  }
  if (!vdevice) assertionFailed("vdevice!=NULL", __PRETTY_FUNCTION__, __FILE__, __LINE__);
  return vdevice;
}

Canvas& Canvas::enforceDrawerInvariant(const ConnectionRefColl& connections) {
  // A blank of a planned drawer that a new cable reached goes back into its slot.
  for (PhysicalDevice* device : iManagementSet.dumbDrawerDevicesOnConnections(connections)) {
    VDevice* view = requiredDeviceView(device);
    VDrawer* holder = VDrawer::holding(*view);
    if (holder && device->slot()) holder->placeDevice(*view, device->slot()->number());
  }
  return *this;
}

}  // namespace kovra
