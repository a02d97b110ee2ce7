// What the drawer and quadrant views share: their look, labels, place on the drawing and moves.
#include "canvas/enclosure/vencview.h"

#include <algorithm>

#include "canvas/annot/annotation.h"
#include "canvas/canvas.h"
#include "canvas/cable/vconnect.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/base/viewprefs.h"
#include "model/drawer/drawer.h"
#include "model/network/network.h"
#include "platform/restext.h"

namespace kovra {
namespace {

constexpr int kUniqueIdLabel = 15577;
constexpr int kNameLabel = 15578;
constexpr int kTypeLabel = 15579;
constexpr int kDisplayMessageLabel = 15580;
constexpr int kNoUniqueIdText = 15564;
constexpr int kNoTypeText = 15565;

// Black pen, pale-grey fill; the box is filled and framed, the selection frame only framed.
GraphicBundle boxBundle(bool fill) {
  GraphicBundle bundle;
  bundle.penColor = paletteColor(1);
  bundle.fillColor = paletteColor(15);
  bundle.drawFill = fill;
  bundle.drawFrame = true;
  return bundle;
}

bool holdsNetwork(const std::vector<Network*>& networks, const Network* network) {
  return std::find(networks.begin(), networks.end(), network) != networks.end();
}

bool holdsName(const StringColl& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool isFiller(const VDevice& device) {
  return device.partType() == PT_VBlank || device.partType() == PT_VEmpty;
}

// The device views in the enclosure part's slots; fillers too, or not.
std::vector<VDevice*> slotDevices(const VEnclosureView& view, bool fillers) {
  std::vector<VDevice*> devices;
  for (int slot : view.slotNumbers()) {
    VDevice* device = view.deviceInSlot(slot);
    if (device && (fillers || !isFiller(*device))) devices.push_back(device);
  }
  return devices;
}

// The other devices of the drawer a quadrant holding only fillers goes with; none for a drawer
// view or a quadrant with devices of its own.
std::vector<VDevice*> drawerDevicesBeside(const VEnclosureView& view) {
  const VDrawer* whole = view.drawerView();
  if (!whole || whole == &view || !slotDevices(view, false).empty()) return {};
  return slotDevices(*whole, false);
}

// The slot devices by which the enclosure part itself shows networks: its devices other than
// fillers, or its fillers where it goes with no other devices of its drawer.
std::vector<VDevice*> devicesShown(const VEnclosureView& view) {
  std::vector<VDevice*> own = slotDevices(view, false);
  if (own.empty() && drawerDevicesBeside(view).empty()) own = slotDevices(view, true);
  return own;
}

// The names of the networks the store shows: of its device views and of the devices its
// enclosure views other than `self` show (a quadrant of blanks shows no network of its own:
// two of them would keep each other on the drawing).
StringColl storeNetworkNames(const VNetwork& store, const VEnclosureView& self) {
  StringColl names = store.networkNames();
  for (part* p : store.enclosures()) {
    if (p == &self) continue;
    const auto* view = dynamic_cast<const VEnclosureView*>(p);
    if (!view) continue;
    for (const VDevice* device : devicesShown(*view)) {
      const Network* network = device->network();
      if (network && !holdsName(names, network->name())) names.push_back(network->name());
    }
  }
  return names;
}

}  // namespace

VEnclosureView::VEnclosureView(Canvas& canvas) : iCanvas(&canvas), iLabels(kLabelLines) {
  iAssociatedAnnotations.reserve(100);
  iBox.setBundle(boxBundle(true));
  iBox.setId(kBoxGraphicId);
  iFrame.setBundle(boxBundle(false));
  iFrame.setId(kFrameGraphicId);
  GraphicBundle label;
  label.penColor = paletteColor(1);
  label.opaqueBackground = true;
  label.backColor = canvas.backgroundColor();
  for (int k = 1; k <= kLabelLines; ++k) {
    GText& line = iLabels[static_cast<std::size_t>(k - 1)];
    line.setBundle(label);
    line.setId(kFirstLabelGraphicId + k - 1);
  }
  iMarkers.setId(kMarkerListGraphicId);
  iPicture.addAsLast(iBox);
  iPicture.addAsLast(iMarkers);
}

VEnclosureView::~VEnclosureView() {
  while (!iAssociatedAnnotations.empty()) {
    Annotation* first = iAssociatedAnnotations.front();
    first->setMaster(nullptr);
    if (!iAssociatedAnnotations.empty() && iAssociatedAnnotations.front() == first) {
      iAssociatedAnnotations.erase(iAssociatedAnnotations.begin());
    }
  }
  if (iMoveOutlineShown) iCanvas->overlay().draw(moveOutlineItem());
  hide();
  iMarkers.removeAll();
}

Rect VEnclosureView::outlineAround(const std::vector<IPoint>& slotOffsets, Point centre) {
  RectUnion u;
  for (const IPoint& o : slotOffsets) {
    u.add(Rect(o.x, o.y, o.x + kSlotBoxSize, o.y + kSlotBoxSize));
  }
  const Rect grown = u.rect().grownBy(kSlotBoxSize / 2);
  return grown.movedBy(centre - grown.center());
}

void VEnclosureView::setOutline(const Rect& outline) {
  iOutline = outline;
  iBox.setEnclosingRect(iSelected ? outline.grownBy(5) : outline);
  iFrame.setEnclosingRect(outline);
}

void VEnclosureView::createIndicator() {
  if (iIndicator) iMarkers.remove(*iIndicator);
  iIndicator =
      std::make_unique<GBitmap>(kIndicatorBitmapId, iCanvas->pictures().size(kIndicatorBitmapId));
  iIndicator->setTransparentColor(kTransparentKey);
}

Rect VEnclosureView::pictureArea(int n) const { return boundingRect().grownBy(n); }

// --- Picture and look

bool VEnclosureView::contains(Point p) const { return iPicture.hits(p, iCanvas->graphicContext()); }

Rect VEnclosureView::boundingRect() const {
  return iPicture.boundingRect(iCanvas->graphicContext());
}

void VEnclosureView::hide() {
  if (iHidden) return;
  iCanvas->enclosureGraphic().remove(iPicture);
  iHidden = true;
}

void VEnclosureView::show(Point offset) {
  if (!iHidden) return;
  if (!(offset == Point{})) translate(offset, 0, false);
  iCanvas->enclosureGraphic().addAsLast(iPicture);
  iHidden = false;
}

void VEnclosureView::bringToFront(Point) {
  hide();
  show({0, 0});
  iCanvas->invalidate(pictureArea(1));
  VNetwork& visible = iCanvas->visibleStore();
  visible.removePart(*this);
  visible.addEnclosure(*this);
}

void VEnclosureView::sendToBack(Point) {
  hide();
  iCanvas->enclosureGraphic().addAsFirst(iPicture);
  iHidden = false;
  iCanvas->invalidate(pictureArea(1));
  VNetwork& visible = iCanvas->visibleStore();
  visible.removePart(*this);
  visible.addEnclosureFirst(*this);
}

void VEnclosureView::applyLabelBackground(Color background) {
  for (GText& line : iLabels) {
    GraphicBundle bundle = line.bundle();
    bundle.backColor = background;
    line.setBundle(bundle);
  }
}

void VEnclosureView::selectLook(bool redraw) {
  if (iSelected) return;
  iSelected = true;
  GraphicBundle fillOnly = iBox.bundle();
  fillOnly.drawFrame = false;
  iBox.setBundle(fillOnly);
  iBox.setEnclosingRect(iOutline.grownBy(5));
  iPicture.addAsLast(iFrame);
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) {
    annotation->masterSelected(redraw);
  }
  applyLabelBackground(paletteColor(15));
  if (redraw) iCanvas->invalidate(pictureArea(1));
}

void VEnclosureView::deselectLook(bool redraw) {
  if (!iSelected) return;
  iSelected = false;
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) {
    annotation->masterDeselected(redraw);
  }
  const Rect before = pictureArea(1);
  iBox.setBundle(boxBundle(true));
  iBox.setEnclosingRect(iOutline);
  iPicture.remove(iFrame);
  applyLabelBackground(iCanvas->backgroundColor());
  if (redraw) iCanvas->invalidate(before);
}

void VEnclosureView::select(bool redraw) {
  if (iSelected) return;
  selectLook(redraw);
  afterSelect(redraw);
}

void VEnclosureView::deselect(bool redraw) {
  if (!iSelected) return;
  deselectLook(redraw);
  afterDeselect(redraw);
}

// --- Labels

std::string VEnclosureView::labelFor(const std::string& labelType) {
  if (labelType == resourceText(kUniqueIdLabel)) {
    const std::string id = uniqueId();
    return id.empty() ? resourceText(kNoUniqueIdText) : id;
  }
  if (labelType == resourceText(kTypeLabel)) {
    const std::string text = type();
    return text.empty() ? resourceText(kNoTypeText) : text;
  }
  if (labelType == resourceText(kNameLabel)) return name(iLabelAdapter);
  if (labelType == resourceText(kDisplayMessageLabel)) return displayMessage();
  return {};
}

void VEnclosureView::placeLabel(int k) {
  const GraphicContext& gc = iCanvas->graphicContext();
  GText& line = iLabels[static_cast<std::size_t>(k - 1)];
  const Point target{(iOutline.minX() + iOutline.maxX()) / 2, iOutline.maxY() + kLabelSpacing * k};
  line.translateBy(target - line.boundingRect(gc).center());
}

void VEnclosureView::placeLabels() {
  for (int k = 1; k <= kLabelLines; ++k) placeLabel(k);
}

void VEnclosureView::setLabelText(int k, const std::string& text, bool redraw) {
  GText& line = iLabels[static_cast<std::size_t>(k - 1)];
  if (line.text() == text) return;
  const GraphicContext& gc = iCanvas->graphicContext();
  const Rect before = line.text().empty() ? Rect() : line.boundingRect(gc).grownBy(1);
  const bool wasEmpty = line.text().empty();
  line.setText(text);
  if (text.empty()) {
    iPicture.remove(line);
  } else if (wasEmpty) {
    iPicture.addAsLast(line);
  }
  placeLabel(k);
  if (redraw) {
    const Rect after = text.empty() ? Rect() : line.boundingRect(gc).grownBy(1);
    if (!before.isNull())
      iCanvas->invalidate(after.isNull() ? before : before.unionWith(after));
    else if (!after.isNull())
      iCanvas->invalidate(after);
  }
}

void VEnclosureView::updateLabel(bool redraw) {
  for (int k = 1; k <= kLabelLines; ++k) {
    const StringColl& types = iCanvas->managementSet().isLive()
                                  ? ViewPreferences::iDrawerViewPreferencesLiveMode
                                  : ViewPreferences::iDrawerViewPreferencesPlanMode;
    std::string text;
    if (static_cast<std::size_t>(k) <= types.size()) text = labelFor(types[k - 1]);
    setLabelText(k, text, redraw);
  }
  for (int slot : slotNumbers()) {
    VDevice* device = deviceInSlot(slot);
    if (!device) continue;
    for (VConnection* connection : std::vector<VConnection*>(device->connections())) {
      connection->updatePortLabels();
    }
  }
}

void VEnclosureView::setLabelAdapter(const std::string& hostName) {
  if (hostName == iLabelAdapter) return;
  iLabelAdapter = hostName;
  updateLabel(true);
}

std::vector<std::string> VEnclosureView::labelTexts() const {
  std::vector<std::string> texts;
  for (const GText& line : iLabels) {
    if (!line.text().empty()) texts.push_back(line.text());
  }
  return texts;
}

// --- Markers and state bitmap

void VEnclosureView::rebuildSlotMarkers() {
  iMarkers.removeAll();
  VDrawer* owner = drawerView();
  if (!owner || !owner->drawer()) return;
  const bool planMode = iCanvas->mode() == CM_Plan;
  for (int slot : slotNumbers()) {
    iMarkers.adopt(owner->slotMarker(slot, slotCentre(slot), planMode));
  }
  if (iIndicator) {
    const IPoint o = indicatorOffset();
    const Size s = iIndicator->size();
    iIndicator->moveTo(center() + Point{o.x - s.width / 2, o.y - s.height / 2});
    iMarkers.addAsLast(*iIndicator);
    if (iStateBitmap) {
      const IPoint so = stateOffset();
      const Size ss = iStateBitmap->size();
      iStateBitmap->moveTo(center() + Point{so.x - ss.width / 2, so.y - ss.height / 2});
      iMarkers.addAsLast(*iStateBitmap);
    }
  }
  setStateBitmap(owner->chooseStateBitmap());
}

bool VEnclosureView::setStateBitmap(int id) {
  if (id == iStateBitmapId) return false;
  if (iStateBitmap) iMarkers.remove(*iStateBitmap);
  iStateBitmap.reset();
  iStateBitmapId = id;
  if (id == 0) return true;
  iStateBitmap = std::make_unique<GBitmap>(id, iCanvas->pictures().size(id));
  const IPoint o = stateOffset();
  const Size s = iStateBitmap->size();
  iStateBitmap->moveTo(center() + Point{o.x - s.width / 2, o.y - s.height / 2});
  iStateBitmap->setId(kStateBitmapGraphicId);
  iStateBitmap->setTransparentColor(kTransparentKey);
  iMarkers.addAsLast(*iStateBitmap);
  return true;
}

// --- Networks

std::vector<Network*> VEnclosureView::networksOfDevices() const {
  std::vector<Network*> networks;
  networks.reserve(100);
  for (int slot : slotNumbers()) {
    VDevice* device = deviceInSlot(slot);
    if (!device) continue;
    Network* network = device->network();
    if (!holdsNetwork(networks, network)) networks.push_back(network);
  }
  return networks;
}

bool VEnclosureView::belongsToNetwork(const Network& network) const {
  for (int slot : slotNumbers()) {
    VDevice* device = deviceInSlot(slot);
    if (device && device->network() && device->network()->name() == network.name()) return true;
  }
  return false;
}

std::vector<VDevice*> VEnclosureView::decidingDevices() const {
  std::vector<VDevice*> beside = drawerDevicesBeside(*this);
  return beside.empty() ? devicesShown(*this) : beside;
}

bool VEnclosureView::holdsOnlyFillers() const { return slotDevices(*this, false).empty(); }

bool VEnclosureView::goesWithNetwork(const Network& network) const {
  for (const VDevice* device : decidingDevices()) {
    if (device->network() && device->network()->name() == network.name()) return true;
  }
  return false;
}

void VEnclosureView::updateConnectionEnds() {
  for (int slot : slotNumbers()) {
    VDevice* device = deviceInSlot(slot);
    if (!device) continue;
    for (VConnection* connection : std::vector<VConnection*>(device->connections())) {
      connection->dragEnd(*device, false);
      connection->endMoved(*device, false);
    }
  }
}

void VEnclosureView::updateVisibility(const Network* changed, bool shown, Point offset) {
  StringColl visible = storeNetworkNames(iCanvas->visibleStore(), *this);
  StringColl hidden = storeNetworkNames(iCanvas->hiddenStore(), *this);
  if (changed && !shown) std::erase(visible, changed->name());
  if (changed && shown) std::erase(hidden, changed->name());
  bool anyDevice = false;
  bool anyVisible = false;
  for (const VDevice* device : decidingDevices()) {
    anyDevice = true;
    const Network* n = device->network();
    const std::string name = n ? n->name() : std::string();
    const bool isChanged = changed && n && n->name() == changed->name();
    if ((isChanged && shown) || (!holdsName(hidden, name) && !(isChanged && !shown)) ||
        holdsName(visible, name)) {
      anyVisible = true;
    }
  }
  VNetwork& visibleStore = iCanvas->visibleStore();
  VNetwork& hiddenStore = iCanvas->hiddenStore();
  const bool toHidden = anyDevice && !anyVisible;
  if (toHidden) {
    if (!iHidden) {
      visibleStore.removePart(*this);
      hiddenStore.addEnclosure(*this);
      hide();
    }
  } else if (iHidden) {
    hiddenStore.removePart(*this);
    visibleStore.addEnclosure(*this);
    show(offset);
    if (!(offset == Point{})) updateConnectionEnds();
  }
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) {
    if (!toHidden) {
      if (hiddenStore.removePart(*annotation)) visibleStore.addAnnotation(*annotation);
      annotation->show(offset);
    } else {
      if (visibleStore.removePart(*annotation)) hiddenStore.addAnnotation(*annotation);
      annotation->show(offset);
      annotation->hide();
    }
  }
}

// --- Moves

void VEnclosureView::moveCenterTo(Point p, bool follow, bool redraw) {
  const bool wasSelected = iSelected;
  const Rect before = pictureArea(1);
  if (wasSelected) deselectLook(false);
  const Point d = p - iOutline.center();
  setOutline(iOutline.movedBy(d));
  placeLabels();
  if (wasSelected) selectLook(false);
  if (redraw) {
    iCanvas->invalidate(before);
    iCanvas->invalidate(pictureArea(1));
  }
  for (Annotation* annotation : carriedAnnotations()) {
    annotation->followMaster(follow);
    annotation->followMasterMove(d, follow, true);
  }
  rebuildSlotMarkers();
  for (int slot : slotNumbers()) {
    if (VDevice* device = deviceInSlot(slot)) device->moveCenterTo(slotCentre(slot), false, redraw);
  }
}

void VEnclosureView::translate(Point offset, int passOn, bool redraw) {
  if (iMoveOutlineShown) {
    iCanvas->overlay().draw(moveOutlineItem());
    iMoveOutlineShown = false;
  }
  const bool wasSelected = iSelected;
  const Rect before = pictureArea(1);
  if (wasSelected) deselectLook(false);
  setOutline(iOutline.movedBy(offset));
  for (GText& line : iLabels) line.translateBy(offset);
  if (wasSelected) selectLook(false);
  if (redraw) {
    iCanvas->invalidate(before);
    iCanvas->invalidate(pictureArea(1));
  }
  for (Annotation* annotation : carriedAnnotations()) {
    annotation->followMasterMove(offset, passOn, true);
  }
  rebuildSlotMarkers();
  // A rolled-up cable between two of the devices moved (it is listed with both ends) moves with
  // them, once: only its ends would follow the devices.
  std::vector<VConnection*> carried;
  std::vector<VConnection*> bothEnds;
  for (int slot : slotNumbers()) {
    VDevice* device = deviceInSlot(slot);
    if (!device) continue;
    device->translate(offset, passOn, redraw);
    for (VConnection* connection : device->connections()) {
      if (!connection->isRolledUp()) continue;
      if (std::find(carried.begin(), carried.end(), connection) == carried.end()) {
        carried.push_back(connection);
      } else if (std::find(bothEnds.begin(), bothEnds.end(), connection) == bothEnds.end()) {
        bothEnds.push_back(connection);
      }
    }
  }
  for (VConnection* connection : bothEnds) connection->translate(offset, passOn, false);
}

void VEnclosureView::snapToGrid() {
  const bool wasSelected = iSelected;
  if (wasSelected) deselectLook(false);
  const Point c = iOutline.center();
  const Point d{snapCoordinate(c.x) - c.x, snapCoordinate(c.y) - c.y};
  setOutline(iOutline.movedBy(d));
  placeLabels();
  if (wasSelected) selectLook(false);
  rebuildSlotMarkers();
  const bool redrawDevices = redrawDevicesOnSnap();
  for (int slot : slotNumbers()) {
    if (VDevice* device = deviceInSlot(slot)) {
      device->moveCenterTo(slotCentre(slot), false, redrawDevices);
    }
  }
  iCanvas->invalidate(pictureArea(20));
}

OverlayItem VEnclosureView::moveOutlineItem() const { return OverlayItem::rectangle(iMoveOutline); }

bool VEnclosureView::beginDrag(bool snap) {
  if (snap) snapToGrid();
  for (Annotation* annotation : carriedAnnotations()) annotation->followMaster(snap);
  for (int slot : slotNumbers()) {
    if (VDevice* device = deviceInSlot(slot)) device->beginDrag(false);
  }
  iMoveOutline = iOutline;
  return true;
}

void VEnclosureView::dragBy(Point offset) {
  for (Annotation* annotation : carriedAnnotations()) annotation->followMasterDrag(offset);
  for (int slot : slotNumbers()) {
    if (VDevice* device = deviceInSlot(slot)) device->dragBy(offset);
  }
  // The overlay keeps what it shows: the outline leaves its old place before it is drawn anew.
  Overlay& overlay = iCanvas->overlay();
  if (iMoveOutlineShown) overlay.draw(moveOutlineItem());
  iMoveOutline = iMoveOutline.movedBy(offset);
  overlay.draw(moveOutlineItem());
  iMoveOutlineShown = true;
}

void VEnclosureView::release() {
  if (iMoveOutlineShown) {
    iCanvas->overlay().draw(moveOutlineItem());
    iMoveOutlineShown = false;
  }
  for (int slot : slotNumbers()) {
    if (VDevice* device = deviceInSlot(slot)) device->release();
  }
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) annotation->release();
}

// --- Associations

void VEnclosureView::addAssociation(Annotation& annotation) {
  iAssociatedAnnotations.push_back(&annotation);
}

void VEnclosureView::removeAssociation(Annotation& annotation) {
  const auto it =
      std::find(iAssociatedAnnotations.begin(), iAssociatedAnnotations.end(), &annotation);
  if (it != iAssociatedAnnotations.end()) iAssociatedAnnotations.erase(it);
}

}  // namespace kovra
