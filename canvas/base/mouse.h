#pragma once
// The mouse events the canvas handles, in the order the drawing area delivers them: for every
// press and release of a button, down then up then click; for the second press of a double click,
// down then up then doubleClick. Positions are drawing-area coordinates.

#include "canvas/gfx/geom.h"

namespace kovra {

struct MouseClickEvent {
  enum Action { down, up, click, doubleClick };
  enum Button { button1 = 1, button2 = 2, button3 = 3 };  // left, right, middle
  Action action = down;
  int button = button1;
  Point position;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

struct MouseMoveEvent {
  Point position;
  bool buttonDown = false;
};

class MouseHandler {
 public:
  virtual ~MouseHandler() = default;
  // Whether the event was used.
  virtual bool handleMouseClick(const MouseClickEvent& event) = 0;
  virtual bool handleMouseMove(const MouseMoveEvent& event) = 0;
  // The pointer to show over the drawing area: a pointer resource id, 0 for the standard arrow,
  // -1 for the text pointer.
  virtual int handlePointerChange() = 0;
};

}  // namespace kovra
