#pragma once
// Whether the window system Qt would start on can be reached, asked before Qt is: Qt ends the
// process when its platform cannot connect, so a start without a display is told apart first.
// Qt-free; called once from main before anything else runs.

#include <string>

namespace kovra {

// False when every platform Qt would try (option -platform, else QT_QPA_PLATFORM, else X, and
// Wayland in a Wayland session) needs a display and none answers: X at the option -display or
// DISPLAY, Wayland at its socket. A platform that needs no display (offscreen, ...) is reachable.
bool displayReachable(int argc, const char* const* argv);

}  // namespace kovra
