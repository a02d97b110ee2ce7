#pragma once
// What the event windows need of the main window: the members through which it keeps its
// notification windows (each window clears its own in its destructor), the flags of a pending
// automatic refresh and of a running discovery (any thread reads them), and the few things the
// windows ask it to do. All calls come on the GUI thread.

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <string>

namespace kovra {

class discoverProgressWindow;
class eventMessage;
class AutoRfrMsg;
class eventmon;

class EventWindowHost {
 public:
  virtual ~EventWindowHost() = default;

  // The main window's own widget (owner of the notification windows).
  virtual QWidget* hostWindow() = 0;
  // The management set's current progress message and whether the discovery gathers full
  // attributes.
  virtual std::string progressMessage() const = 0;
  virtual bool gatherFullAttrs() const = 0;
  // Whether nothing failed in the last discovery: no host was left out and no agent call of it
  // failed for good (only then does its window show the tick).
  virtual bool discoveryWhole() const = 0;
  // The discovery's ends, on the GUI thread: merge what it found.
  virtual void discoverComplete() = 0;
  virtual void discoverKilled() = 0;
  virtual void killDiscover() = 0;
  // The user event ID_TOPOLOGY_EVENT posted to the main window.
  virtual void postTopologyEvent() = 0;
  // Shows the device with that identifier on the canvas (or tells the user it cannot).
  virtual void locateDevice(const std::string& deviceId) = 0;

  QPointer<discoverProgressWindow> iDiscoverWindow;
  QPointer<eventMessage> iEventMessage;
  QPointer<AutoRfrMsg> iAutoRefreshMessage;
  QPointer<eventmon> iEventMonitor;
  std::atomic<bool> iAutoRefreshPending{false};
  std::atomic<bool> iDiscoveryRunning{false};
  int iAutoRefreshSeconds = 35;
};

}  // namespace kovra
