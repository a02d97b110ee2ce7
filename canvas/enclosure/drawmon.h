#pragma once
// DrawerMonitor: ties a drawer view to its drawer model. The model's state, slot and type
// notifications become updateState, updateContents and typeChanged of the view, always on the GUI
// thread: sent there they run at once, inside the model call; sent on another thread they are
// queued there and dropped once the monitor is gone. Owned by the view; GUI thread only.

#include "canvas/base/viewmon.h"

namespace kovra {

class Drawer;
class VDrawer;

class DrawerMonitor {
 public:
  DrawerMonitor(Drawer& model, VDrawer& view);
  DrawerMonitor(const DrawerMonitor&) = delete;
  DrawerMonitor& operator=(const DrawerMonitor&) = delete;

  // What a notification does to the view; other identifiers leave it alone.
  static void dispatch(VDrawer& view, const INotificationId& id);

 private:
  ViewMonitor iMonitor;
};

}  // namespace kovra
