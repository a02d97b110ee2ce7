#pragma once
// DeviceMonitor: ties a device view to its model device. The model's state and sync
// notifications become updateState and updateSync of the view, always on the GUI thread (a
// notification sent on another thread is queued there and dropped once the monitor is gone).
// Owned by the view; construct and destroy on the GUI thread.

#include "canvas/base/viewmon.h"

namespace kovra {

class NetworkResource;
class VDevice;

class DeviceMonitor {
 public:
  DeviceMonitor(NetworkResource& model, VDevice& view);
  DeviceMonitor(const DeviceMonitor&) = delete;
  DeviceMonitor& operator=(const DeviceMonitor&) = delete;

  // What a notification does to the view; other identifiers leave it alone.
  static void dispatch(VDevice& view, const INotificationId& id);

 private:
  ViewMonitor iMonitor;
};

}  // namespace kovra
