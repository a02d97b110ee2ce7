#pragma once
// The main window's launchers of the view preferences window (View > View Preferences, command
// 431) and of the view networks window (View > Show or Hide Networks, command 432), and what
// they change when OK closes them: the icon labels and port labels of the open set's mode, with
// every view drawn again, or which networks the drawing shows. GUI thread.

#include <string>

#include "model/fwd.h"

namespace kovra {

class AppWindow;

// The label chosen for an icon's first line: moved there (or put there) with the other lines
// kept in their order below it; an empty choice changes nothing.
void putFirst(StringColl& preferences, const std::string& label);

void showViewPreferences(AppWindow& window);
void showViewNetworks(AppWindow& window);

}  // namespace kovra
