#pragma once
// part: the root of everything the canvas draws (device, enclosure and cable views, annotations
// and the selection). The canvas, the view stores, the mouse handling, layout and printing handle
// every kind through this one interface and tell the kinds apart by partType(), never by a
// run-time type query. Intermediate bases append their own operations and never reorder these.
//
// GUI thread only. A part lives in exactly one collection of one view store (or only as a
// reference in the selection); whoever removes it for good deletes it through the destructor.

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/gfx/geom.h"
#include "model/fwd.h"

class OutFile;

namespace kovra {

class Annotation;
class Graphic;
class VConnection;

enum PartType : std::uint8_t {
  PT_VDevice = 0,  // the abstract device-view base; never answered by a live object
  PT_VDrawer = 1,
  PT_VQuad = 2,
  PT_VDisk = 3,
  PT_VAdapter = 4,
  PT_VUnknown = 5,
  PT_VEmpty = 6,
  PT_VBlank = 7,
  PT_VConnection = 8,
  PT_Text = 9,
  PT_Box = 10,
  PT_VGroup = 11,
};

// Whether a part type is one of the five device views (3 to 7).
constexpr bool isDeviceViewType(int type) { return type >= PT_VDisk && type <= PT_VBlank; }
constexpr bool isEnclosureViewType(int type) { return type == PT_VDrawer || type == PT_VQuad; }
constexpr bool isAnnotationType(int type) { return type == PT_Text || type == PT_Box; }

class part;
// An ordered collection of parts owned elsewhere.
using PartCollection = std::vector<part*>;
using AnnotationColl = std::vector<Annotation*>;

class part {
 public:
  part() = default;
  part(const part&) = delete;
  part& operator=(const part&) = delete;
  virtual ~part();

  virtual PartType partType() const = 0;
  // Whether the point lies on one of the part's graphics.
  virtual bool contains(Point p) const = 0;
  // Whether the graphic is the part's own graphic list (the element of a layer list).
  virtual bool ownsGraphic(const Graphic& graphic) const = 0;
  virtual void deselect(bool redraw) = 0;
  virtual Rect boundingRect() const = 0;
  // Takes the graphics off the drawing; the part stays in its store.
  virtual void hide() = 0;
  virtual void bringToFront(Point p) = 0;
  virtual void sendToBack(Point p) = 0;
  // The part that stands for this one: itself, except for the selection.
  virtual part* representative() { return this; }
  virtual void select(bool redraw) = 0;
  // A hidden part is moved by the offset (unless (0, 0)) and put back on the drawing; a shown
  // part is left alone.
  virtual void show(Point offset) = 0;
  virtual void showProperties(Point p, bool planMode) = 0;
  virtual void showPopupMenu(Point p) = 0;
  virtual void snapToGrid() = 0;
  virtual bool beginDrag(bool snap) = 0;
  virtual bool beginDragAt(Point p, bool snap) = 0;
  virtual void dragBy(Point offset) = 0;
  // Moves the part by the offset; passOn is only handed on to following annotations.
  virtual void translate(Point offset, int passOn, bool redraw) = 0;
  // Ends a drag that moved nothing.
  virtual void release() = 0;
  virtual Network* network() const = 0;
  virtual bool isDeletable() const = 0;
  virtual void addAssociation(Annotation& annotation) = 0;
  virtual void removeAssociation(Annotation& annotation) = 0;
  virtual AnnotationColl associations() const = 0;
  virtual Point center() const = 0;
  virtual Point anchorPoint() const = 0;
  virtual void clearLayout() = 0;
  virtual std::string typeCode() const = 0;
  virtual std::string refId() const = 0;
  virtual void setRefId(const std::string& refId) = 0;
  virtual void saveYourself(OutFile& file) = 0;
  virtual PortNumberList ports() const = 0;
  virtual PortNumberList availablePorts() const = 0;
  virtual PortNumberList availablePorts(int port) const = 0;
  virtual std::string portLabel(int port) const = 0;
  virtual std::string shortPortLabel(int port) const = 0;
  virtual PortNumberList connectablePorts(part& other, int otherPort) const = 0;
  virtual VConnection* connectTo(int port, part& other, int otherPort) = 0;
  virtual part* connectionDevice(int port) = 0;
  virtual int connectionPort(int port) const = 0;
  virtual bool isConnectable() const = 0;
};

}  // namespace kovra
