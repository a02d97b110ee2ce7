#pragma once
// VGroup: the canvas's selection, itself one part standing for every selected part. It keeps the
// selected parts in the order they were added and gives them their selected look; operations of
// the part interface apply to every member. The selection owns none of its members.
// GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "canvas/base/part.h"
#include "canvas/cable/vconnect.h"

namespace kovra {

class Canvas;

class VGroup : public part {
 public:
  explicit VGroup(Canvas& canvas);
  ~VGroup() override;

  // --- The selection's own operations
  // The part becomes the whole selection; none empties it.
  void selectOnly(part* p);
  // Adds and selects a part; nothing for none, for the selection itself or a part already in it.
  void add(part* p);
  void addAll(const PartCollection& parts);
  // Takes a part out and deselects it; whether it was selected.
  bool remove(part* p);
  // Deselects everything, then adds each part of the list.
  void select(const PartCollection& parts);
  // Takes a part out without deselecting it (its view is about to go); whether it was there.
  bool forget(part* p);
  bool includes(const part* p) const;
  int count() const { return static_cast<int>(iSelected.size()); }
  part* first() const { return iSelected.empty() ? nullptr : iSelected.front(); }
  part* firstSelected() const { return first(); }
  const PartCollection& selectedParts() const { return iSelected; }
  // The union of the members' rectangles; a device shown inside a drawer drawn as an enclosure
  // counts as that enclosure's rectangle.
  Rect enclosingRect() const;
  void moveBoxBy(Point offset, bool flag = false);
  // Attaches every selected text and box annotation to the part (none detaches them).
  void setMaster(part* master);
  // The first member, in selection order, that owns the graphic; none when no member does.
  part* partOwning(const Graphic& graphic) const;
  // The member whose menu or properties were last asked for (until the properties close).
  part* target() const { return iTarget; }
  // Commands of the selection's menu, each on the selected parts of its kind (selmenu.cpp).
  void splitDrawers();
  void joinQuads();
  // Every selected cable loses its bends.
  void straightenConnections();
  // The selected cables that carry a printed label, in selection order; a labelled cable whose
  // ends cannot carry one is left out and sets skipped (never cleared here).
  std::unique_ptr<std::vector<VConnection*>> printableConnections(bool& skipped) const;
  // Deletes the selected parts that may go, each as its kind needs, and the annotations that
  // followed them when the user agrees; the parts that may not go stay selected and are reported
  // (canvdel.cpp).
  void deleteSelection();

  // --- part operations
  PartType partType() const override { return PT_VGroup; }
  bool contains(Point p) const override;
  bool ownsGraphic(const Graphic& graphic) const override { return false; }
  // Deselects every member and empties the selection; redraws the drawing when asked.
  void deselect(bool redraw) override;
  Rect boundingRect() const override;
  void hide() override;
  // The part under the point is brought forward (sent back).
  void bringToFront(Point p) override;
  void sendToBack(Point p) override;
  // The only member when exactly one part is selected, else the selection.
  part* representative() override;
  void select(bool redraw) override;
  void show(Point offset) override;
  // One member: its own window. Several: one window over a proxy of the selected parts of the
  // kind of the member under the point (of the member the menu was opened over when the point is
  // (0, 0)); the members of other kinds stay selected but lose their marks while it is open.
  void showProperties(Point p, bool planMode) override;
  void showPopupMenu(Point p) override;
  void snapToGrid() override;
  bool beginDrag(bool snap) override;
  bool beginDragAt(Point p, bool snap) override;
  void dragBy(Point offset) override;
  void translate(Point offset, int passOn, bool redraw) override;
  void release() override;
  Network* network() const override { return nullptr; }
  bool isDeletable() const override { return false; }
  void addAssociation(Annotation& annotation) override {}
  void removeAssociation(Annotation& annotation) override {}
  AnnotationColl associations() const override { return {}; }
  Point center() const override { return boundingRect().center(); }
  Point anchorPoint() const override { return center(); }
  void clearLayout() override;
  std::string typeCode() const override { return "G"; }
  std::string refId() const override { return {}; }
  void setRefId(const std::string& refId) override {}
  void saveYourself(OutFile& file) override {}
  // The port operations raise IException "not implemented".
  PortNumberList ports() const override;
  PortNumberList availablePorts() const override;
  PortNumberList availablePorts(int port) const override;
  std::string portLabel(int port) const override;
  std::string shortPortLabel(int port) const override;
  PortNumberList connectablePorts(part& other, int otherPort) const override;
  VConnection* connectTo(int port, part& other, int otherPort) override;
  part* connectionDevice(int port) override;
  int connectionPort(int port) const override;
  bool isConnectable() const override { return false; }

  Canvas& canvas() const { return *iCanvas; }

 private:
  void recomputeBox();
  part* memberAt(Point p) const;
  void openProperties(part& target, const PartCollection& parts, bool planMode);

  Canvas* iCanvas;
  PartCollection iSelected;
  part* iTarget = nullptr;
  Rect iBox;
  int iBoxFlag = 0;
  PartCollection iSecond;
  std::string iText;
};

}  // namespace kovra
