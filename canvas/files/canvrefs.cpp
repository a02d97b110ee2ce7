// After every view store of a file was read: the references between the views become links.
// clang-format off
// Before any Qt header: the drawer model has a member named like a Qt keyword.
#include "model/drawer/drawer.h"
// clang-format on
#include <algorithm>
#include <vector>

#include "canvas/annot/annotation.h"
#include "canvas/canvas.h"
#include "canvas/files/check/reftable.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/files/viewfile.h"
#include "canvas/enclosure/vquad.h"

namespace kovra {
namespace {

using RefIndex = RefTable<part*>;

// Cable lists up to this long are put in order without the library's sort and its buffer.
constexpr std::size_t kShortCableList = 8;

// Ref_Ids are unique within one file; the first view read under a text wins.
RefIndex indexOf(const std::vector<ViewRefs>& entries) {
  RefIndex index;
  for (const ViewRefs& entry : entries) index.insert(entry.id, entry.view);
  return index;
}

part* lookUp(const RefIndex& index, const std::string& text) { return index.find(text); }

}  // namespace

void Canvas::resolveViewReferences(ViewRefMaps& maps) {
  // A large set links hundreds of thousands of views: the window shows how far, the cables' ends
  // and the devices' cable order taking the most of it.
  WorkSteps steps(*this, {1, 0.5, 1, 1, 0.5});
  const auto told = [this](std::size_t i, std::size_t total) {
    if (i % 4096 == 0) reportProgress(i, total);
  };
  const RefIndex connections = indexOf(maps.connections);
  const RefIndex devices = indexOf(maps.devices);
  const RefIndex annotations = indexOf(maps.annotations);
  const RefIndex enclosures = indexOf(maps.enclosures);
  const RefIndex drawers = indexOf(maps.drawers);
  const RefIndex quads = indexOf(maps.quads);
  steps.next();

  for (const ViewRefs& entry : maps.devices) {
    for (const std::string& text : maps.refsOf(entry)) {
      if (part* drawer = lookUp(drawers, text)) {
        static_cast<VDevice*>(entry.view)->setDrawer(static_cast<VEnclosure*>(drawer));
      }
    }
  }
  // Masters: devices, cables, enclosures, then other annotations, in separate passes.
  for (const RefIndex* masters : {&devices, &connections, &enclosures, &annotations}) {
    for (const ViewRefs& entry : maps.annotations) {
      for (const std::string& text : maps.refsOf(entry)) {
        if (part* master = lookUp(*masters, text)) {
          static_cast<Annotation*>(entry.view)->setMaster(master);
        }
      }
    }
  }
  // Slots keep their places: an entry that names no device view is an empty slot.
  for (const ViewRefs& entry : maps.drawers) {
    auto* drawer = static_cast<VDrawer*>(entry.view);
    for (const std::string& text : maps.refsOf(entry)) {
      if (lookUp(quads, text) || lookUp(annotations, text)) continue;
      drawer->takeReference(lookUp(devices, text));
    }
  }
  for (const ViewRefs& entry : maps.quads) {
    for (const std::string& text : maps.refsOf(entry)) {
      if (part* drawer = lookUp(drawers, text)) {
        static_cast<VQuad*>(entry.view)->setDrawer(static_cast<VDrawer*>(drawer));
      }
    }
  }
  for (const ViewRefs& entry : maps.drawers) {
    for (const std::string& text : maps.refsOf(entry)) {
      if (part* quad = lookUp(quads, text)) {
        static_cast<VDrawer*>(entry.view)->appendQuad(*static_cast<VQuad*>(quad));
      }
    }
  }
  steps.next();
  for (std::size_t c = 0; c < maps.connections.size(); ++c) {
    told(c, maps.connections.size());
    const ViewRefs& entry = maps.connections[c];
    auto* cable = static_cast<VConnectionView*>(entry.view);
    const std::span<const std::string> ends = maps.refsOf(entry);
    for (std::size_t i = 0; i < ends.size(); ++i) {
      part* end = lookUp(devices, ends[i]);
      if (!end) continue;
      if (i == 0) {
        cable->setStart(end);
      } else {
        cable->setEnd(end);
      }
      static_cast<VDevice*>(end)->connections().push_back(cable);
    }
  }
  // Each device lists its cables in the order its block records; cables it does not record
  // follow in the order they were linked.
  steps.next();
  std::vector<const part*> recorded;
  for (std::size_t d = 0; d < maps.devices.size(); ++d) {
    told(d, maps.devices.size());
    const ViewRefs& entry = maps.devices[d];
    std::vector<VConnection*>& linked = static_cast<VDevice*>(entry.view)->connections();
    if (linked.size() < 2) continue;
    // A device records a few cables: their order is kept in a short list, looked through.
    recorded.clear();
    for (const std::string& text : maps.refsOf(entry)) {
      part* cable = lookUp(connections, text);
      if (cable && std::find(recorded.begin(), recorded.end(), cable) == recorded.end()) {
        recorded.push_back(cable);
      }
    }
    const auto rankOf = [&](const VConnection* c) {
      return static_cast<std::size_t>(std::find(recorded.begin(), recorded.end(), c) -
                                      recorded.begin());
    };
    const auto before = [&](const VConnection* a, const VConnection* b) {
      return rankOf(a) < rankOf(b);
    };
    if (linked.size() > kShortCableList) {
      std::stable_sort(linked.begin(), linked.end(), before);
      continue;
    }
    // A short list (nearly every device's) is sorted in place, stably, with no buffer.
    for (std::size_t i = 1; i < linked.size(); ++i) {
      VConnection* const moving = linked[i];
      std::size_t j = i;
      for (; j > 0 && before(moving, linked[j - 1]); --j) linked[j] = linked[j - 1];
      linked[j] = moving;
    }
  }
  steps.next();
  for (const ViewRefs& entry : maps.quads) static_cast<VQuad*>(entry.view)->updateLabel(false);
  // One entry per slot, the slot views told their drawer view, the markers of the drawer and its
  // quadrants drawn.
  for (const ViewRefs& entry : maps.drawers) static_cast<VDrawer*>(entry.view)->finishRestore();
}

VEnclosure* Canvas::findDrawerView(const Drawer& drawer) const {
  for (const VNetwork* store : {&iRolledUpStore, &iVisibleStore, &iHiddenStore}) {
    for (part* p : store->enclosures()) {
      if (p->typeCode() != "Drawer") continue;
      auto* view = static_cast<VEnclosure*>(p);
      const Drawer* shown = view->drawer();
      if (!shown) continue;
      const ResourceId& a = shown->resourceId();
      const ResourceId& b = drawer.resourceId();
      if (a.TechCode == b.TechCode && a.MajorType == b.MajorType && a.MinorType == b.MinorType &&
          a.Rid == b.Rid) {
        return view;
      }
    }
  }
  return nullptr;
}

}  // namespace kovra
