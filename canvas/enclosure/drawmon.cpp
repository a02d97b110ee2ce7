#include "canvas/enclosure/drawmon.h"

#include "canvas/enclosure/vdrawer.h"
#include "model/drawer/drawer.h"
#include "platform/trace.h"

namespace kovra {

DrawerMonitor::DrawerMonitor(Drawer& model, VDrawer& view)
    : iMonitor(model, [&view](const INotificationId& id) { dispatch(view, id); }) {}

void DrawerMonitor::dispatch(VDrawer& view, const INotificationId& id) {
  static const std::string name =
      "DrawerMonitor::dispatchNotificationEvent(const INotificationEvent&)";
  ITrace::write("+" + name);
  if (id == NetworkResource::stateChangedId) {
    ITrace::write(" firing connection : Drawer(stateChangedId) to VDrawer(updateState)");
    view.updateState();
  } else if (id == NetworkResource::syncChangedId) {
    // A drawer view shows nothing of the sync state.
  } else if (id == Drawer::slotChangeId) {
    ITrace::write(" firing connection : Drawer(slotChangeId) to VDrawer(updateContents)");
    view.updateContents();
  } else if (id == Drawer::typeChangeId) {
    ITrace::write(" firing connection : Drawer(typeChangeId) to VDrawer(typeChanged)");
    view.typeChanged();
  }
  ITrace::write("-" + name);
}

}  // namespace kovra
