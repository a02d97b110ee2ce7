#pragma once
// VEnclosureView: what the drawer view (VDrawer) and its quadrant views (VQuad) share: the outline
// box around their slots, seven label lines under it, the marker list (a marker per slot, the
// enclosure-services indicator and the state bitmap), the selected look, their place on the
// canvas's enclosure layer and in its stores, moving, snapping, and the annotations that follow
// them. Each class says which slots it shows and where their centres lie.
//
// GUI thread only; the drawer model's notifications reach a drawer view through its monitor.

#include <memory>
#include <string>
#include <vector>

#include "canvas/gfx/graphic.h"
#include "canvas/gfx/overlay.h"
#include "canvas/select/propif.h"
#include "canvas/enclosure/venclos.h"
#include "core/fields.h"

namespace kovra {

class Canvas;
class VDrawer;

class VEnclosureView : public VEnclosure, public EnclosurePropertiesInterface {
 public:
  static constexpr int kStateBitmapGraphicId = 101;
  static constexpr int kFirstLabelGraphicId = 102;  // label lines 1 to 7: 102 to 108
  static constexpr int kMarkerListGraphicId = 110;
  static constexpr int kBoxGraphicId = 111;
  static constexpr int kFrameGraphicId = 112;
  static constexpr int kLabelLines = 7;
  static constexpr int kLabelSpacing = 15;
  static constexpr int kSlotBoxSize = 10;
  static constexpr int kIndicatorBitmapId = 9400;

  // Detaches the annotations, takes the picture off the drawing and deletes the markers.
  ~VEnclosureView() override;

  // --- part operations both views answer alike
  bool contains(Point p) const override;
  bool ownsGraphic(const Graphic& graphic) const override { return &graphic == &iPicture; }
  void select(bool redraw) override;
  void deselect(bool redraw) override;
  Rect boundingRect() const override;
  void hide() override;
  void show(Point offset) override;
  void bringToFront(Point p) override;
  void sendToBack(Point p) override;
  // Opens the enclosure window for the whole drawer (nothing while the main window is busy).
  void showProperties(Point p, bool planMode) override;
  void snapToGrid() override;
  // The drag begins: snapped first when asked; the devices and annotations follow.
  bool beginDrag(bool snap) override;
  bool beginDragAt(Point, bool snap) override { return beginDrag(snap); }
  // Drag feedback: the red outline moves on the overlay, devices and annotations follow.
  void dragBy(Point offset) override;
  // The view moves by the offset with its labels, markers, devices and annotations.
  void translate(Point offset, int passOn, bool redraw) override;
  void release() override;
  Network* network() const override { return nullptr; }
  void addAssociation(Annotation& annotation) override;
  void removeAssociation(Annotation& annotation) override;
  AnnotationColl associations() const override { return iAssociatedAnnotations; }
  // The outline's centre, each half sum truncated toward zero.
  Point center() const override { return iOutline.center(); }
  void clearLayout() override { iLaidOut = false; }
  std::string refId() const override { return iRefId; }
  void setRefId(const std::string& refId) override { iRefId = refId; }
  bool isConnectable() const override { return true; }

  // --- enclosure operations both answer alike
  void setLabelAdapter(const std::string& hostName) override;
  void updateLabel(bool redraw) override;
  // The selected look alone (a device in a slot is selected); the quadrants are not told.
  void markSelected(bool redraw) override { selectLook(redraw); }
  void markDeselected(bool redraw) override { deselectLook(redraw); }
  std::vector<Network*> networksOfDevices() const override;
  bool belongsToNetwork(const Network& network) const override;
  void followNetwork(Network& network, bool shown, Point offset) override {
    updateVisibility(&network, shown, offset);
  }

  // --- the views' own operations
  // The slot device views that decide where the view is drawn: its devices other than fillers
  // (blanks and empty slots); in a quadrant holding only fillers, the other devices of its
  // drawer; the fillers themselves only where the drawer holds nothing else. A spare blank sits
  // in the set's default network and must not keep a drawer of a hidden loop on the drawing.
  std::vector<VDevice*> decidingDevices() const;
  // Whether a deciding device belongs to a network of that name: placing that network brings
  // the view along.
  bool goesWithNetwork(const Network& network) const;
  // Whether its slots hold nothing but fillers (or nothing).
  bool holdsOnlyFillers() const;
  // Moves between the visible and the hidden store by the networks of the slot devices after a
  // network (or none: a merge) was hidden (shown false) or shown and moved by offset.
  void updateVisibility(const Network* changed, bool shown, Point offset);
  // Centres the outline on the point; labels, markers, devices and annotations follow.
  void moveCenterTo(Point p, bool follow, bool redraw);
  // Markers of the slots at their centres, the indicator and state bitmaps of a smart drawer.
  void rebuildSlotMarkers();
  // Replaces the state bitmap (0: none); whether the identifier changed.
  bool setStateBitmap(int id);
  int stateBitmapId() const { return iStateBitmapId; }
  // The cable ends at the slot devices follow their views.
  void updateConnectionEnds();
  // The texts of the label lines that are not empty, line 1 first.
  std::vector<std::string> labelTexts() const;

  // The slots shown, the device view in one (none when empty) and a slot's centre.
  virtual std::vector<int> slotNumbers() const = 0;
  virtual VDevice* deviceInSlot(int slot) const = 0;
  virtual Point slotCentre(int slot) const = 0;
  // The drawer view that answers for the whole drawer (itself for a drawer view); none for a
  // quadrant view read from a file before its drawer view is known.
  virtual VDrawer* drawerView() const = 0;

  bool isSelected() const { return iSelected; }
  bool isHidden() const { return iHidden; }
  bool isLaidOut() const { return iLaidOut; }
  const Rect& outline() const { return iOutline; }
  const GraphicList& picture() const { return iPicture; }
  const GraphicList& markers() const { return iMarkers; }
  const GRectangle& boxGraphic() const { return iBox; }
  const GText& labelLine(int k) const { return iLabels.at(static_cast<std::size_t>(k - 1)); }
  const std::string& labelAdapter() const { return iLabelAdapter; }
  const GBitmap* indicatorBitmap() const { return iIndicator.get(); }
  const GBitmap* stateBitmap() const { return iStateBitmap.get(); }
  Canvas& canvas() const { return *iCanvas; }

  // The outline over the slots' boxes (each 10 x 10 from the slot's offset), grown by 5 and
  // centred on the point; a 10 x 10 box there when there is no slot.
  static Rect outlineAround(const std::vector<IPoint>& slotOffsets, Point centre);

 protected:
  explicit VEnclosureView(Canvas& canvas);

  // Outline, box and frame graphics; the label lines are not moved.
  void setOutline(const Rect& outline);
  // Re-places every label line under the outline.
  void placeLabels();
  void selectLook(bool redraw);
  void deselectLook(bool redraw);
  // The view shows the indicator of a drawer with enclosure services.
  void createIndicator();
  void setLaidOut(bool laidOut) { iLaidOut = laidOut; }
  // The picture area grown by n, empty when inverted.
  Rect pictureArea(int n) const;

  // What the classes add to the shared steps.
  virtual void afterSelect(bool redraw) {}
  virtual void afterDeselect(bool redraw) {}
  // The annotations carried along by a move: the view's own, and a drawer view's quadrants'.
  virtual AnnotationColl carriedAnnotations() const { return iAssociatedAnnotations; }
  // Offsets of the indicator and of the state bitmap from the centre.
  virtual IPoint indicatorOffset() const = 0;
  virtual IPoint stateOffset() const = 0;
  // Where the devices go after a snap (a quadrant repaints them).
  virtual bool redrawDevicesOnSnap() const { return false; }

  AnnotationColl iAssociatedAnnotations;

 private:
  void placeLabel(int k);
  void setLabelText(int k, const std::string& text, bool redraw);
  std::string labelFor(const std::string& labelType);
  void applyLabelBackground(Color background);
  OverlayItem moveOutlineItem() const;

  Canvas* iCanvas;
  bool iSelected = false;
  bool iHidden = true;
  Rect iOutline;
  GRectangle iBox;
  GRectangle iFrame;
  std::vector<GText> iLabels;
  GraphicList iMarkers;
  GraphicList iPicture;
  std::unique_ptr<GBitmap> iIndicator;
  std::unique_ptr<GBitmap> iStateBitmap;
  int iStateBitmapId = 0;
  Rect iMoveOutline;
  bool iMoveOutlineShown = false;
  std::string iRefId;
  std::string iLabelAdapter;
  bool iLaidOut = false;
};

}  // namespace kovra
