#include "canvas/vnetwork.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "canvas/annot/annotation.h"
#include "canvas/cable/vconnect.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/enclosure/vencview.h"
#include "canvas/gfx/graphic.h"
#include "canvas/select/vgroup.h"
#include "model/drawer/drawer.h"
#include "model/network/network.h"

namespace kovra {
namespace {

bool eraseFirst(PartCollection& parts, const part& p) {
  const auto it = std::find(parts.begin(), parts.end(), &p);
  if (it == parts.end()) return false;
  parts.erase(it);
  return true;
}

// Deletes the parts, each taken out of the list before it goes, in the list's order; told every
// few thousand, counting from `done` of `total`.
void deleteListed(PartCollection& parts, const VNetwork::Progress& progress, std::size_t& done,
                  std::size_t total) {
  PartCollection doomed;
  doomed.swap(parts);
  for (part* p : doomed) {
    delete p;
    if (progress && ++done % 4096 == 0 && done < total) progress(done, total);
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

struct VNetwork::Index {
  struct Group {
    PartCollection bitmaps;
    PartCollection connections;
    PartCollection annotations;
    PartCollection& of(Kind kind) {
      return kind == Kind::bitmap ? bitmaps : kind == Kind::connection ? connections : annotations;
    }
  };
  std::unordered_map<const Network*, Group> byNetwork;
  // Device views by the object they show, in store order. Filed on the first findDeviceView
  // only: laying out and showing networks never ask for it, and at a hundred thousand views
  // filing them costs as much as the look-ups by network.
  std::optional<std::unordered_map<const Device*, PartCollection>> byModel;
};

VNetwork::Lookup::Lookup(VNetwork& store) : iStore(store) { ++iStore.iLookups; }

VNetwork::Lookup::~Lookup() {
  if (--iStore.iLookups != 0) return;
  iStore.forgetIndex();
  iStore.settle();
}

void VNetwork::settleLeaving() const {
  std::sort(iLeaving.begin(), iLeaving.end());
  const auto leaving = [this](const part* p) {
    return std::binary_search(iLeaving.begin(), iLeaving.end(), p);
  };
  for (PartCollection* parts : {&iBitmaps, &iConnections, &iAnnotations})
    std::erase_if(*parts, leaving);
  iLeaving.clear();
}

void VNetwork::forgetIndex() { iIndex.reset(); }

VNetwork::Index* VNetwork::index() const {
  if (iLookups == 0) return nullptr;
  if (!iIndex) {
    settle();
    iIndex = std::make_unique<Index>();
    for (part* p : iBitmaps) iIndex->byNetwork[p->network()].bitmaps.push_back(p);
    for (part* p : iConnections) iIndex->byNetwork[p->network()].connections.push_back(p);
    for (part* p : iAnnotations) iIndex->byNetwork[p->network()].annotations.push_back(p);
  }
  return iIndex.get();
}

const std::unordered_map<const Device*, PartCollection>* VNetwork::modelIndex() const {
  Index* x = index();
  if (!x) return nullptr;
  if (!x->byModel) {
    settle();
    auto& byModel = x->byModel.emplace();
    for (part* p : iBitmaps) byModel[viewOf<VDevice>(p).model()].push_back(p);
  }
  return &*x->byModel;
}

void VNetwork::indexAdd(Kind kind, part* p, bool first) {
  if (!iIndex) return;
  const auto put = [&](PartCollection& parts) {
    parts.insert(first ? parts.begin() : parts.end(), p);
  };
  put(iIndex->byNetwork[p->network()].of(kind));
  if (kind == Kind::bitmap && iIndex->byModel) put((*iIndex->byModel)[viewOf<VDevice>(p).model()]);
}

void VNetwork::indexRemove(Kind kind, part* p) {
  if (!iIndex) return;
  const auto group = iIndex->byNetwork.find(p->network());
  // Not where it was filed (it changed network): the index is made again.
  if (group == iIndex->byNetwork.end() || !eraseFirst(group->second.of(kind), *p)) {
    forgetIndex();
    return;
  }
  if (kind != Kind::bitmap || !iIndex->byModel) return;
  const auto views = iIndex->byModel->find(viewOf<VDevice>(p).model());
  if (views == iIndex->byModel->end() || !eraseFirst(views->second, *p)) forgetIndex();
}

VNetwork::VNetwork() {
  iConnections.reserve(100);
  iBitmaps.reserve(100);
  iEnclosures.reserve(100);
  iAnnotations.reserve(100);
}

VNetwork::~VNetwork() { deleteAll(); }

void VNetwork::addConnection(VConnection& view) {
  settle();
  iConnections.push_back(&view);
  indexAdd(Kind::connection, &view, false);
}
void VNetwork::addBitmap(VDevice& view) {
  settle();
  iBitmaps.push_back(&view);
  indexAdd(Kind::bitmap, &view, false);
}
void VNetwork::addEnclosure(VEnclosure& view) { iEnclosures.push_back(&view); }
void VNetwork::addAnnotation(Annotation& annotation) {
  settle();
  iAnnotations.push_back(&annotation);
  indexAdd(Kind::annotation, &annotation, false);
}
void VNetwork::addConnectionFirst(VConnection& view) {
  settle();
  iConnections.insert(iConnections.begin(), &view);
  indexAdd(Kind::connection, &view, true);
}
void VNetwork::addBitmapFirst(VDevice& view) {
  settle();
  iBitmaps.insert(iBitmaps.begin(), &view);
  indexAdd(Kind::bitmap, &view, true);
}
void VNetwork::addEnclosureFirst(VEnclosure& view) {
  iEnclosures.insert(iEnclosures.begin(), &view);
}
void VNetwork::addAnnotationFirst(Annotation& annotation) {
  settle();
  iAnnotations.insert(iAnnotations.begin(), &annotation);
  indexAdd(Kind::annotation, &annotation, true);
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
  settle();
  for (part* p : parts) {
    const int type = p->partType();
    if (isEnclosureViewType(type)) {
      iEnclosures.push_back(p);
    } else if (isDeviceViewType(type)) {
      iBitmaps.push_back(p);
      indexAdd(Kind::bitmap, p, false);
    } else if (type == PT_VConnection) {
      iConnections.push_back(p);
      indexAdd(Kind::connection, p, false);
    } else if (isAnnotationType(type)) {
      iAnnotations.push_back(p);
      indexAdd(Kind::annotation, p, false);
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
  settle();
  if (eraseFirst(iEnclosures, p)) return true;
  for (const auto& [parts, kind] :
       {std::pair{&iBitmaps, Kind::bitmap}, std::pair{&iConnections, Kind::connection},
        std::pair{&iAnnotations, Kind::annotation}}) {
    if (!eraseFirst(*parts, p)) continue;
    indexRemove(kind, &p);
    return true;
  }
  return false;
}

PartCollection VNetwork::removeNetworkParts(const std::vector<const Network*>& networks,
                                            bool hide) {
  // Each network's parts by kind, in the order of their collections: from the index, which
  // gives them up, or filed in one pass over each collection.
  std::vector<Index::Group> groups;
  if (Index* x = index()) {
    for (const Network* network : networks) {
      const auto found = x->byNetwork.find(network);
      if (found == x->byNetwork.end()) continue;
      groups.push_back(std::move(found->second));
      x->byNetwork.erase(found);
      for (const PartCollection* listed :
           {&groups.back().bitmaps, &groups.back().connections, &groups.back().annotations})
        iLeaving.insert(iLeaving.end(), listed->begin(), listed->end());
      if (!x->byModel) continue;
      for (part* p : groups.back().bitmaps) {
        const auto views = x->byModel->find(viewOf<VDevice>(p).model());
        if (views != x->byModel->end()) eraseFirst(views->second, *p);
      }
    }
  } else {
    std::unordered_map<const Network*, std::size_t> place;
    for (const Network* network : networks)
      if (place.emplace(network, groups.size()).second) groups.emplace_back();
    for (const auto& [parts, kind] :
         {std::pair{&iBitmaps, Kind::bitmap}, std::pair{&iConnections, Kind::connection},
          std::pair{&iAnnotations, Kind::annotation}}) {
      std::erase_if(*parts, [&, kind = kind](part* p) {
        const auto at = place.find(p->network());
        if (at == place.end()) return false;
        groups[at->second].of(kind).push_back(p);
        return true;
      });
    }
  }
  PartCollection taken;
  for (Index::Group& group : groups) {
    for (const PartCollection* listed : {&group.bitmaps, &group.connections, &group.annotations}) {
      for (part* p : *listed) {
        if (hide) p->hide();
        taken.push_back(p);
      }
    }
  }
  return taken;
}

PartCollection VNetwork::takeNetwork(const Network* network) {
  return removeNetworkParts({network}, false);
}

PartCollection VNetwork::extractNetwork(const Network* network) {
  return removeNetworkParts({network}, true);
}

PartCollection VNetwork::extractNetworks(const std::vector<const Network*>& networks) {
  return removeNetworkParts(networks, true);
}

void VNetwork::deleteAll() { deleteParts({this}); }

void VNetwork::deleteParts(std::initializer_list<VNetwork*> stores, const Progress& progress) {
  for (VNetwork* store : stores) {
    store->forgetIndex();
    store->settle();
  }
  std::size_t total = 0, done = 0;
  for (VNetwork* store : stores)
    total += store->iConnections.size() + store->iBitmaps.size() + store->iAnnotations.size();
  // The cables of every store first: a device view's destructor deletes the cables still
  // attached to it, wherever they are listed.
  for (VNetwork* store : stores) deleteListed(store->iConnections, progress, done, total);
  for (VNetwork* store : stores) deleteListed(store->iBitmaps, progress, done, total);
  for (VNetwork* store : stores) deleteListed(store->iAnnotations, progress, done, total);
  if (progress) progress(total, total);
}

void VNetwork::deleteDrawerViews(std::initializer_list<VNetwork*> stores) {
  // Every store gives up its enclosure views first: a drawer view deletes its quadrant views,
  // which another store may list. A quadrant view that no drawer view took (one read from a file
  // whose drawer views were never linked) goes on its own.
  PartCollection drawers;
  PartCollection loose;
  for (VNetwork* store : stores) {
    for (part* p : store->iEnclosures) {
      if (p->partType() != PT_VQuad) {
        drawers.push_back(p);
      } else if (!static_cast<VEnclosureView*>(p)->drawerView()) {
        loose.push_back(p);
      }
    }
    store->iEnclosures.clear();
  }
  for (part* p : drawers) delete p;
  for (part* p : loose) delete p;
}

VDevice* VNetwork::findDeviceView(const Device* device) const {
  if (const auto* byModel = modelIndex()) {
    const auto views = byModel->find(device);
    return views == byModel->end() || views->second.empty()
               ? nullptr
               : &viewOf<VDevice>(views->second.front());
  }
  settle();
  for (part* p : iBitmaps) {
    if (viewOf<VDevice>(p).model() == device) return &viewOf<VDevice>(p);
  }
  return nullptr;
}

VConnection* VNetwork::findConnectionView(const Connection* connection) const {
  settle();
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
  settle();
  for (const PartCollection* parts : std::initializer_list<const PartCollection*>{
           &iBitmaps, &iEnclosures, &iConnections, &iAnnotations}) {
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
  if (const Index* x = index()) {
    const auto found = x->byNetwork.find(network);
    if (found == x->byNetwork.end()) return views;
    const Index::Group& group = found->second;
    views.reserve(group.bitmaps.size() + group.connections.size() + group.annotations.size());
    for (const PartCollection* parts : {&group.bitmaps, &group.connections, &group.annotations})
      views.insert(views.end(), parts->begin(), parts->end());
    return views;
  }
  settle();
  for (const PartCollection* parts : {&iBitmaps, &iConnections, &iAnnotations}) {
    for (part* p : *parts) {
      if (p->network() == network) views.push_back(p);
    }
  }
  return views;
}

StringColl VNetwork::networkNames() const {
  settle();
  StringColl names;
  std::unordered_set<const Network*> seen;
  std::unordered_set<std::string> named;
  for (part* p : iBitmaps) {
    // A device view without a network names none.
    const Network* network = p->network();
    if (!network || !seen.insert(network).second) continue;
    if (named.insert(network->name()).second) names.push_back(network->name());
  }
  return names;
}

PartCollection VNetwork::missingViews() const {
  settle();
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
  settle();
  RectUnion u;
  for (const PartCollection* parts : std::initializer_list<const PartCollection*>{
           &iBitmaps, &iConnections, &iAnnotations, &iEnclosures}) {
    for (part* p : *parts) u.add(p->boundingRect());
  }
  return u.rect();
}

std::unique_ptr<std::vector<VConnection*>> VNetwork::labelledConnections(int& flag) const {
  settle();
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
  settle();
  for (part* p : iBitmaps) viewOf<VDevice>(p).setLabelAdapter(hostName);
  for (part* p : iEnclosures) viewOf<VEnclosure>(p).setLabelAdapter(hostName);
}

void VNetwork::updateLabels(const Progress& progress) {
  settle();
  const std::size_t total = iBitmaps.size() + iEnclosures.size();
  std::size_t done = 0;
  for (part* p : iBitmaps) {
    viewOf<VDevice>(p).updateLabel(false);
    if (progress && ++done % 4096 == 0) progress(done, total);
  }
  for (part* p : iEnclosures) viewOf<VEnclosure>(p).updateLabel(false);
  if (progress) progress(total, total);
}

void VNetwork::setShowPortInfo(bool show, const Progress& progress) {
  settle();
  std::size_t done = 0;
  for (part* p : iConnections) {
    viewOf<VConnection>(p).showPortInfo(show);
    if (progress && ++done % 4096 == 0) progress(done, iConnections.size());
  }
  if (progress) progress(iConnections.size(), iConnections.size());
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
  settle();
  for (const PartCollection* parts : {&iEnclosures, &iBitmaps, &iConnections, &iAnnotations}) {
    for (part* p : *parts) p->translate(offset, passOn, false);
  }
}

void VNetwork::selectInRectangle(const Rect& r, VGroup& selection, bool replace) {
  settle();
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
