#pragma once
// VConnectionView: the view of one model cable, a route from the centre of its start device view
// to the centre of its end device view with bend points between. Built hidden and in no store;
// the caller adds it to a store. It enters itself in both end views' connections (twice in the
// one view of a self-connection) and takes itself out when deleted; deleting it removes the
// cable from the model. Model notifications reach it on the GUI thread through its monitor.
// GUI thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/base/viewmon.h"
#include "canvas/cable/vcnprops.h"
#include "canvas/gfx/graphic.h"

namespace kovra {

class Canvas;

// Takes a part out of whichever of the canvas's stores holds it, so that a view deleted on its
// own leaves no store pointing at it.
void leaveStores(Canvas& canvas, part& p);

class VConnectionView : public VConnectionProps {
 public:
  static constexpr int kLoopSide = 40;
  static constexpr int kHandleSize = 10;
  // How far apart the middles of cables between the same two views are drawn.
  static constexpr int kParallelSpacing = 20;

  // A route of two points or more is taken as it is (a file read gives the one it stored);
  // otherwise the cable runs straight between its ends, or round a loop when they are one view.
  VConnectionView(Connection* connection, part* start, part* end, Canvas& canvas,
                  std::vector<Point> route = {});
  ~VConnectionView() override;

  // --- part operations
  PartType partType() const override { return PT_VConnection; }
  bool contains(Point p) const override;
  bool ownsGraphic(const Graphic& graphic) const override { return &graphic == &iGraphics; }
  void deselect(bool redraw) override;
  Rect boundingRect() const override;
  void hide() override;
  void bringToFront(Point) override {}
  void sendToBack(Point) override {}
  void select(bool redraw) override;
  void show(Point offset) override;
  void showPopupMenu(Point p) override;
  void snapToGrid() override;
  bool beginDrag(bool snap) override;
  bool beginDragAt(Point p, bool snap) override;
  void dragBy(Point offset) override;
  void translate(Point offset, int passOn, bool redraw) override;
  void release() override;
  Network* network() const override;
  bool isDeletable() const override;
  void addAssociation(Annotation& annotation) override;
  void removeAssociation(Annotation& annotation) override;
  AnnotationColl associations() const override { return iAssociations; }
  // The middle of the route.
  Point center() const override;
  Point anchorPoint() const override { return center(); }
  void clearLayout() override {
    iRoutePoints.clear();
    iGridRoute.clear();
  }
  std::string typeCode() const override { return "C"; }
  std::string refId() const override { return iRefId; }
  void setRefId(const std::string& refId) override { iRefId = refId; }
  // The view's block of the management-set file (vstanza.cpp).
  void saveYourself(OutFile& file) override;
  // A cable is never a cable end: the port operations raise IException "not implemented".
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

  // --- VConnection
  Connection* connection() const override { return iConnection; }
  bool isMissing() const override;
  void dragEnd(VDevice& end, bool reanchor) override;
  void dragEndBy(VDevice& end, Point offset) override;
  void endMoved(VDevice& end, bool redraw) override;
  // Rebuilds the port labels; leaves them alone when their texts and places are unchanged.
  void updatePortLabels() override;
  void showPortInfo(bool show) override;
  // Every cable but a backplane or resilient connection carries a printed label; it can when
  // neither end is a disk or unknown device standing in no enclosure (cablelabel.cpp).
  bool hasLabelCableType() const override;
  bool isLabelable() const override;
  bool isRolledUp() const override { return iRolledUp; }
  void setRolledUp(bool rolledUp) override;

  // --- the network layout's view of the cable (lview.h)
  LayoutDeviceView* startView() const override;
  LayoutDeviceView* endView() const override;

  // --- port labels (portlabel.cpp)
  // Where the start and the end label are centred by the cable alone.
  Point startingLabelPosition() const;
  Point endingLabelPosition() const;
  // Where a label (graphic id 1 start, 2 end) of that text is drawn: at its position, or moved
  // along the picture's side past the labels of other cables there that it would cover.
  Point shownLabelPosition(int id, const std::string& text) const;
  // The text of the label at that end (graphic id 1 start, 2 end); empty where it has none.
  std::string portLabelText(int id) const;
  bool showsPortInfo() const { return iShowPortInfo; }
  // The label texts, start (graphic id 1) before end (id 2); either may be missing. Made here
  // when something changed since they were last made (labels not shown are made only when asked
  // for).
  // What it draws: its line, with its marks and port labels when shown.
  const GraphicList& graphics() const { return iGraphics; }
  const GraphicList& portLabels();
  // How often the label texts were made anew (they were asked for or shown, and something they
  // show had changed).
  int portLabelBuilds() const { return iPortLabelBuilds; }
  // The port of the connection at that end view's device; -1 (after a line on standard output)
  // for a view that is neither end.
  int portNumber(const part* end) const;

  // --- the view's own
  void updateState();
  void updateSync() {}
  // The cable's type changed: a cable within a drawer shown as one icon rolls up with it.
  void updateType() override;
  bool isBent() const { return iLine.points().size() != 2; }
  part* otherEnd(part* end) const;
  part* start() const override { return iStart; }
  part* end() const override { return iEnd; }
  Canvas& canvas() const override { return *iCanvas; }
  const std::vector<Point>& route() const { return iLine.points(); }
  // Rebuilds the route from the end views' centres and the bend points (a self-connection gets
  // its loop); an empty list leaves a straight route alone. Redraws nothing.
  void setRoute(const std::vector<Point>& bendPoints);
  // Moves the route's ends to the end views' centres. Redraws nothing.
  void updateEnds();
  // Another view at one end (the cable moved); the caller keeps the views' cable lists.
  void setStart(part* view);
  void setEnd(part* view);
  // A bend point for the next routing: in front when from the start view, else at the back.
  void addRoutePoint(part* end, Point p);
  const std::vector<Point>& routePoints() const { return iRoutePoints; }
  // The end drags with the view passed as a part; re-anchor moves the route's end to its centre.
  bool dragEndOf(part* end, bool reanchor);
  void dragEndByOf(part* end, Point offset);
  void endMovedOf(part* end, bool redraw);
  bool isSelected() const { return iMarks != nullptr; }
  const GPolyline& line() const { return iLine; }
  const GPolyline* highlightLine() const { return iMarks ? &iMarks->highlight : nullptr; }
  // A handle on each bend while the view is selected; none otherwise.
  const GraphicList& bendHandles() const;
  const GPolyline* firstBand() const { return iBand1.get(); }
  const GPolyline* secondBand() const { return iBand2.get(); }

  // --- what a file read needs (vstanza.cpp)
  // The flag as a file stored it, before any store holds the view.
  void setRolledUpFlag(bool rolledUp) { iRolledUp = rolledUp; }

 protected:
  // The layout's bend points, in canvas coordinates.
  void layoutRoute(const std::vector<LayoutPoint>& points) override;

 private:
  bool isSelfConnection() const { return iStart == iEnd; }
  void bendOffCablesAlongside();
  Point startCenter() const;
  Point endCenter() const;
  // Every change to the route goes through here, so that the highlight and handles follow.
  void setRoutePoints(std::vector<Point> points);
  void rebuildSelectionMarks();
  // The graphic list to the selection marks, the line and the port labels, as far as each is
  // there.
  void rebuildGraphicList();
  // Removes bend points lying on the 10-wide line between their neighbours; whether any went.
  bool straighten();
  void drawBand(const GPolyline* band);
  void eraseBand(const GPolyline* band);
  std::unique_ptr<GPolyline> newBand(std::vector<Point> points) const;
  void clearDragFlags();
  void redraw(const Rect& r) const;
  Rect grownBox(int n) const { return boundingRect().grownBy(n); }
  // The first index of the route that equals the point, or 0.
  std::size_t routeIndexOf(Point p) const;
  void dragRange(std::size_t count, bool wholeDrag, std::size_t& from, std::size_t& to) const;
  // Moves the labels (by graphic id) onto their positions, and the other labels beside the same
  // pictures onto theirs.
  void placePortLabels();
  // Moves this cable's labels onto their positions; whether one moved.
  bool placeOwnPortLabels();
  void placeLabelsSharingAPicture();
  // Makes the label texts anew when what they show has changed since they were made.
  void buildPortLabels();
  // The mode's preference for showing port labels.
  bool portInfoPreference() const;
  void endsChanged();

  // What the port labels show; a rebuild is needed only when it changes.
  struct PortLabelLook {
    std::string startText;
    Point startAt;
    std::string endText;
    Point endAt;
    friend bool operator==(const PortLabelLook&, const PortLabelLook&) = default;
  };
  PortLabelLook portLabelLook() const;

  // The selection marks: a wide line under the route and a handle on each bend (the list owns
  // them).
  struct SelectionMarks {
    GPolyline highlight;
    GraphicList handles;
  };
  // The label texts (the list owns them) and what they show.
  struct PortLabels {
    GraphicList texts;
    PortLabelLook look;
  };

  Canvas* iCanvas;
  Connection* iConnection;
  part* iStart;
  part* iEnd;
  bool iHidden = true;
  bool iRolledUp = false;
  bool iPortLabelsStale = true;  // something they show may have changed since they were made
  bool iShowPortInfo = false;
  int iPortLabelBuilds = 0;
  GraphicList iGraphics;
  GPolyline iLine;
  // Made while the view is selected, and when the labels are first shown or asked for: a drawing
  // holds thousands of cables, few of them selected or labelled.
  std::unique_ptr<SelectionMarks> iMarks;
  std::unique_ptr<PortLabels> iPortLabels;
  std::unique_ptr<GPolyline> iBand1;
  std::unique_ptr<GPolyline> iBand2;
  std::string iRefId;
  bool iStartMoving = false;
  bool iEndMoving = false;
  bool iWholeDrag = false;
  bool iBendDrag = false;
  AnnotationColl iAssociations;
  std::vector<Point> iRoutePoints;
  std::optional<ViewMonitor> iMonitor;
};

}  // namespace kovra
