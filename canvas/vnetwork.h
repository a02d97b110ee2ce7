#pragma once
// VNetwork: a view store. It holds the parts the canvas made for the objects of the management
// set in four ordered collections (cables, device views, enclosure views, annotations), answers
// lookups over them (first match wins, in collection order) and applies canvas-wide changes to
// them. The order of a collection is the order of saving and of searching; adding at the end or
// the front is how a part is brought to the front or sent to the back.
//
// Ownership: the store owns its device views, cable views and annotations and deletes them when
// emptied or destroyed; enclosure views go only through deleteDrawerViews. GUI thread only, except
// that the print thread may read labelledConnections and drawerViews (no lock).

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "canvas/base/part.h"
#include "canvas/gfx/geom.h"
#include "platform/notifier.h"

class InFile;
class OutFile;

namespace kovra {

class Graphic;
class VConnection;
class VDevice;
class VEnclosure;
class VGroup;

class Canvas;
struct ViewRefMaps;

class VNetwork : public INotifier {
 public:
  // Told how many of the views a long pass over a store has done, every few thousand, and at its
  // end.
  using Progress = std::function<void(std::size_t done, std::size_t total)>;
  VNetwork();
  VNetwork(const VNetwork&) = delete;
  VNetwork& operator=(const VNetwork&) = delete;
  // Deletes the cable views, device views and annotations (deleteAll).
  ~VNetwork() override;

  // --- Adding (no duplicate check)
  void addConnection(VConnection& view);
  void addBitmap(VDevice& view);
  void addEnclosure(VEnclosure& view);
  void addAnnotation(Annotation& annotation);
  void addConnectionFirst(VConnection& view);
  void addBitmapFirst(VDevice& view);
  void addEnclosureFirst(VEnclosure& view);
  void addAnnotationFirst(Annotation& annotation);
  // At the end, then shown (offset (0, 0)).
  void addConnectionShown(VConnection& view);
  void addBitmapShown(VDevice& view);
  void addEnclosureShown(VEnclosure& view);
  void addAnnotationShown(Annotation& annotation);
  // Each part at the end of the collection its part type selects; other types are skipped.
  void addAll(const PartCollection& parts);
  // As addAll, and each part (also a skipped one) is shown at the offset.
  void addAllShown(const PartCollection& parts, Point offset);

  // --- Removing and deleting
  // Removes the part from the first collection that lists it: enclosures, device views, cables,
  // annotations.
  bool removePart(part& p);
  // Removes the network's device views, cables and annotations (in that order) and returns them.
  PartCollection takeNetwork(const Network* network);
  // As takeNetwork, and each removed part is hidden.
  PartCollection extractNetwork(const Network* network);
  // As extractNetwork for each network in turn (the parts in that order), in one pass over the
  // store.
  PartCollection extractNetworks(const std::vector<const Network*>& networks);
  // Deletes every cable view, then every device view, then every annotation.
  void deleteAll();
  // The same over several stores at once: the cables of all of them, then their device views,
  // then their annotations. Each part is taken out of its store before it is deleted, so a view
  // whose destructor deletes another (a device view its cables) never meets a listed part gone.
  // `progress` counts the parts deleted.
  static void deleteParts(std::initializer_list<VNetwork*> stores, const Progress& progress = {});
  // Empties the enclosures of the stores and deletes the drawer views (which delete their quadrant
  // views).
  static void deleteDrawerViews(std::initializer_list<VNetwork*> stores);

  // While a Lookup of the store lives, the store keeps its device views by the object they show
  // and its device views, cables and annotations by network, and answers findDeviceView,
  // viewsOfNetwork, bounds, takeNetwork and extractNetwork from that instead of searching its
  // collections. For steps that place views without changing which object or network a view
  // shows (drawing what a discovery found, laying out, showing networks): a view that changes
  // network meanwhile is still found under the old one. Lookups of one store may nest.
  class Lookup {
   public:
    explicit Lookup(VNetwork& store);
    ~Lookup();
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

   private:
    VNetwork& iStore;
  };

  // --- Finding one part
  VDevice* findDeviceView(const Device* device) const;
  VConnection* findConnectionView(const Connection* connection) const;
  VEnclosure* findDrawerView(const Drawer* drawer) const;
  part* partOwning(const Graphic& graphic) const;
  VEnclosure* enclosureOwning(const Graphic& graphic) const;

  // --- Queries
  PartCollection viewsOfNetwork(const Network* network) const;
  StringColl networkNames() const;
  PartCollection missingViews() const;
  Rect bounds(const Network* network) const;
  Rect boundingRect() const;
  // The caller owns the result; flag is set to 1 when a labelled cable cannot carry its label.
  std::unique_ptr<std::vector<VConnection*>> labelledConnections(int& flag) const;
  int numberOfDrawerViews() const;
  std::unique_ptr<std::vector<VEnclosure*>> drawerViews() const;

  // --- Applied to every part of a kind
  void setLabelAdapter(const std::string& hostName);
  void updateLabels(const Progress& progress = {});
  void setShowPortInfo(bool show, const Progress& progress = {});
  void setShowDrawers(bool show);
  void moveBy(Point offset, int passOn);
  void selectInRectangle(const Rect& r, VGroup& selection, bool replace);

  const PartCollection& connections() const {
    settle();
    return iConnections;
  }
  const PartCollection& bitmaps() const {
    settle();
    return iBitmaps;
  }
  const PartCollection& enclosures() const { return iEnclosures; }
  const PartCollection& annotations() const {
    settle();
    return iAnnotations;
  }
  bool isEmpty() const {
    settle();
    return iConnections.empty() && iBitmaps.empty() && iEnclosures.empty() && iAnnotations.empty();
  }
  const std::string& refId() const { return iRefId; }
  void setRefId(const std::string& refId) { iRefId = refId; }

  // --- The management-set file (vnetfile.cpp)
  // Takes the Ref_Id, then numbers the cables, device views, annotations and enclosure views
  // from the save counter.
  void assignRefIds(const std::string& refId);
  // The "VNetwork" block, then every part's block (annotations, cables, devices, enclosures).
  void saveYourself(OutFile& file, const Canvas& canvas);
  // Reads the next "VNetwork" block and every part block it announces, adding the parts at the
  // end of their collections (shown when show is set) and recording their references in maps.
  // IAccessError naming the file and the line when an announced block is missing, of another
  // kind or of an unknown kind; the parts read until then stay in the store.
  void restore(InFile& file, Canvas& canvas, NetworkImages& set, bool show, ViewRefMaps& maps);
  // Deletes the views of unknown devices (not missing) with no connected port.
  void removeUnconnectedUnknowns();
  // Drops the views of every network whose disks or adapters the open set holds already (each
  // such network is added to duplicates, found by name), with their cables and annotations, from
  // all the stores of one file at once.
  static void dropDuplicateNetworks(const NetworkImages& openSet,
                                    std::initializer_list<VNetwork*> stores,
                                    std::vector<Network*>& duplicates);
  // Moves every part into the destination; annotations attached to nothing that is a view are
  // deleted instead. Whether any annotation was deleted.
  bool moveInto(VNetwork& destination);

 private:
  struct Index;
  enum class Kind { bitmap, connection, annotation };
  PartCollection removeNetworkParts(const std::vector<const Network*>& networks, bool hide);
  // The index while a Lookup lives (made on first use), else none.
  Index* index() const;
  // The index's device views by the object they show (filed on first use), else none.
  const std::unordered_map<const Device*, PartCollection>* modelIndex() const;
  void indexAdd(Kind kind, part* p, bool first);
  void indexRemove(Kind kind, part* p);
  // The collections changed in a way the index does not follow: it is made again when next used.
  void forgetIndex();
  // The parts taken while a Lookup lives leave the cables, device views and annotations
  // together, before anything reads or adds to those collections and when the last Lookup ends:
  // taking a site's networks one by one would otherwise move the rest of each collection down
  // once for each network.
  void settle() const {
    if (!iLeaving.empty()) settleLeaving();
  }
  void settleLeaving() const;

  // Mutable: the parts taken leave them when they are next read.
  mutable PartCollection iConnections;
  mutable PartCollection iBitmaps;
  PartCollection iEnclosures;
  mutable PartCollection iAnnotations;
  mutable std::vector<const part*> iLeaving;  // taken, still listed
  std::string iRefId;
  int iLookups = 0;
  mutable std::unique_ptr<Index> iIndex;
};

}  // namespace kovra
