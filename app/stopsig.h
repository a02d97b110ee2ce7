#pragma once
// The stop signals (SIGTERM, SIGINT, SIGHUP: a log-out sends one) close the set without a
// question and end the program, at any moment: during the start-up too, and over any box that is
// open. catchStopSignals keeps them from the start of the process, one byte each on a socket;
// StopSignals reads that socket on the GUI thread from before the main window is built.

#include <QObject>

namespace kovra {

class AppWindow;

// Catches the stop signals from now on; once, before any thread is started. The socket's end to
// read, or -1 when none could be made (the signals then end the program as the system does).
int catchStopSignals();

// Once the window is up, a signal closes the set without a question and then the window. One
// that comes while the window is still being built closes the box of the start-up that is open,
// so that the start-up goes on without waiting for an answer, and the window is closed, its set
// with it, as soon as it is up.
class StopSignals {
 public:
  // Reads `socket` (one byte a signal; -1: nothing to read) while `parent` lives.
  StopSignals(QObject& parent, int socket);
  // The window is up: a signal now closes it, and one that came during its start-up does so now.
  void watch(AppWindow& window);
  bool stopped() const { return iStopped; }
  // The window is going: a signal that comes now only ends any event loop still running.
  void forget() { iWindow = nullptr; }

 private:
  AppWindow* iWindow = nullptr;
  bool iStopped = false;
};

}  // namespace kovra
