#pragma once
// The windows the views open, as the canvas asks for them (canvas/base/viewwins.h): the adapter,
// disk, cable, text and box properties windows, with the selection's titles, and the message box.
// One instance for the program; the main window installs it, the window tests' driver too. GUI
// thread.

namespace kovra {

class ViewWindows;

ViewWindows& dialogViewWindows();

}  // namespace kovra
