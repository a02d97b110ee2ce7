#pragma once
// What reading the view blocks of a management-set file shares: the references each restored
// view still has to resolve (kept with the view until every store of the file is read), the
// readers of the part kinds that live in other files (enclosure views, annotations), and the
// cable texts kept safe inside a block. GUI thread only, one load at a time.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "canvas/base/part.h"

class InFile;

namespace kovra {

class Canvas;
class VEnclosure;

// One restored view, its own Ref_Id as read, and where the Ref_Id texts it refers to stand in
// ViewRefMaps::texts (in the order its reader collected them).
struct ViewRefs {
  part* view = nullptr;
  std::string id;
  std::size_t first = 0;
  std::size_t count = 0;
};

struct ModelIndex;

// The six maps of one load: every restored view, by kind, in the order read; and the tables in
// which the view readers find model objects by Ref_Id (made on first use, for one set).
struct ViewRefMaps {
  ViewRefMaps();
  ~ViewRefMaps();
  ViewRefMaps(const ViewRefMaps&) = delete;
  ViewRefMaps& operator=(const ViewRefMaps&) = delete;

  std::vector<ViewRefs> connections;  // cables: start, end
  std::vector<ViewRefs> devices;      // device views: the drawer view
  std::vector<ViewRefs> annotations;  // annotations: the master
  std::vector<ViewRefs> enclosures;   // drawer and quadrant views (annotation masters)
  std::vector<ViewRefs> drawers;      // drawer views: quadrants, annotations, slots ("NULL")
  std::vector<ViewRefs> quads;        // quadrant views: drawer, annotations
  // The texts every view refers to, one view's after another's: one list for the whole load
  // rather than one for each view.
  std::vector<std::string> texts;
  std::unique_ptr<ModelIndex> index;

  std::span<const std::string> refsOf(const ViewRefs& entry) const {
    return {texts.data() + entry.first, entry.count};
  }
  // The entry of a view read just now, whose texts were appended from `first` on.
  ViewRefs entryOf(part& view, std::size_t first) const {
    return {&view, view.refId(), first, texts.size() - first};
  }
};

// Reads one part of a kind kept in another file from the next block, appending to refs in the
// order the resolution expects; throws IAccessError (file and line) on a block it cannot read.
using PartReader = std::function<part*(InFile& file, Canvas& canvas, NetworkImages& set,
                                       std::vector<std::string>& refs)>;

// The reader of the part kind a store list names by these letters: "Drawer" and "Quad" in the
// enclosure list, "T" and "B" in the annotation list. Registered once, when the program starts
// (a static object in the kind's own file); a later registration replaces the earlier one.
void registerPartReader(const std::string& list, const std::string& letters, PartReader reader);
const PartReader* findPartReader(const std::string& list, const std::string& letters);

// The device view of the kind that typeLetter names ("D", "A", "U" or "M", "B", "E") from the
// next block of the file: its model device is looked up by the stored network and device Ref_Ids
// (the load's tables). refs receives the drawer view's Ref_Id, then the cables'.
// IAccessError naming the file and the line when the device cannot be found.
VDevice* restoreDeviceView(char typeLetter, InFile& file, Canvas& canvas, NetworkImages& set,
                           ViewRefMaps& maps, std::vector<std::string>& refs);
// The cable view from the next block; refs receives the start's and the end's Ref_Id.
VConnection* restoreConnectionView(InFile& file, Canvas& canvas, NetworkImages& set,
                                   ViewRefMaps& maps, std::vector<std::string>& refs);

// A cable's name or notes on one line of a block: a line break "\r\n" is written "^^" (what the
// stored files hold); "^", "&", and any other carriage return or line feed are written as
// character references, so reading gives back exactly the text written.
std::string escapeViewText(const std::string& text);
std::string unescapeViewText(const std::string& text);

// The corruption IAccessError naming what, the file and the line the reader had reached.
[[noreturn]] void refuseFile(InFile& file, const std::string& what);

}  // namespace kovra
