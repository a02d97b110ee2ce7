#pragma once
// The help button of a builder window: pressing it raises the window's help request, as F1 in
// the window does (the help panel handler of the window answers it); it runs no command. GUI
// thread.

class QPushButton;

namespace kovra {

void makeHelpRequest(QPushButton* button);

}  // namespace kovra
