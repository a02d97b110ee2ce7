// A view store's block of the management-set file, its restore, and the clean-up of stores just
// read from a file.
#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "canvas/annot/annotation.h"
#include "canvas/cable/vconnect.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/files/viewfile.h"
#include "canvas/vnetwork.h"
#include "core/checksum.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "mset/netimage.h"

namespace kovra {
namespace {

void writeList(OutFile& file, std::string_view label, const PartCollection& parts, bool letters) {
  appendIdList(file, label, parts, [letters](const part* p) {
    return letters ? p->typeCode() + p->refId() : p->refId();
  });
}

std::vector<std::string> readList(List<std::string>& lines, const std::string& key) {
  List<std::string> items;
  splitList(readIdList(lines, key), items);
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const std::string& item : items) out.push_back(item);
  return out;
}

// The letters an item begins with ("Drawer" of "Drawer12").
std::string lettersOf(const std::string& item) {
  std::size_t n = 0;
  while (n < item.size() && std::isalpha(static_cast<unsigned char>(item[n]))) ++n;
  return item.substr(0, n);
}

// The view read for an item must be the one the item announced: the block order is the list order.
void checkAnnounced(InFile& file, const part& view, const std::string& item, bool letters) {
  const std::string got = letters ? lettersOf(item) + view.refId() : view.refId();
  if (got != item) {
    refuseFile(file, "the store announced " + item + " but the next block is " + got);
  }
}

part* readOtherKind(InFile& file, Canvas& canvas, NetworkImages& set, const std::string& list,
                    const std::string& item, std::vector<std::string>& refs) {
  const PartReader* reader = findPartReader(list, lettersOf(item));
  if (!reader) refuseFile(file, "the store names " + item + ", a part this program cannot read");
  return (*reader)(file, canvas, set, refs);
}

// A store's views as a step of the canvas's progress: how many of the store's views are read,
// told every few hundred; the step ends when the read does, whether it ends well or not.
class ViewsRead {
 public:
  ViewsRead(const Canvas& canvas, std::size_t total) : iCanvas(canvas), iTotal(total) {
    iCanvas.reportProgress(0, iTotal);
  }
  ~ViewsRead() { iCanvas.reportProgress(iTotal, iTotal); }
  ViewsRead(const ViewsRead&) = delete;
  ViewsRead& operator=(const ViewsRead&) = delete;
  void one() {
    if (++iDone % 256 == 0 && iDone < iTotal) iCanvas.reportProgress(iDone, iTotal);
  }

 private:
  const Canvas& iCanvas;
  std::size_t iTotal;
  std::size_t iDone = 0;
};

}  // namespace

void VNetwork::assignRefIds(const std::string& refId) {
  settle();
  iRefId = refId;
  for (const PartCollection* parts : {&iConnections, &iBitmaps, &iAnnotations, &iEnclosures}) {
    for (part* p : *parts) p->setRefId(std::to_string(StanzaCounter::next()));
  }
}

void VNetwork::saveYourself(OutFile& file, const Canvas& canvas) {
  settle();
  const std::string_view blanks = "                    ";  // twenty
  file.endLine(blanks);
  file.endLine(blanks);
  openBlock(file, "VNetwork", iRefId);
  const Size size = canvas.size();
  file.line("canvas->size().width(): ", size.width);
  file.line("canvas->size().height(): ", size.height);
  writeList(file, "iConnections: ", iConnections, false);
  writeList(file, "iBitmaps: ", iBitmaps, true);
  writeList(file, "iAnnotations: ", iAnnotations, true);
  writeList(file, "iEnclosures: ", iEnclosures, true);
  closeBlock(file);
  // A large set's store holds hundreds of thousands of views: the window shows how far it is.
  const std::size_t total =
      iAnnotations.size() + iConnections.size() + iBitmaps.size() + iEnclosures.size();
  std::size_t done = 0;
  for (const PartCollection* parts : {&iAnnotations, &iConnections, &iBitmaps, &iEnclosures}) {
    for (part* p : *parts) {
      p->saveYourself(file);
      if (++done % 256 == 0 && done < total) canvas.reportProgress(done, total);
    }
  }
  canvas.reportProgress(total, total);
}

void VNetwork::restore(InFile& file, Canvas& canvas, NetworkImages& set, bool show,
                       ViewRefMaps& maps) {
  forgetIndex();
  settle();
  std::unique_ptr<List<std::string>> lines = file.readObject();
  if (!isBlockOf(*lines, "VNetwork")) refuseFile(file, "a VNetwork block was expected");
  iRefId = readString(*lines, "Ref_Id:");
  const std::vector<std::string> connections = readList(*lines, "iConnections:");
  const std::vector<std::string> bitmaps = readList(*lines, "iBitmaps:");
  const std::vector<std::string> annotations = readList(*lines, "iAnnotations:");
  const std::vector<std::string> enclosures = readList(*lines, "iEnclosures:");
  canvas.setSize(
      {readInt(*lines, "canvas->size().width():"), readInt(*lines, "canvas->size().height():")});
  lines.reset();

  // A cable refers to its two ends, a device view to its drawer and a few cables.
  std::vector<std::string>& texts = maps.texts;
  texts.reserve(texts.size() + 2 * connections.size() + 4 * bitmaps.size());
  maps.connections.reserve(maps.connections.size() + connections.size());
  maps.devices.reserve(maps.devices.size() + bitmaps.size());
  // A large set's store holds hundreds of thousands of views: the window shows how far it is.
  ViewsRead progress(canvas,
                     annotations.size() + connections.size() + bitmaps.size() + enclosures.size());
  for (const std::string& item : annotations) {
    progress.one();
    const std::size_t first = texts.size();
    part* p = readOtherKind(file, canvas, set, "iAnnotations", item, texts);
    if (!p) {  // an empty text is not restored
      texts.resize(first);
      continue;
    }
    checkAnnounced(file, *p, item, true);
    addAnnotation(static_cast<Annotation&>(*p));
    if (show) p->show({});
    maps.annotations.push_back(maps.entryOf(*p, first));
  }
  for (const std::string& item : connections) {
    progress.one();
    const std::size_t first = texts.size();
    VConnection* view = restoreConnectionView(file, canvas, set, maps, texts);
    addConnection(*view);
    if (show) view->show({});
    maps.connections.push_back(maps.entryOf(*view, first));
    checkAnnounced(file, *view, item, false);
  }
  for (const std::string& item : bitmaps) {
    progress.one();
    const char letter = item.empty() ? '?' : item.front();
    if (std::string_view("DAUMBE").find(letter) == std::string_view::npos) {
      refuseFile(file, "the store names " + item + ", a part this program cannot read");
    }
    const std::size_t first = texts.size();
    VDevice* view = restoreDeviceView(letter, file, canvas, set, maps, texts);
    addBitmap(*view);
    if (show) view->show({});
    maps.devices.push_back(maps.entryOf(*view, first));
    checkAnnounced(file, *view, item, true);
  }
  for (const std::string& item : enclosures) {
    progress.one();
    const std::size_t first = texts.size();
    part* p = readOtherKind(file, canvas, set, "iEnclosures", item, texts);
    if (!p || !isEnclosureViewType(p->partType())) {
      delete p;
      refuseFile(file, "the store names " + item + ", which is no enclosure view");
    }
    auto& view = static_cast<VEnclosure&>(*p);
    addEnclosure(view);
    if (show) view.show({});
    maps.enclosures.push_back(maps.entryOf(*p, first));
    (p->partType() == PT_VDrawer ? maps.drawers : maps.quads).push_back(maps.enclosures.back());
    checkAnnounced(file, *p, item, true);
  }
}

void VNetwork::removeUnconnectedUnknowns() {
  settle();
  const auto unconnected = [](part* p) {
    if (p->partType() != PT_VUnknown) return false;
    auto* view = static_cast<VModelDevice*>(p);
    PhysicalDevice* device = view->physicalDevice();
    if (!device || view->isMissing()) return false;
    for (int port = 1; port <= device->numberOfPorts(); ++port) {
      if (device->portIsConnected(port)) return false;
    }
    return true;
  };
  forgetIndex();
  PartCollection doomed;
  std::erase_if(iBitmaps, [&](part* p) {
    if (!unconnected(p)) return false;
    doomed.push_back(p);
    return true;
  });
  for (part* p : doomed) delete p;
}

void VNetwork::dropDuplicateNetworks(const NetworkImages& openSet,
                                     std::initializer_list<VNetwork*> stores,
                                     std::vector<Network*>& duplicates) {
  for (VNetwork* store : stores) store->settle();
  std::unordered_set<std::string> names;
  for (Network* n : duplicates) names.insert(n->name());
  const auto dropped = [&](const Network* n) { return n && names.count(n->name()) != 0; };
  // Disk and adapter views: a device the open set holds marks its whole network.
  for (VNetwork* store : stores) {
    for (part* p : store->iBitmaps) {
      if (p->partType() != PT_VDisk && p->partType() != PT_VAdapter) continue;
      Network* n = p->network();
      if (!n || dropped(n)) continue;
      auto* device = static_cast<VModelDevice*>(p)->physicalDevice();
      if (device && openSet.doesDeviceExist(device)) {
        duplicates.push_back(n);
        names.insert(n->name());
      }
    }
  }
  if (names.empty()) return;
  // Every view of a dropped network leaves every store before any goes, and the cables still
  // ending at a dropped device view (which that view would delete) with them: so no store lists
  // a view another one's deletion took. Cables go first, then device views and annotations.
  PartCollection cables;
  PartCollection others;
  const auto takeOnce = [](PartCollection& into, part* p) {
    if (std::find(into.begin(), into.end(), p) == into.end()) into.push_back(p);
  };
  for (VNetwork* store : stores) {
    store->forgetIndex();
    for (PartCollection* parts : {&store->iConnections, &store->iBitmaps, &store->iAnnotations}) {
      std::erase_if(*parts, [&](part* p) {
        if (!dropped(p->network())) return false;
        takeOnce(p->partType() == PT_VConnection ? cables : others, p);
        return true;
      });
    }
  }
  for (part* p : others) {
    if (!isDeviceViewType(p->partType())) continue;
    auto* device = static_cast<VDevice*>(p);
    for (VConnection* c : device->connections()) takeOnce(cables, c);
    if (VEnclosure* drawer = device->drawerView()) drawer->forgetDevice(*device);
  }
  for (VNetwork* store : stores) {
    std::erase_if(store->iConnections, [&](part* p) {
      return std::find(cables.begin(), cables.end(), p) != cables.end();
    });
  }
  for (part* p : cables) delete p;
  for (part* p : others) delete p;
}

bool VNetwork::moveInto(VNetwork& destination) {
  forgetIndex();
  destination.forgetIndex();
  settle();
  destination.settle();
  for (part* p : iConnections) destination.iConnections.push_back(p);
  for (part* p : iBitmaps) destination.iBitmaps.push_back(p);
  for (part* p : iEnclosures) destination.iEnclosures.push_back(p);
  iConnections.clear();
  iBitmaps.clear();
  iEnclosures.clear();
  // Annotations attached to a view, directly or through a chain of annotations, go along.
  std::unordered_set<part*> kept;
  bool grew = true;
  while (grew) {
    grew = false;
    for (part* p : iAnnotations) {
      if (kept.count(p)) continue;
      part* master = static_cast<Annotation*>(p)->master();
      if (master && (kept.count(master) || !isAnnotationType(master->partType()))) {
        kept.insert(p);
        grew = true;
      }
    }
  }
  const PartCollection annotations = std::move(iAnnotations);
  iAnnotations.clear();
  PartCollection doomed;
  for (part* p : annotations) {
    if (kept.count(p)) {
      destination.iAnnotations.push_back(p);
    } else {
      doomed.push_back(p);
    }
  }
  // Loose first, so that no annotation is told about another one already gone.
  for (part* p : doomed) static_cast<Annotation*>(p)->setMaster(nullptr);
  for (part* p : doomed) delete p;
  return !doomed.empty();
}

}  // namespace kovra
