#pragma once
// AnnotationBase: what the text and box annotations share. An annotation may follow a master
// part (a device, enclosure or cable view, or another annotation), which lists it among its
// associations; while the master is selected it shows a connector line to it, and it moves when
// the master is dragged and dropped. Chains of annotations are walked with a work list, never by
// recursion, so a long chain cannot exhaust the stack.
//
// Owned by a view store of its canvas; the master and the associations are plain references that
// setMaster and the destructor keep consistent. GUI thread only.

#include <QPoint>
#include <string>

#include "canvas/annot/annotation.h"
#include "canvas/gfx/graphic.h"
#include "canvas/gfx/overlay.h"

namespace kovra {

class Canvas;

// Where a property window goes for a part: the middle of the rectangle's left edge, on the
// desktop.
QPoint besidePart(const Canvas& canvas, const Rect& r);

class AnnotationBase : public Annotation {
 public:
  // Hidden, without master or associations.
  explicit AnnotationBase(Canvas& canvas);
  ~AnnotationBase() override;

  // --- part operations shared by both kinds
  bool contains(Point p) const override;
  bool ownsGraphic(const Graphic& graphic) const override;
  void deselect(bool redraw) override;
  Rect boundingRect() const override;
  void hide() override;
  void bringToFront(Point p) override;
  void sendToBack(Point p) override;
  void select(bool redraw) override;
  void show(Point offset) override;
  void showPopupMenu(Point p) override;
  bool beginDrag(bool snap) override;
  void dragBy(Point offset) override;
  void translate(Point offset, int passOn, bool redraw) override;
  void release() override;
  Network* network() const override;
  bool isDeletable() const override { return true; }
  void addAssociation(Annotation& annotation) override;
  void removeAssociation(Annotation& annotation) override;
  AnnotationColl associations() const override { return iAssociations; }
  // The centre of boundingRect, each half sum truncated toward zero.
  Point center() const override;
  Point anchorPoint() const override { return center(); }
  void clearLayout() override {}
  std::string refId() const override { return iRefId; }
  void setRefId(const std::string& refId) override { iRefId = refId; }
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

  // --- Annotation operations
  part* master() const override { return iMaster; }
  // Refuses (with the message box) a master reached again by following this one's master chain.
  void setMaster(part* master) override;
  void masterSelected(bool redraw) override;
  void masterDeselected(bool redraw) override;
  void followMaster(bool snap) override;
  void followMasterDrag(Point offset) override;
  void followMasterMove(Point offset, int passOn, bool redraw) override;

  bool isSelected() const { return iSelected; }
  bool isHidden() const { return iHidden; }
  bool isFollowing() const { return iFollowing; }
  bool isConnectorShown() const { return iConnectorShown; }
  // The connector line to the master while it is shown, else none.
  const GLine* connector() const;
  // The drag outline and whether it is on the overlay now.
  const Rect& outline() const { return iOutline; }
  bool isOutlineShown() const { return iOutlineShown; }
  Canvas& canvas() const { return *iCanvas; }

 protected:
  // Takes the graphics off the drawing, detaches every follower, leaves the master, the
  // selection and the store. Each class's destructor calls it first.
  void leaveCanvas();
  // The class's graphic list (what its layer holds) and that layer of the canvas.
  virtual GraphicList& graphics() = 0;
  const GraphicList& graphics() const { return const_cast<AnnotationBase*>(this)->graphics(); }
  virtual GraphicList& layer() const = 0;
  virtual const char* className() const = 0;
  // The selected look on and off (no redraw).
  virtual void markSelected() = 0;
  virtual void unmarkSelected() = 0;
  // The rectangle the drag outline starts from.
  virtual Rect outlineStart() const = 0;

  // One annotation's share of a drag's start (without its followers): the class may override to
  // add its own steps around the shared ones.
  virtual void startDragHere(bool snap);
  // One drag step of this annotation's outline; answers the displacement its followers take.
  virtual Point stepOutline(Point offset);
  // The real move of this annotation by the offset (without its followers); answers the
  // displacement its followers take.
  virtual Point moveHere(Point offset, bool redraw);
  // Ends a drag here (outline off, not following).
  virtual void releaseHere();
  // Moves the graphic itself; the base refreshes around it.
  virtual void moveGraphic(Point offset) = 0;

  // Redraws the area of the graphic and marks lists widened by n.
  void refreshArea(int n = 1);
  Rect area() const;
  void invalidate(const Rect& r) const;
  // Puts the outline at the rectangle (off the overlay first when it is on).
  void resetOutline(const Rect& r);
  void outlineOff();
  void drawOutlineAt(const Rect& r);
  void clearMarks();
  void placeConnector();
  void setFollowing(bool following) { iFollowing = following; }

 private:
  bool showConnectorHere(bool redraw);
  bool hideConnectorHere(bool redraw);
  void redrawConnector(bool redraw);
  void dragFrom(Point offset);
  void moveFrom(Point offset, bool redraw);
  void refuseLoop();

  Canvas* iCanvas;
  std::string iRefId;
  GraphicList iMarks;
  Rect iOutline;
  bool iOutlineShown = false;
  bool iHidden = true;
  AnnotationColl iAssociations;
  part* iMaster = nullptr;
  bool iFollowing = false;
  bool iSelected = false;
  bool iConnectorShown = false;
};

}  // namespace kovra
