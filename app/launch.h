#pragma once
// The main window's launchers of the hosts window: showHostInfo opens the hosts window of the
// open set modally over the main window; OK with hosts added in a live set starts a discovery
// (after the user's Yes when asked), any other close puts the set's hosts back as they were.
// installLaunchers gives the main window's commands 415 (no question) and 420 (with the
// question) their action. GUI thread.

#include <functional>

class QWidget;

namespace kovra {

class AppWindow;
class NetworkImages;

// What showHostInfo needs of the main window.
struct HostInfoOwner {
  NetworkImages& set;
  QWidget* mainWindow = nullptr;
  bool planMode = true;
  // Set while a discovery the main window started runs.
  bool& discoveryRunning;
  // The settings' forward-events flag.
  bool forwardEventsSetting = false;
  // The question before a discovery (texts 16604 and 16605); true for Yes.
  std::function<bool()> confirmDiscovery;
  // Stops and closes the automatic refresh's countdown when it is open.
  std::function<void()> endAutoRefresh;
};

void showHostInfo(HostInfoOwner& owner, bool ask);

void installLaunchers(AppWindow& window);

}  // namespace kovra
