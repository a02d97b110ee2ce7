#include "canvas/vnetwork.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "canvas/annotation.h"
#include "canvas/gfx/graphic.h"
#include "canvas/vconnect.h"
#include "canvas/vdevice.h"
#include "canvas/venclos.h"
#include "canvas/vgroup.h"
#include "model/drawer.h"
#include "model/network.h"

namespace kovra {
namespace {

bool eraseFirst(PartCollection& parts, const part& p) {
  const auto it = std::find(parts.begin(), parts.end(), &p);
  if (it == parts.end()) return false;
  parts.erase(it);
  return true;
}

// A part is listed once in a store; searched from the back, where a teardown takes it from.
bool eraseListed(PartCollection& parts, const part& p) {
  const auto it = std::find(parts.rbegin(), parts.rend(), &p);
  if (it == parts.rend()) return false;
  parts.erase(std::next(it).base());
  return true;
}

// Deletes the parts of a collection in their order. A part listed once is left listed: its
// destructor takes it out of its store, which finds it at the back at no cost (a part that does not
// is taken out here). Otherwise each is taken out first, so that its destructor finds and takes
// out the other listing.
void deleteInOrder(PartCollection& parts, bool listedOnce) {
  std::reverse(parts.begin(), parts.end());
  while (!parts.empty()) {
    if (!listedOnce) {
      part* p = parts.back();
      parts.pop_back();
      delete p;
      continue;
    }
    const std::size_t listed = parts.size();
    delete parts.back();
    if (parts.size() == listed) parts.pop_back();
  }
}

template <typename View>
View& viewOf(part* p) {
  return static_cast<View&>(*p);
}

// Strictly overlapping: a rectangle that only touches r's edge does not count.
bool overlaps(const Rect& r, const Rect& b) {
  return r.minX() < b.maxX() && r.minY() < b.maxY() && r.maxX() > b.minX() && r.maxY() > b.minY();
}

bool inside(const Rect& r, const Rect& b) {
  return r.minX() <= b.minX() && r.minY() <= b.minY() && r.maxX() >= b.maxX() &&
         r.maxY() >= b.maxY();
}

}  // namespace

VNetwork::VNetwork() {
  iConnections.reserve(100);
  iBitmaps.reserve(100);
  iEnclosures.reserve(100);
  iAnnotations.reserve(100);
}

VNetwork::~VNetwork() { deleteAll(); }

void VNetwork::addConnection(VConnection& view) { iConnections.push_back(&view); }
void VNetwork::addBitmap(VDevice& view) { iBitmaps.push_back(&view); }
void VNetwork::addEnclosure(VEnclosure& view) { iEnclosures.push_back(&view); }
void VNetwork::addAnnotation(Annotation& annotation) { iAnnotations.push_back(&annotation); }
void VNetwork::addConnectionFirst(VConnection& view) {
  iConnections.insert(iConnections.begin(), &view);
}
void VNetwork::addBitmapFirst(VDevice& view) { iBitmaps.insert(iBitmaps.begin(), &view); }
void VNetwork::addEnclosureFirst(VEnclosure& view) {
  iEnclosures.insert(iEnclosures.begin(), &view);
}
void VNetwork::addAnnotationFirst(Annotation& annotation) {
  iAnnotations.insert(iAnnotations.begin(), &annotation);
}

void VNetwork::addConnectionShown(VConnection& view) {
  addConnection(view);
  view.show({0, 0});
}

void VNetwork::addBitmapShown(VDevice& view) {
  addBitmap(view);
  view.show({0, 0});
}

void VNetwork::addEnclosureShown(VEnclosure& view) {
  addEnclosure(view);
  view.show({0, 0});
}

void VNetwork::addAnnotationShown(Annotation& annotation) {
  addAnnotation(annotation);
  annotation.show({0, 0});
}

void VNetwork::addAll(const PartCollection& parts) {
  for (part* p : parts) {
    const int type = p->partType();
    if (isEnclosureViewType(type)) {
      iEnclosures.push_back(p);
    } else if (isDeviceViewType(type)) {
      iBitmaps.push_back(p);
    } else if (type == PT_VConnection) {
      iConnections.push_back(p);
    } else if (isAnnotationType(type)) {
      iAnnotations.push_back(p);
    }
  }
}

void VNetwork::addAllShown(const PartCollection& parts, Point offset) {
  for (part* p : parts) {
    addAll({p});
    p->show(offset);
  }
}

bool VNetwork::removePart(part& p) {
  // The collection of the part's kind first (a device view's base destructor answers PT_VDevice).
  const int type = p.partType();
  PartCollection* own = isEnclosureViewType(type)                      ? &iEnclosures
                        : isDeviceViewType(type) || type == PT_VDevice ? &iBitmaps
                        : type == PT_VConnection                       ? &iConnections
                        : isAnnotationType(type)                       ? &iAnnotations
                                                                       : nullptr;
  if (own && eraseListed(*own, p)) return true;
  return eraseFirst(iEnclosures, p) || eraseFirst(iBitmaps, p) || eraseFirst(iConnections, p) ||
         eraseFirst(iAnnotations, p);
}

PartCollection VNetwork::removeNetworkParts(const Network* network, bool hide) {
  PartCollection taken;
  for (PartCollection* parts : {&iBitmaps, &iConnections, &iAnnotations}) {
    // Revisits a position after a removal, so every element is examined once.
    for (std::size_t i = 0; i < parts->size();) {
      part* p = (*parts)[i];
      if (p->network() == network) {
        parts->erase(parts->begin() + static_cast<std::ptrdiff_t>(i));
        if (hide) p->hide();
        taken.push_back(p);
      } else {
        ++i;
      }
    }
  }
  return taken;
}

PartCollection VNetwork::takeNetwork(const Network* network) {
  return removeNetworkParts(network, false);
}

PartCollection VNetwork::extractNetwork(const Network* network) {
  return removeNetworkParts(network, true);
}

void VNetwork::deleteAll(bool listedOnce) {
  // Cables first: a device view's destructor deletes the cables still attached to it.
  deleteInOrder(iConnections, listedOnce);
  deleteInOrder(iBitmaps, listedOnce);
  deleteInOrder(iAnnotations, listedOnce);
}

bool VNetwork::listsEachPartOnce(std::initializer_list<const VNetwork*> stores) {
  std::size_t count = 0;
  for (const VNetwork* store : stores) {
    count += store->iConnections.size() + store->iBitmaps.size() + store->iEnclosures.size() +
             store->iAnnotations.size();
  }
  // A table of open addresses at most half full: one block, and a probe or two per part.
  int bits = 4;
  while ((std::size_t{1} << bits) < 2 * count) ++bits;
  const std::size_t mask = (std::size_t{1} << bits) - 1;
  std::vector<const part*> table(mask + 1, nullptr);
  for (const VNetwork* store : stores) {
    for (const PartCollection* parts :
         {&store->iConnections, &store->iBitmaps, &store->iEnclosures, &store->iAnnotations}) {
      for (const part* p : *parts) {
        if (p == nullptr) continue;  // no part, deleted as nothing however often it is listed
        std::size_t at = static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(p) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        while (table[at] != nullptr) {
          if (table[at] == p) return false;
          at = (at + 1) & mask;
        }
        table[at] = p;
      }
    }
  }
  return true;
}

void VNetwork::deleteDrawerViews() {
  PartCollection drawers;
  for (part* p : iEnclosures) {
    if (p->partType() != PT_VQuad) drawers.push_back(p);
  }
  iEnclosures.clear();
  for (part* p : drawers) delete p;
}

VDevice* VNetwork::findDeviceView(const Device* device) const {
  for (part* p : iBitmaps) {
    if (viewOf<VDevice>(p).model() == device) return &viewOf<VDevice>(p);
  }
  return nullptr;
}

VConnection* VNetwork::findConnectionView(const Connection* connection) const {
  for (part* p : iConnections) {
    if (viewOf<VConnection>(p).connection() == connection) return &viewOf<VConnection>(p);
  }
  return nullptr;
}

VEnclosure* VNetwork::findDrawerView(const Drawer* drawer) const {
  if (!drawer) return nullptr;
  for (part* p : iEnclosures) {
    if (p->partType() != PT_VDrawer) continue;
    const Drawer* shown = viewOf<VEnclosure>(p).drawer();
    if (shown && shown->resourceId() == drawer->resourceId()) return &viewOf<VEnclosure>(p);
  }
  return nullptr;
}

part* VNetwork::partOwning(const Graphic& graphic) const {
  for (const PartCollection* parts : {&iBitmaps, &iEnclosures, &iConnections, &iAnnotations}) {
    for (part* p : *parts) {
      if (p->ownsGraphic(graphic)) return p;
    }
  }
  return nullptr;
}

VEnclosure* VNetwork::enclosureOwning(const Graphic& graphic) const {
  for (part* p : iEnclosures) {
    if (p->ownsGraphic(graphic)) return &viewOf<VEnclosure>(p);
  }
  return nullptr;
}

PartCollection VNetwork::viewsOfNetwork(const Network* network) const {
  PartCollection views;
  for (const PartCollection* parts : {&iBitmaps, &iConnections, &iAnnotations}) {
    for (part* p : *parts) {
      if (p->network() == network) views.push_back(p);
    }
  }
  return views;
}

StringColl VNetwork::networkNames() const {
  StringColl names;
  for (part* p : iBitmaps) {
    // A device view without a network names none.
    const Network* network = p->network();
    if (!network) continue;
    if (std::find(names.begin(), names.end(), network->name()) == names.end()) {
      names.push_back(network->name());
    }
  }
  return names;
}

PartCollection VNetwork::missingViews() const {
  PartCollection missing;
  const auto addOnce = [&missing](part* p) {
    if (std::find(missing.begin(), missing.end(), p) == missing.end()) missing.push_back(p);
  };
  for (part* p : iBitmaps) {
    if (viewOf<VDevice>(p).isMissing()) addOnce(p);
  }
  for (part* p : iConnections) {
    if (viewOf<VConnection>(p).isMissing()) addOnce(p);
  }
  for (part* p : iEnclosures) {
    if (p->partType() == PT_VDrawer && viewOf<VEnclosure>(p).isMissing()) addOnce(p);
  }
  return missing;
}

Rect VNetwork::bounds(const Network* network) const {
  RectUnion u;
  for (part* p : viewsOfNetwork(network)) u.add(p->boundingRect());
  if (network) {
    for (part* p : iEnclosures) {
      if (viewOf<VEnclosure>(p).belongsToNetwork(*network)) u.add(p->boundingRect());
    }
  }
  return u.rect();
}

Rect VNetwork::boundingRect() const {
  RectUnion u;
  for (const PartCollection* parts : {&iBitmaps, &iConnections, &iAnnotations, &iEnclosures}) {
    for (part* p : *parts) u.add(p->boundingRect());
  }
  return u.rect();
}

std::unique_ptr<std::vector<VConnection*>> VNetwork::labelledConnections(int& flag) const {
  auto result = std::make_unique<std::vector<VConnection*>>();
  for (part* p : iConnections) {
    VConnection& view = viewOf<VConnection>(p);
    if (!view.hasLabelCableType()) continue;
    if (view.isLabelable()) {
      result->push_back(&view);
    } else {
      flag = 1;
    }
  }
  return result;
}

int VNetwork::numberOfDrawerViews() const {
  return static_cast<int>(std::count_if(iEnclosures.begin(), iEnclosures.end(),
                                        [](part* p) { return p->partType() == PT_VDrawer; }));
}

std::unique_ptr<std::vector<VEnclosure*>> VNetwork::drawerViews() const {
  auto result = std::make_unique<std::vector<VEnclosure*>>();
  for (part* p : iEnclosures) {
    if (p->partType() == PT_VDrawer) result->push_back(&viewOf<VEnclosure>(p));
  }
  return result;
}

void VNetwork::setLabelAdapter(const std::string& hostName) {
  for (part* p : iBitmaps) viewOf<VDevice>(p).setLabelAdapter(hostName);
  for (part* p : iEnclosures) viewOf<VEnclosure>(p).setLabelAdapter(hostName);
}

void VNetwork::updateLabels() {
  for (part* p : iBitmaps) viewOf<VDevice>(p).updateLabel(false);
  for (part* p : iEnclosures) viewOf<VEnclosure>(p).updateLabel(false);
}

void VNetwork::setShowPortInfo(bool show) {
  for (part* p : iConnections) viewOf<VConnection>(p).showPortInfo(show);
}

void VNetwork::setShowDrawers(bool show) {
  const PartCollection enclosures = iEnclosures;
  for (part* p : enclosures) {
    VEnclosure& view = viewOf<VEnclosure>(p);
    if (!view.showDrawerOverride()) view.setShowDrawer(show);
  }
  for (part* p : enclosures) {
    VEnclosure& view = viewOf<VEnclosure>(p);
    if (view.showDrawerOverride()) view.clearShowDrawerOverride();
  }
}

void VNetwork::moveBy(Point offset, int passOn) {
  for (const PartCollection* parts : {&iEnclosures, &iBitmaps, &iConnections, &iAnnotations}) {
    for (part* p : *parts) p->translate(offset, passOn, false);
  }
}

void VNetwork::selectInRectangle(const Rect& r, VGroup& selection, bool replace) {
  if (replace) selection.deselect(true);
  for (const PartCollection* parts : {&iEnclosures, &iBitmaps}) {
    for (part* p : *parts) {
      if (overlaps(r, p->boundingRect())) selection.add(p);
    }
  }
  for (part* p : iConnections) {
    if (inside(r, p->boundingRect())) selection.add(p);
  }
  for (part* p : iAnnotations) {
    if (overlaps(r, p->boundingRect())) selection.add(p);
  }
  std::string adapterHost;
  if (selection.count() == 1 && selection.first()->partType() == PT_VAdapter) {
    adapterHost = viewOf<VDevice>(selection.first()).localHostName();
  }
  setLabelAdapter(adapterHost);
}

}  // namespace kovra
