// Deleting from the drawing: the selection (each part the way its kind needs, the annotations that
// followed it only when the user agrees, the parts that may not go reported), what the last
// discovery did not find, and accepting a discovery's changes.
#include <QMessageBox>
#include <algorithm>
#include <deque>

#include "canvas/annot/annotation.h"
#include "canvas/canvas.h"
#include "canvas/cable/vconnect.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/vdrawer.h"
#include "platform/restext.h"

namespace kovra {
namespace {

constexpr int kAnnotationsTitle = 15555;
constexpr int kAnnotationsText = 15556;
constexpr int kRefusedTitle = 15557;
constexpr int kRefusedText = 15558;
constexpr int kQuadsRefusedTitle = 15589;
constexpr int kQuadsRefusedText = 15590;
constexpr int kAcknowledgeTitle = 14159;
constexpr int kAcknowledgeText = 14160;

bool holdsPart(const PartCollection& parts, const part* p) {
  return std::find(parts.begin(), parts.end(), p) != parts.end();
}

// The annotations that follow the part or anything deleted with it (a drawer's slot devices, a
// device's cables), each once, in the order first met.
void gatherAnnotations(part& p, PartCollection& annotations) {
  std::deque<part*> work{&p};
  while (!work.empty()) {
    part* q = work.front();
    work.pop_front();
    if (q->partType() == PT_VDrawer) {
      for (VDevice* d : static_cast<VDrawer*>(q)->devices()) {
        if (d && d->isDeletable()) work.push_back(d);
      }
    } else if (isDeviceViewType(q->partType())) {
      for (VConnection* c : static_cast<VDevice*>(q)->connections()) {
        if (c->isDeletable()) work.push_back(c);
      }
    }
    for (Annotation* a : q->associations()) {
      if (holdsPart(annotations, a)) continue;
      annotations.push_back(a);
      work.push_back(a);
    }
  }
}

// The view of the device in any of the three stores; none when it is gone.
VDevice* viewOf(Canvas& canvas, const Device* model) {
  for (VNetwork* store : {&canvas.rolledUpStore(), &canvas.visibleStore(), &canvas.hiddenStore()}) {
    if (VDevice* view = store->findDeviceView(model)) return view;
  }
  return nullptr;
}

// The models of the devices at a cable view's two ends, each once; an empty slot's placeholder is
// left out.
PhysicalDeviceRefColl endDevices(part& cable) {
  PhysicalDeviceRefColl ends;
  auto* view = dynamic_cast<VConnectionView*>(&cable);
  if (!view) return ends;
  for (part* end : {view->start(), view->end()}) {
    if (!end || !isDeviceViewType(end->partType()) || end->partType() == PT_VEmpty) continue;
    PhysicalDevice* device = static_cast<VModelDevice*>(end)->physicalDevice();
    if (device && std::find(ends.begin(), ends.end(), device) == ends.end()) ends.push_back(device);
  }
  return ends;
}

// Deletes one deletable part; whether the storage networks must be worked out again.
bool deleteOne(Canvas& canvas, part& p, PartCollection& annotations) {
  const PartType kind = p.partType();
  switch (kind) {
    case PT_VDrawer:
      // Its destructor takes the quadrants and the model along, and the slot devices that may go.
      delete &p;
      return false;
    case PT_VDisk:
    case PT_VAdapter:
    case PT_VUnknown:
    case PT_VEmpty:
    case PT_VBlank: {
      auto* device = static_cast<VDevice*>(&p);
      auto* enclosure = dynamic_cast<VEnclosureView*>(device->drawerView());
      if (VDrawer* drawer = enclosure ? enclosure->drawerView() : nullptr) {
        // A device leaves its drawer first; an empty slot or a blank only leaves it (the drawer
        // view deletes it when its model reports it gone).
        const Device* model = device->model();
        drawer->removeDevice(*device);
        if (kind == PT_VEmpty || kind == PT_VBlank) return kind == PT_VBlank;
        device = viewOf(canvas, model);
        if (!device) return true;
        device->leaveDrawer();
      } else if (kind == PT_VEmpty) {
        return false;
      }
      deleteDeviceView(static_cast<VModelDevice*>(device));
      return true;
    }
    case PT_VConnection: {
      // The cable view takes its model connection with it; a device that a drawer accepts in
      // its slot only through that cable leaves the slot.
      const PhysicalDeviceRefColl ends = endDevices(p);
      delete &p;
      if (!ends.empty()) canvas.enforceDrawerInvariant(ends);
      return true;
    }
    case PT_Text:
    case PT_Box:
      std::erase(annotations, &p);
      delete &p;
      return false;
    default:
      return false;
  }
}

}  // namespace

bool Canvas::askQuestion(int title, int text) {
  if (iQuestionHandler) return iQuestionHandler(title, text);
  QWidget* owner = iViewPort ? iViewPort->window() : nullptr;
  return QMessageBox::question(owner, QString::fromStdString(resourceText(title)),
                               QString::fromStdString(resourceText(text))) == QMessageBox::Yes;
}

void VGroup::deleteSelection() {
  Canvas& canvas = *iCanvas;
  PartCollection annotations;
  PartCollection refused;
  int refusedQuads = 0;
  bool changed = false;
  while (!iSelected.empty()) {
    part* p = iSelected.front();
    forget(p);
    if (!p->isDeletable()) {
      refused.push_back(p);
      if (p->partType() == PT_VQuad) ++refusedQuads;
      continue;
    }
    gatherAnnotations(*p, annotations);
    p->deselect(true);
    // An annotation deleted on its own is not asked about again.
    changed = deleteOne(canvas, *p, annotations) || changed;
  }
  if (!annotations.empty()) {
    select(annotations);
    canvas.refresh();
    if (canvas.askQuestion(kAnnotationsTitle, kAnnotationsText)) {
      for (part* a : PartCollection(annotations)) {
        forget(a);
        delete a;
      }
    } else {
      deselect(true);
    }
  }
  if (!refused.empty()) {
    select(refused);
    canvas.refresh();
    const bool onlyQuads = refusedQuads == static_cast<int>(refused.size());
    canvas.showMessage(onlyQuads ? kQuadsRefusedTitle : kRefusedTitle,
                       resourceText(onlyQuads ? kQuadsRefusedText : kRefusedText));
  }
  if (changed) canvas.managementSet().resolveStorageNetworks();
}

void Canvas::deleteSelection() {
  if (iDragPart == &iSelection) iDragPart = nullptr;
  iSelection.deleteSelection();
  refresh();
}

void Canvas::deleteMissing() {
  PartCollection missing;
  for (VNetwork* store : {&iRolledUpStore, &iVisibleStore, &iHiddenStore}) {
    for (part* p : store->connections()) {
      if (static_cast<VConnection*>(p)->isMissing()) missing.push_back(p);
    }
    for (part* p : store->bitmaps()) {
      if (static_cast<VDevice*>(p)->isMissing()) missing.push_back(p);
    }
    for (part* p : store->enclosures()) {
      if (p->partType() == PT_VDrawer && static_cast<VEnclosure*>(p)->isMissing()) {
        missing.push_back(p);
      }
    }
  }
  iSelection.select(missing);
  if (iSelection.count() > 0) deleteSelection();
  iManagementSet.refreshNetworkStates();
}

void Canvas::acknowledgeChanges() {
  iManagementSet.clearChanges();
  if (!iManagementSet.hasMissing()) return;
  if (askQuestion(kAcknowledgeTitle, kAcknowledgeText)) {
    deleteMissing();
  } else {
    select(nullptr);
  }
}

}  // namespace kovra
