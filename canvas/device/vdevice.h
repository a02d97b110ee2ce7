#pragma once
// VDevice: the base of the five device views. A device view draws one model device as a bitmap
// chosen by the device's state with up to seven icon-label lines under it, keeps the cable views
// that end at it and the annotations that follow it, and lives in one of the canvas's three view
// stores. The base answers the part operations that every device view shares; the classes answer
// the abstract ones (model, bitmapId, labels, state updates, ports, saving, menus). It is also the
// network layout's device view: the layout's grid members are the view's own.
//
// GUI thread only: model notifications reach a view through a ViewMonitor, which queues them.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/gfx/graphic.h"
#include "canvas/gfx/overlay.h"
#include "canvas/base/part.h"
#include "layout/lview.h"

namespace kovra {

class Canvas;
class VEnclosure;

// Moves the text so that the centre of its measured box lies on the point.
void centreTextOn(GText& text, Point target, const GraphicContext& gc);

// The network layout's device operations that share a name with the view's own are answered
// through hooks, so that calls on a view never see two overloads (a braced point would be
// ambiguous between the two point types).
class LayoutDeviceHooks : public LayoutDeviceView {
 public:
  LayoutPoint layoutPosition() const final { return layoutCentre(); }
  void moveTo(const LayoutPoint& point) final { layoutMoveTo(point); }
  void moveCenterTo(const LayoutPoint& centre, bool follow, bool refresh) final {
    layoutMoveCenterTo(centre, follow, refresh);
  }

 protected:
  virtual LayoutPoint layoutCentre() const = 0;
  virtual void layoutMoveTo(const LayoutPoint& point) = 0;
  virtual void layoutMoveCenterTo(const LayoutPoint& centre, bool follow, bool refresh) = 0;
};

class VDevice : public part, public LayoutDeviceHooks {
 public:
  static constexpr int kBitmapGraphicId = 101;
  static constexpr int kFirstLabelGraphicId = 102;  // label lines 1 to 7: 102 to 108
  static constexpr int kLabelLines = 7;
  static constexpr int kLabelSpacing = 15;

  // Hidden, in no store, with no bitmap; the class constructor chooses the first bitmap.
  explicit VDevice(Canvas& canvas);
  // Detaches the associated annotations, takes the graphics off the drawing. The class's
  // destructor has refused deletion while the view sits in an enclosure.
  ~VDevice() override;

  // --- part operations the base answers
  PartType partType() const override { return PT_VDevice; }
  bool contains(Point p) const override;
  bool ownsGraphic(const Graphic& graphic) const override { return &graphic == &iGraphics; }
  void deselect(bool redraw) override;
  Rect boundingRect() const override;
  void hide() override;
  void bringToFront(Point p) override;
  void sendToBack(Point p) override;
  void select(bool redraw) override;
  void show(Point offset) override;
  void snapToGrid() override;
  bool beginDrag(bool snap) override;
  bool beginDragAt(Point p, bool snap) override { return beginDrag(snap); }
  void dragBy(Point offset) override;
  void translate(Point offset, int passOn, bool redraw) override;
  void release() override;
  void addAssociation(Annotation& annotation) override;
  void removeAssociation(Annotation& annotation) override;
  AnnotationColl associations() const override { return iAssociatedAnnotations; }
  // The bitmap's position plus half its size, each half truncated toward zero.
  Point center() const override;
  Point anchorPoint() const override { return center(); }
  void clearLayout() override;
  std::string refId() const override { return iRefId; }
  void setRefId(const std::string& refId) override { iRefId = refId; }
  part* connectionDevice(int port) override { return this; }
  int connectionPort(int port) const override { return port; }

  // --- device-view operations
  virtual Rect rect() const { return boundingRect(); }
  // The enclosure's rectangle for this device while it is shown as an icon, else the bitmap's.
  virtual Rect iconRect() const;
  virtual Rect displayRect() const;
  virtual GraphicList& graphics() { return iGraphics; }
  // The picture for the model's state and the selected flag.
  virtual int bitmapId() const = 0;
  virtual Device* model() const = 0;
  virtual void setLabelAdapter(const std::string& hostName) = 0;
  virtual bool isMissing() const = 0;
  virtual void updateLabel(bool redraw) = 0;
  virtual void updateState() = 0;
  virtual void updateSync() = 0;
  virtual bool isRolledUp() const { return iRolledUp; }
  // Moves the view into the rolled-up store, or back to the hidden or visible store.
  virtual void setRolledUp(bool rolledUp);
  // The text a printed cable label gives this end (the device's port): the device's own, or
  // for a device in an enclosure the enclosure's name, location and outside port. An unknown
  // port raises the assertion (cablelabel.cpp).
  virtual std::string cableLabelForPrint(VConnection* connection, int port, bool planMode);
  virtual std::string deviceCableLabelForPrint(VConnection* connection, int port, bool planMode) {
    return {};
  }
  // Places the device at a point of a network layout (an enclosure decides for its devices).
  virtual void moveTo(Point p);
  virtual Point layoutPosition();
  // The enclosure view that holds the device from now on; none leaves the holder as it is.
  virtual void setDrawer(VEnclosure* enclosure) {
    if (enclosure) iDrawer = enclosure;
  }
  // The device leaves its enclosure view (before it is deleted, or when its slot lets it go).
  void leaveDrawer() { iDrawer = nullptr; }
  // A view read from a file takes its flag before any store holds it: no store changes.
  void setRolledUpFlag(bool rolledUp) { iRolledUp = rolledUp; }
  // The name of the host on which the device is local, for the labels of the other views while
  // this one alone is selected; only adapter views answer one.
  virtual std::string localHostName() const { return {}; }

  // --- the base's own operations
  // Swaps the bitmap; whether anything changed. Does not redraw.
  bool setBitmap(int id);
  // Removes the first occurrence of the cable view; whether there was one.
  bool removeConnection(VConnection& connection);
  // Centres the bitmap on the point; follow goes to the annotations.
  void moveCenterTo(Point p, bool follow, bool redraw);

  Canvas& canvas() const { return *iCanvas; }
  std::vector<VConnection*>& connections() { return iConnections; }
  bool isSelected() const { return iSelected; }
  bool isHidden() const { return iHidden; }
  VEnclosure* drawerView() const { return iDrawer; }
  const GBitmap* bitmap() const { return iBitmap ? &*iBitmap : nullptr; }
  int currentBitmapId() const { return iBitmapId; }
  // Label line k, 1 to 7, made (empty, placed under the bitmap) when first asked for: most
  // views show one or two lines, and a drawing holds thousands of views.
  GText& labelLine(int k);
  // The text of line k; empty for a line never made.
  const std::string& labelText(int k) const;
  // Sets a label text and keeps the graphic list to the non-empty lines followed by the bitmap.
  void setLabelText(int k, const std::string& text);
  // Places the seven lines 15 pixels apart under the bitmap, centred on it.
  void placeLabels();
  // Gives line k the text and places it; an unchanged text is neither moved nor redrawn. With
  // the redraw flag (and not rolled up) the old and the new box are redrawn. Whether it changed.
  bool updateLabelLine(int k, const std::string& text, bool redraw);
  // The rectangle of the bitmap alone; (0, 0, 0, 0) without one.
  Rect bitmapRect() const;

  // --- the network layout's view of the device (lview.h)
  LayoutViewKind layoutKind() const override;
  // The view's rect(), width and height.
  LayoutPoint extent() const override;
  int portCount() const override { return static_cast<int>(ports().size()); }
  std::vector<int> freePorts() const override;
  std::vector<LayoutConnectionView*> connectionViews() const override;
  LayoutEnclosureView* enclosureView() const override;
  // Also forgets the offset's set flag (the layout sets the offset with the position).
  void resetLayout() override;

  // Where the last network layout put the view (the layout writes the same members).
  Point gridPosition() const {
    return {LayoutDeviceView::gridPosition.x, LayoutDeviceView::gridPosition.y};
  }
  bool hasGridPosition() const { return iGridPositionSet; }
  void setGridPosition(Point p) {
    LayoutDeviceView::gridPosition = {p.x, p.y};
    iGridPositionSet = true;
  }
  Point gridOffset() const {
    return {LayoutDeviceView::gridOffset.x, LayoutDeviceView::gridOffset.y};
  }
  bool hasGridOffset() const { return iGridOffsetSet || iGridPositionSet; }
  void setGridOffset(Point p) {
    LayoutDeviceView::gridOffset = {p.x, p.y};
    iGridOffsetSet = true;
  }

 protected:
  LayoutPoint layoutCentre() const override;
  void layoutMoveTo(const LayoutPoint& point) override { moveTo(Point{point.x, point.y}); }
  void layoutMoveCenterTo(const LayoutPoint& centre, bool follow, bool refresh) override {
    moveCenterTo(Point{centre.x, centre.y}, follow, refresh);
  }
  // Redraws the rectangle unless the view is rolled up.
  void invalidate(const Rect& r) const;

 private:
  void placeLabel(int k, const GraphicContext& gc);
  std::unique_ptr<GText>& lineSlot(int k) { return iLabels.at(static_cast<std::size_t>(k - 1)); }
  void rebuildGraphicList();
  void applyLabelBackground(Color background);
  void moveBitmapAndLabels(Point offset);
  OverlayItem dragOutlineItem() const { return OverlayItem::rectangle(iDragOutline); }

  Canvas* iCanvas;
  std::vector<VConnection*> iConnections;
  bool iSelected = false;
  bool iHidden = true;
  bool iRolledUp = false;
  std::optional<GBitmap> iBitmap;
  std::array<std::unique_ptr<GText>, kLabelLines> iLabels;  // the lines made so far
  GraphicBundle iLabelBundle;                               // every line's
  GraphicList iGraphics;
  Rect iDragOutline;
  bool iDragOutlineShown = false;
  std::string iRefId;
  AnnotationColl iAssociatedAnnotations;
  bool iGridOffsetSet = false;
  int iBitmapId = 0;
  VEnclosure* iDrawer = nullptr;
};

// The texts joined with " / " between them; an empty one leaves no separator.
std::string joinTexts(const std::string& first, const std::string& second);
// A host name up to its first dot; a numeric address whole.
std::string shortHostName(const std::string& host);

}  // namespace kovra
