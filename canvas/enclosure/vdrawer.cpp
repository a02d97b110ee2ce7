// The drawer view: construction and teardown, selection and state, layout, and showing the drawer
// whole, as its quadrants, or not at all.
#include "canvas/enclosure/vdrawer.h"

#include <algorithm>

#include "canvas/cable/vconnect.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/drawmon.h"
#include "canvas/enclosure/vquad.h"
#include "model/check.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {
namespace {

std::vector<IPoint> offsetsOf(const Drawer& model, const std::vector<int>& slots) {
  std::vector<IPoint> offsets;
  offsets.reserve(slots.size());
  for (int s : slots) offsets.push_back(model.slotOffset(s));
  return offsets;
}

std::vector<int> oneTo(int n) {
  std::vector<int> numbers;
  numbers.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int s = 1; s <= n; ++s) numbers.push_back(s);
  return numbers;
}

bool isHiddenNetwork(const VDevice& device, const StringColl& hiddenNames) {
  const Network* network = device.network();
  return network &&
         std::find(hiddenNames.begin(), hiddenNames.end(), network->name()) != hiddenNames.end();
}

// The rule gives quadrant positions either in quadrant sizes (small numbers: the corner of the
// quadrant's picture lies that many pictures, 2 apart, from the drawer's centre) or as drawing
// offsets of the quadrants' centres laid out for their bare outlines.
bool inQuadrantSizes(const std::vector<IPoint>& offsets) {
  return std::all_of(offsets.begin(), offsets.end(), [](const IPoint& o) {
    return o.x >= -8 && o.x <= 8 && o.y >= -8 && o.y <= 8;
  });
}

// The smallest distance between two different offsets along one axis; 0 when all are the same.
int smallestStep(const std::vector<int>& offsets) {
  int step = 0;
  for (int a : offsets) {
    for (int b : offsets) {
      if (a < b && (step == 0 || b - a < step)) step = b - a;
    }
  }
  return step;
}

// A drawing offset stretched so that neighbours one step apart lie a picture and 2 units apart:
// the labels under each quadrant's outline then stay clear of the next quadrant.
int stretched(int offset, int step, int size) {
  if (step == 0) return offset;
  const long long scaled = static_cast<long long>(offset) * (size + 2);
  // Rounded down, so that equal steps stay equal whatever their sign.
  return static_cast<int>(scaled >= 0 ? scaled / step : -((-scaled + step - 1) / step));
}

// Where each quadrant's outline centre goes when the drawer whose outline is centred on c splits.
std::vector<Point> quadrantCentres(const Drawer& model, const std::vector<VQuad*>& quads, Point c) {
  std::vector<IPoint> offsets;
  std::vector<int> xs;
  std::vector<int> ys;
  int width = 0;
  int height = 0;
  for (std::size_t k = 0; k < quads.size(); ++k) {
    offsets.push_back(model.quadrantOffset(static_cast<int>(k + 1)));
    xs.push_back(offsets.back().x);
    ys.push_back(offsets.back().y);
    width = std::max(width, quads[k]->boundingRect().width());
    height = std::max(height, quads[k]->boundingRect().height());
  }
  const bool sizes = inQuadrantSizes(offsets);
  const int stepX = smallestStep(xs);
  const int stepY = smallestStep(ys);
  std::vector<Point> centres;
  for (std::size_t k = 0; k < quads.size(); ++k) {
    const Rect r = quads[k]->boundingRect();
    // From the picture's centre to the outline's: the labels hang below the outline.
    const Point toOutline = quads[k]->center() - r.center();
    const IPoint o = offsets[k];
    Point picture;
    if (sizes) {
      picture = {c.x + (r.width() + 2) * o.x + r.width() / 2,
                 c.y + (r.height() + 2) * o.y + r.height() / 2};
    } else {
      picture = {c.x + stretched(o.x, stepX, width), c.y + stretched(o.y, stepY, height)};
    }
    centres.push_back(picture + toOutline);
  }
  return centres;
}

// Out of the visible store (then hidden) or else out of the hidden store, into the rolled-up one.
void rollUp(Canvas& canvas, VEnclosureView& view) {
  if (canvas.visibleStore().removePart(view)) {
    view.hide();
  } else {
    canvas.hiddenStore().removePart(view);
  }
  canvas.rolledUpStore().addEnclosure(view);
}

}  // namespace

std::vector<int> VDrawer::slotNumbers() const {
  return oneTo(iDrawer ? iDrawer->numberOfSlots() : 0);
}

VDevice* VDrawer::deviceInSlot(int slot) const {
  if (slot < 1 || static_cast<std::size_t>(slot) > iDevices.size()) return nullptr;
  return iDevices[static_cast<std::size_t>(slot - 1)];
}

Point VDrawer::slotCentre(int slot) const {
  const IPoint o = iDrawer->slotOffset(slot);
  return center() + Point{o.x, o.y};
}

IPoint VDrawer::indicatorOffset() const { return iDrawer->SESIdentifierOffset(); }
IPoint VDrawer::stateOffset() const { return iDrawer->stateOffset(); }

// --- Construction and teardown

VDrawer::VDrawer(Drawer& model, Point centre, Canvas& canvas, bool snap)
    : VEnclosureView(canvas), iDrawer(&model) {
  iQuads.reserve(100);
  iDevices.reserve(100);
  const std::vector<int> all = slotNumbers();
  iDevices.assign(all.size(), nullptr);
  setOutline(outlineAround(offsetsOf(model, all), centre));
  if (model.whatClassAmI() == CT_SmartDrawer) createIndicator();
  rebuildSlotMarkers();
  updateLabel(false);
  buildQuads(centre);
  iMonitor = std::make_unique<DrawerMonitor>(model, *this);
  if (snap) snapToGrid();
}

void VDrawer::buildQuads(Point centre) {
  for (int q = 1; q <= iDrawer->numberOfQuadrants(); ++q) {
    const std::vector<std::int32_t>& slots = iDrawer->slotsInQuad(q);
    auto* quad =
        new VQuad(q, this, std::vector<int>(slots.begin(), slots.end()), centre, canvas(), false);
    iQuads.push_back(quad);
    canvas().rolledUpStore().addEnclosure(*quad);
  }
}

void VDrawer::deleteQuads() {
  while (!iQuads.empty()) {
    VQuad* quad = iQuads.front();
    iQuads.erase(iQuads.begin());
    canvas().selection().forget(quad);
    leaveStores(canvas(), *quad);
    delete quad;
  }
}

VDrawer::~VDrawer() {
  canvas().selection().forget(this);
  deleteQuads();
  iSplitIntoQuads = false;
  iShowDrawer = false;
  if (canvasClosing) {
    for (VDevice* device : iDevices) {
      if (device) device->leaveDrawer();
    }
  } else if (iDrawer) {
    canvasClosing = 1;
    bool deleted = false;
    try {
      for (int slot : slotNumbers()) {
        VDevice* device = deviceInSlot(slot);
        if (!device) continue;
        const bool real = device->partType() != PT_VEmpty && device->partType() != PT_VBlank;
        const Device* model = device->model();
        removeDevice(*device);
        // The model may have dropped the device, and its view with it.
        if (findView(model) != device) continue;
        if (real && device->isDeletable()) {
          device->leaveDrawer();
          canvas().selection().forget(device);
          deleteDeviceView(static_cast<VModelDevice*>(device));
          deleted = true;
        }
      }
    } catch (const IException&) {
      // A model that refuses to let a device go leaves it in its slot; the view still goes.
    }
    canvasClosing = 0;
    // Whatever the model kept in a slot no longer has this view as its drawer view.
    for (VDevice* device : iDevices) {
      if (device && device->drawerView() == this) device->leaveDrawer();
    }
    if (deleted) canvas().managementSet().resolveStorageNetworks();
  }
  leaveStores(canvas(), *this);
  hide();
  iMonitor.reset();
  // While the canvas closes, the set's own close deletes the drawers.
  if (iDrawer && !canvasClosing && iDrawer->networkImages().isOpened()) {
    Drawer* model = iDrawer;
    iDrawer = nullptr;
    NetworkImages::of(model->networkImages()).remove(model);
  }
}

VDrawer* VDrawer::holding(const VDevice& device) {
  const auto* enclosure = dynamic_cast<const VEnclosureView*>(device.drawerView());
  return enclosure ? enclosure->drawerView() : nullptr;
}

void VDrawer::attach(Drawer& model) {
  iMonitor.reset();
  iDrawer = &model;
  iMonitor = std::make_unique<DrawerMonitor>(model, *this);
}

void VDrawer::setDrawer(Drawer& model) {
  attach(model);
  updateLabel(false);
  for (VQuad* quad : iQuads) quad->updateLabel(false);
}

void VDrawer::appendQuad(VQuad& quad) { iQuads.push_back(&quad); }

// --- Plain answers

bool VDrawer::isMissing() const { return iDrawer && iDrawer->isMissing(); }

bool VDrawer::isSetAside() const {
  return iDrawer && NetworkImages::of(iDrawer->networkImages()).setAsideDrawers().contains(iDrawer);
}

bool VDrawer::offersAgentCommands() const {
  return canvas().mode() == CM_Live && iDrawer && iDrawer->whatClassAmI() == CT_SmartDrawer &&
         !isSetAside();
}

bool VDrawer::isDeletable() const {
  return iDrawer && (iDrawer->whatClassAmI() == CT_DumbDrawer || isSetAside());
}

VQuad* VDrawer::quadOf(int slot) const {
  for (VQuad* quad : iQuads) {
    if (quad->holdsSlot(slot)) return quad;
  }
  return nullptr;
}

int VDrawer::slotOfDevice(const VDevice& device) const {
  const Device* model = device.model();
  const auto* physical = dynamic_cast<const PhysicalDevice*>(model);
  KOVRA_CHECK(physical && physical->slot() != nullptr,
              "&device.physicalDevice().drawerSlot() != NULL");
  return physical->slot()->iNumber;
}

// --- Selection and state

void VDrawer::afterSelect(bool redraw) {
  for (VQuad* quad : iQuads) quad->select(redraw);
}

void VDrawer::afterDeselect(bool redraw) {
  for (VQuad* quad : iQuads) quad->deselect(redraw);
}

AnnotationColl VDrawer::carriedAnnotations() const {
  AnnotationColl carried = iAssociatedAnnotations;
  for (VQuad* quad : iQuads) {
    const AnnotationColl own = quad->associations();
    carried.insert(carried.end(), own.begin(), own.end());
  }
  return carried;
}

void VDrawer::deviceSelected(VDevice& device, bool redraw) {
  selectLook(redraw);
  for (VQuad* quad : iQuads) quad->deviceSelected(device, redraw);
}

void VDrawer::deviceDeselected(VDevice& device, bool redraw) {
  deselectLook(redraw);
  for (VQuad* quad : iQuads) quad->deviceDeselected(device, redraw);
}

int VDrawer::chooseStateBitmap() const {
  if (!iDrawer || iDrawer->whatClassAmI() == CT_DumbDrawer) return 0;
  if (isSetAside()) return 9405;
  // The drawer's state as every view judges a device's (the slot markers included): the summary
  // of the state the agent reports, never the agent's own number, whose "Online" would read as
  // degraded here.
  const int state = iDrawer->summaryState();
  if (iDrawer->isSuspect() && state == SC_Good) return 9407;
  switch (state) {
    case SC_Good:
      return (iDrawer->isNew() || iDrawer->isModifiedAttribute()) ? 9402 : 0;
    case SC_Broken:
      return 9401;
    case SC_Degraded:
    case SC_Exposed:
    case SC_Unknown:
    case SC_Attention:
      return 9403;
    case SC_Offline:
      return 9406;
    case SC_Changed:
      return 9402;
    default:
      return 0;
  }
}

void VDrawer::updateState() {
  if (setStateBitmap(chooseStateBitmap()) && !isHidden()) canvas().invalidate(pictureArea(33));
  for (VQuad* quad : iQuads) quad->updateState();
}

void VDrawer::deviceStateChanged(VDevice& device) {
  rebuildSlotMarkers();
  const auto* physical = dynamic_cast<const PhysicalDevice*>(device.model());
  if (physical && physical->slot()) {
    for (VQuad* quad : iQuads) quad->slotChanged(physical->slot()->iNumber);
  }
  if (!iShowDrawer) return;
  if (iSplitIntoQuads) {
    for (VQuad* quad : iQuads) canvas().invalidate(quad->boundingRect());
  } else {
    canvas().invalidate(pictureArea(1));
  }
}

// --- Layout

Point VDrawer::layoutPosition(VDevice& device) {
  if (!iShowDrawer) return device.center();
  if (!iSplitIntoQuads) return center();
  VQuad* quad = quadOf(slotOfDevice(device));
  if (!quad) throw IException("what am I doing here ???");
  return quad->center();
}

void VDrawer::layoutTo(const Point& p, VDevice& device) {
  if (!iShowDrawer) {
    device.moveCenterTo(p, false, true);
    return;
  }
  if (iSplitIntoQuads) {
    if (VQuad* quad = quadOf(slotOfDevice(device))) quad->layoutTo(p, device);
    return;
  }
  if (isLaidOut()) return;
  setLaidOut(true);
  moveCenterTo(p, false, true);
  for (VDevice* device : iDevices) {
    if (device) updateCableTypes(*device);
  }
}

Rect VDrawer::outerRectFor(const VDevice& device) const {
  if (iSplitIntoQuads) {
    const auto* physical = dynamic_cast<const PhysicalDevice*>(device.model());
    if (physical && physical->slot()) {
      if (VQuad* quad = quadOf(physical->slot()->iNumber)) return quad->outerRectFor(device);
    }
  }
  return boundingRect();
}

Rect VDrawer::iconRectFor(const VDevice& device) const {
  if (iSplitIntoQuads) {
    const auto* physical = dynamic_cast<const PhysicalDevice*>(device.model());
    if (physical && physical->slot()) {
      if (VQuad* quad = quadOf(physical->slot()->iNumber)) return quad->iconRectFor(device);
    }
  }
  Rect r = outline();
  if (iDrawer && iDrawer->whatClassAmI() == CT_SmartDrawer) {
    const GraphicContext& gc = canvas().graphicContext();
    if (indicatorBitmap()) r = r.unionWith(indicatorBitmap()->boundingRect(gc));
    if (stateBitmap()) r = r.unionWith(stateBitmap()->boundingRect(gc));
  }
  return r;
}

Rect VDrawer::layoutRect() const {
  if (!iShowDrawer) return {};
  if (!iSplitIntoQuads || iQuads.empty()) return boundingRect();
  return iQuads.front()->boundingRect();
}

// --- Showing the drawer whole, split, or not at all

void VDrawer::moveToSlot(VDevice& device, int slot, bool redraw) {
  if (iSplitIntoQuads) {
    if (VQuad* quad = quadOf(slot)) device.moveCenterTo(quad->slotCentre(slot), false, redraw);
    return;
  }
  device.moveCenterTo(slotCentre(slot), false, redraw);
}

void VDrawer::followDevicesConnections(VDevice& device) {
  for (VConnection* connection : std::vector<VConnection*>(device.connections())) {
    connection->updatePortLabels();
    connection->updateType();
    connection->dragEnd(device, false);
    connection->endMoved(device, false);
    // A rolled-up cable does not follow its ends as they move: it is put at them here, as an open
    // puts it, so the drawing saved now is the one an open of the file gives.
    auto* cable = dynamic_cast<VConnectionView*>(connection);
    if (cable && cable->isRolledUp()) cable->updateEnds();
  }
}

void VDrawer::updateCableTypes(VDevice& device) {
  for (VConnection* connection : std::vector<VConnection*>(device.connections())) {
    connection->updateType();
  }
}

void VDrawer::setShowDrawer(bool show) {
  if (show == iShowDrawer) return;
  iShowDrawer = show;
  const StringColl hiddenNames = canvas().hiddenNetworkNames();
  if (show) {
    for (VDevice* device : std::vector<VDevice*>(iDevices)) {
      if (device) device->setRolledUp(true);
    }
    const auto place = [&](VEnclosureView& view) {
      canvas().rolledUpStore().removePart(view);
      bool anyDevice = false;
      bool anyShown = false;
      for (int slot : view.slotNumbers()) {
        VDevice* device = deviceInSlot(slot);
        if (!device) continue;
        anyDevice = true;
        device->moveCenterTo(view.slotCentre(slot), false, true);
        followDevicesConnections(*device);
        if (!isHiddenNetwork(*device, hiddenNames)) anyShown = true;
      }
      if (!anyDevice || anyShown) {
        canvas().visibleStore().addEnclosure(view);
        view.show({0, 0});
      } else {
        canvas().hiddenStore().addEnclosure(view);
      }
    };
    if (!iSplitIntoQuads) {
      place(*this);
    } else {
      for (VQuad* quad : iQuads) place(*quad);
    }
    return;
  }
  for (VDevice* device : std::vector<VDevice*>(iDevices)) {
    if (!device) continue;
    if (device->partType() == PT_VEmpty && device->connections().empty()) {
      removeDevice(*device);
      continue;
    }
    device->setRolledUp(false);
    for (VConnection* connection : std::vector<VConnection*>(device->connections())) {
      auto* cable = dynamic_cast<VConnectionView*>(connection);
      if (cable && cable->connection() &&
          (cable->connection()->iBackplane != 0 ||
           cable->connection()->typeText() == resourceText(12240))) {
        cable->setRoute({});
      }
    }
    followDevicesConnections(*device);
  }
  if (!iSplitIntoQuads) {
    rollUp(canvas(), *this);
  } else {
    for (VQuad* quad : iQuads) rollUp(canvas(), *quad);
  }
}

void VDrawer::splitIntoQuads() {
  if (iQuads.size() < 2 || iSplitIntoQuads) return;
  canvas().deselect(this);
  const std::vector<Point> centres = quadrantCentres(*iDrawer, iQuads, center());
  for (std::size_t k = 0; k < iQuads.size(); ++k) {
    VQuad* quad = iQuads[k];
    canvas().rolledUpStore().removePart(*quad);
    quad->moveCenterTo(centres[k], false, false);
    canvas().hiddenStore().addEnclosure(*quad);
    quad->hide();
    quad->updateVisibility(nullptr, true, {0, 0});
  }
  rollUp(canvas(), *this);
  iSplitIntoQuads = true;
  for (VDevice* device : iDevices) {
    if (device) followDevicesConnections(*device);
  }
  canvas().growToFit();
  canvas().refresh();
}

void VDrawer::joinQuads() {
  if (!iSplitIntoQuads) return;
  bool quadWasVisible = false;
  for (VQuad* quad : iQuads) {
    if (canvas().visibleStore().removePart(*quad)) {
      quad->hide();
      quadWasVisible = true;
    } else {
      canvas().hiddenStore().removePart(*quad);
    }
    canvas().rolledUpStore().addEnclosure(*quad);
    canvas().deselect(quad);
  }
  canvas().rolledUpStore().removePart(*this);
  if (quadWasVisible) {
    canvas().visibleStore().addEnclosure(*this);
    show({0, 0});
  } else {
    canvas().hiddenStore().addEnclosure(*this);
  }
  iSplitIntoQuads = false;
  rebuildSlotMarkers();
  for (int slot : slotNumbers()) {
    if (VDevice* device = deviceInSlot(slot)) {
      device->moveCenterTo(slotCentre(slot), false, false);
      followDevicesConnections(*device);
    }
  }
  if (quadWasVisible) {
    canvas().growToFit();
    canvas().refresh();
  }
}

}  // namespace kovra
