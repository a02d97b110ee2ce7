// The canvas's mouse handling: the pointer shape of each tool. The click and drag handling of the
// tools is added with the interaction.
#include "canvas/canvas.h"

namespace kovra {

bool Canvas::handleMouseClick(const MouseClickEvent& event) { return false; }

bool Canvas::handleMouseMove(const MouseMoveEvent& event) { return false; }

int Canvas::handlePointerChange() {
  switch (iToolMode) {
    case TM_AddAdapter:
      return 4099;
    case TM_AddDisk:
      return 4100;
    case TM_AddDrawer:
      return 4106;
    case TM_AddText:
      return -1;
    case TM_AddBox:
      return 4102;
    case TM_Connect:
    case TM_Connecting:
      return 4097;
    default:
      return 0;
  }
}

void Canvas::handleMenuCommand(int commandId) {}

}  // namespace kovra
