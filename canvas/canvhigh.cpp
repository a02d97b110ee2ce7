// Pointing objects out for the windows outside the canvas (their views become the selection) and
// deleting whole networks with their views.
#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/venclos.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {
namespace {

// The value a device view is looked up by; empty when the model cannot answer.
using KeyOf = std::function<std::string(const VModelDevice&)>;

std::string safely(const std::function<std::string()>& read) {
  try {
    return read();
  } catch (const IException&) {
    return {};
  }
}

}  // namespace

Canvas& Canvas::highlightNetwork(const std::string& name) {
  // A name the set does not hold raises the set's not-found failure before anything changes.
  return highlightNetworks({iManagementSet.network(name)});
}

Canvas& Canvas::highlightNetworks(const std::vector<Network*>& networks) {
  iSelection.selectOnly(nullptr);
  for (Network* network : networks) {
    for (VNetwork* store : {&iVisibleStore, &iHiddenStore}) {
      iSelection.addAll(store->viewsOfNetwork(network));
    }
    for (VNetwork* store : {&iVisibleStore, &iHiddenStore}) {
      for (part* e : store->enclosures()) {
        if (static_cast<VEnclosure*>(e)->belongsToNetwork(*network)) iSelection.add(e);
      }
    }
    const Rect b = iVisibleStore.bounds(network);
    const int w = visibleRect().width();
    centerOn({b.minX() + w / 2, (b.minY() + b.maxY()) / 2});
  }
  return *this;
}

// The views of the type whose value equals one of the keys; whether one lay in the hidden store.
static PartCollection findViews(
    const Canvas& canvas, PartType type, const StringColl& keys,
    const std::function<bool(const VModelDevice&, const std::string&)>& matches, bool& hidden) {
  PartCollection found;
  hidden = false;
  for (const std::string& key : keys) {
    for (const VNetwork* store :
         {&canvas.visibleStore(), &canvas.rolledUpStore(), &canvas.hiddenStore()}) {
      for (part* p : store->bitmaps()) {
        if (p->partType() != type) continue;
        if (!matches(static_cast<const VModelDevice&>(*p), key)) continue;
        found.push_back(p);
        if (store == &canvas.hiddenStore()) hidden = true;
      }
    }
  }
  return found;
}

Canvas& Canvas::highlightDisks(const StringColl& keys) {
  const bool plan = iCanvasMode == CM_Plan;
  bool hidden = false;
  const PartCollection found = findViews(
      *this, PT_VDisk, keys,
      [plan](const VModelDevice& view, const std::string& key) {
        PhysicalDevice* disk = view.physicalDevice();
        return safely([&] { return plan ? disk->uniqueId() : disk->serialNumber(); }) == key;
      },
      hidden);
  if (hidden) showMessage(14155, resourceText(14157));
  iSelection.select(found);
  return *this;
}

Canvas& Canvas::highlightAdapters(const StringColl& keys) {
  const bool live = iCanvasMode == CM_Live;
  bool hidden = false;
  const PartCollection found = findViews(
      *this, PT_VAdapter, keys,
      [live](const VModelDevice& view, const std::string& key) {
        auto* adapter = static_cast<IntController*>(view.physicalDevice());
        if (!live) return adapter->uniqueId() == key;
        const std::size_t colon = key.find(':');
        if (colon == std::string::npos) return false;
        const std::string host = strip(key.substr(0, colon));
        const std::string name = strip(key.substr(colon + 1));
        return safely([&] { return adapter->name(host); }) == name && !name.empty();
      },
      hidden);
  if (hidden) showMessage(14155, resourceText(14156));
  iSelection.select(found);
  return *this;
}

Canvas& Canvas::deleteNetworks(const StringColl& names) {
  for (const std::string& name : names) deleteNetwork(*iManagementSet.network(name));
  return *this;
}

void Canvas::deleteParts(const PartCollection& parts) {
  // Cables first: a device view takes its own cables with it, and a cable must not be deleted
  // twice. Every view leaves the selection before it goes.
  PartCollection cables;
  PartCollection others;
  for (part* p : parts) (p->partType() == PT_VConnection ? cables : others).push_back(p);
  for (part* p : cables) {
    iSelection.forget(p);
    delete p;
  }
  for (part* p : others) {
    iSelection.forget(p);
    if (isDeviceViewType(p->partType())) {
      deleteDeviceView(static_cast<VModelDevice*>(p));
    } else {
      delete p;
    }
  }
}

Canvas& Canvas::deleteNetwork(Network& asked) {
  // The question runs the event loop, where a discovery's merge may replace or delete networks:
  // only the name is kept across it, and the network is looked up again after the answer. One
  // that has left the set meanwhile is not deleted.
  const std::string name = asked.name();
  if (!askQuestion(14716, 14717)) return *this;
  Network* found = nullptr;
  try {
    found = iManagementSet.network(name);
  } catch (const IException&) {
    ITrace::write("Canvas::deleteNetwork - " + name + " left the set during the question");
    return *this;
  }
  Network& network = *found;
  // In a live set only what discovery no longer finds may go: a network found again meanwhile
  // stays as it is.
  if (mode() == CM_Live && network.state().iMissing == 0) {
    ITrace::write("Canvas::deleteNetwork - " + name + " was found again during the question");
    return *this;
  }
  iSelection.selectOnly(nullptr);
  // Every drawer gives up the network's devices, which leaves their slots empty; a drawer that
  // held devices of this network alone goes with it. A drawer that refuses to let one go gets
  // back what it gave up, and nothing else has changed.
  PartCollection drawers;
  for (VNetwork* store : {&iRolledUpStore, &iVisibleStore, &iHiddenStore}) {
    for (part* p : PartCollection(store->enclosures())) {
      if (p->partType() == PT_VDrawer) drawers.push_back(p);
    }
  }
  PartCollection doomedDrawers;
  struct Emptied {
    VDrawer* drawer;
    VDevice* device;
    int slot;
  };
  std::vector<Emptied> emptied;
  try {
    for (part* p : drawers) {
      auto* drawer = static_cast<VDrawer*>(p);
      std::vector<Network*> networks = drawer->networksOfDevices();
      std::erase(networks, nullptr);
      if (networks.size() == 1 && networks.front()->name() == network.name()) {
        doomedDrawers.push_back(p);
      }
      for (int slot : drawer->slotNumbers()) {
        VDevice* device = drawer->deviceInSlot(slot);
        if (!device || device->network() != &network) continue;
        drawer->removeDevice(*device);
        emptied.push_back({drawer, device, slot});
      }
    }
  } catch (const IException&) {
    for (auto it = emptied.rbegin(); it != emptied.rend(); ++it) {
      it->drawer->addDevice(*it->device, it->slot);
    }
    throw;
  }
  PartCollection parts;
  for (VNetwork* store : {&iRolledUpStore, &iVisibleStore, &iHiddenStore}) {
    const PartCollection views = store->viewsOfNetwork(&network);
    parts.insert(parts.end(), views.begin(), views.end());
  }
  iRolledUpStore.takeNetwork(&network);
  iVisibleStore.extractNetwork(&network);
  iHiddenStore.takeNetwork(&network);
  // Blanks and empty slots held by an enclosure view stay its own; loose ones go too.
  PartCollection doomed;
  for (part* p : parts) {
    const bool placeholder = p->partType() == PT_VBlank || p->partType() == PT_VEmpty;
    if (!placeholder || !static_cast<VDevice*>(p)->drawerView()) doomed.push_back(p);
  }
  deleteParts(doomed);
  for (part* p : doomedDrawers) {
    iSelection.forget(p);
    delete p;
  }
  // The network's models went with their views; the set works its networks out again, so the
  // network that is left without them is dropped.
  iManagementSet.resolveStorageNetworks();
  refresh();
  return *this;
}

}  // namespace kovra
