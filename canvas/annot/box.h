#pragma once
// Box: an annotation showing a filled rectangle in one of the sixteen standard colours, chosen by
// name. Dragging near a corner resizes it from the opposite corner; elsewhere it moves whole.
// The canvas also uses a box it never shows as the rubber band of a selection and the outline of
// a network being placed. Saved as a "Box" block. Owned by a view store; GUI thread only.

#include <string>
#include <vector>

#include "canvas/annot/annot.h"
#include "canvas/annot/annotif.h"
#include "core/list.h"

class InFile;

namespace kovra {

class Box : public AnnotationBase, public BoxPropertiesInterface {
 public:
  static inline const INotificationId readyId = "Box::readyId";
  // Handles: the whole box, a corner 1 to 4, or idle.
  static constexpr int kWhole = 0;
  static constexpr int kIdle = 5;
  // A press closer than this to a corner grabs it.
  static constexpr double kGrabDistance = 14.144271570014146;

  // A 1-by-1 box at the point (snapped when asked), in colour 0.
  Box(Point p, Canvas& canvas, bool snap);
  // Reads the next block; its master's reference (also an empty one) is appended to masterRefs.
  // IAccessError naming the file and line when the block is not a Box block.
  Box(InFile& file, Canvas& canvas, List<std::string>& masterRefs);
  ~Box() override;

  // The colour names in their fixed order, and the conversions between names and colours.
  static std::vector<std::string> colorNames();
  static Color colorForName(const std::string& name);
  static std::string nameForColor(Color color);

  // --- part operations of this kind
  PartType partType() const override { return PT_Box; }
  std::string typeCode() const override { return "B"; }
  void showProperties(Point p, bool planMode) override;
  void snapToGrid() override;
  // Grabs the corner near the point, or the whole box.
  bool beginDragAt(Point p, bool snap) override;
  void saveYourself(OutFile& file) override;

  // --- BoxPropertiesInterface
  // An unknown name gives colour 0; no notification.
  Box& setColor(std::string name) override;
  std::string color() const override { return nameForColor(fillColor()); }
  part* master() const override { return AnnotationBase::master(); }

  // Makes the colour the fill colour and redraws.
  void applyColor(Color color);
  // Switches notification on and announces readyId.
  Box& announceReady();

  const Rect& rect() const { return iGraphic.enclosingRect(); }
  Color fillColor() const { return iGraphic.bundle().fillColor; }
  int handle() const { return iHandle; }
  bool hasSelectionMarks() const { return !iSelectionMarks.isEmpty(); }

 protected:
  GraphicList& graphics() override { return iBoxGraphics; }
  GraphicList& layer() const override;
  const char* className() const override { return "Box"; }
  void markSelected() override;
  void unmarkSelected() override;
  Rect outlineStart() const override { return rect(); }
  void startDragHere(bool snap) override;
  Point stepOutline(Point offset) override;
  Point moveHere(Point offset, bool redraw) override;
  void releaseHere() override;
  void moveGraphic(Point offset) override;

 private:
  void setUp(Color fill);
  // Corner k of 1 to 4 of the current rectangle.
  Point corner(int k) const;
  void deselectQuietly(bool& wasSelected);

  GRectangle iGraphic;
  GraphicList iSelectionMarks;
  GraphicList iBoxGraphics;  // iGraphic, then iSelectionMarks while selected
  int iHandle = kIdle;
  Point iFixedCorner;
  Point iDragCorner;
};

}  // namespace kovra
