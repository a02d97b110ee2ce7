#include "canvas/device/devmon.h"

#include "canvas/device/vdevice.h"
#include "model/netres.h"
#include "platform/trace.h"

namespace kovra {

DeviceMonitor::DeviceMonitor(NetworkResource& model, VDevice& view)
    : iMonitor(model, [&view](const INotificationId& id) { dispatch(view, id); }) {}

void DeviceMonitor::dispatch(VDevice& view, const INotificationId& id) {
  static const std::string name =
      "DeviceMonitor::dispatchNotificationEvent(const INotificationEvent&)";
  ITrace::write("+" + name);
  if (id == NetworkResource::stateChangedId) {
    ITrace::write(" firing connection : NetworkResource(stateChangedId) to VDevice(updateState)");
    view.updateState();
  } else if (id == NetworkResource::syncChangedId) {
    ITrace::write(" firing connection : NetworkResource(syncChangedId) to VDevice(updateSync)");
    view.updateSync();
  }
  ITrace::write("-" + name);
}

}  // namespace kovra
