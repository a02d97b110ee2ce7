// Drawing a cable with the connect tool: the first end (tool mode 7), a rubber line to the
// pointer (tool mode 8), the second end, and a chain of disks cabled one click per disk. Where
// a view offers several ports the user picks one from its port menu.
#include <functional>

#include "canvas/canvas.h"
#include "canvas/cable/vconnect.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/base/viewprefs.h"
#include "model/network/connect.h"
#include "model/network/port.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

constexpr int kPortMenuId = 4300;
constexpr std::uint32_t kSameDeviceText = 14169;

}  // namespace

void Canvas::setRubberLine(Point from, Point to) {
  if (iRubberLineState != 0) {
    iOverlay.draw(OverlayItem::line(iRubberLine.startingPoint(), iRubberLine.endingPoint()));
  }
  iRubberLine.setStartingPoint(from);
  iRubberLine.setEndingPoint(to);
  iOverlay.draw(OverlayItem::line(from, to));
}

void Canvas::eraseRubberLine() {
  if (iRubberLineState != 0) {
    iOverlay.draw(OverlayItem::line(iRubberLine.startingPoint(), iRubberLine.endingPoint()));
  }
  iRubberLineState = 0;
}

void Canvas::showPortMenu(part& p, const PortNumberList& enabled) {
  iMenuTarget = &p;
  PopupMenu menu;
  menu.windowId = kPortMenuId;
  menu.at = p.center();
  for (int port : p.ports()) {
    const bool on = std::find(enabled.begin(), enabled.end(), port) != enabled.end();
    menu.items.push_back({port + 1, p.portLabel(port), on});
  }
  runMenu(menu);
}

namespace {

// The ports a view offers; none when the view cannot tell (the refusal is shown then).
PortNumberList offeredPorts(const std::function<PortNumberList()>& ask) {
  try {
    return ask();
  } catch (const IException& e) {
    ITrace::write("The view offers no port: " + e.text());
    return {};
  }
}

}  // namespace

bool Canvas::startConnection(part& p) {
  const PortNumberList ports = offeredPorts([&p] { return p.availablePorts(); });
  if (ports.empty()) {
    showMessage(14165, resourceText(14166));
    return false;
  }
  if (ports.size() == 1) {
    beginConnectionAt(p, ports.front());
  } else {
    showPortMenu(p, ports);
  }
  return true;
}

bool Canvas::finishConnection(part& p) {
  // The device the cable starts at offers no port for its other end; the user has to be told
  // why, not that the device is full.
  if (&p == iConnectionStart) {
    // A hint, as the tool's other hints are: the line stays on the pointer for the other end.
    setStatusText(resourceText(kSameDeviceText));
    return false;
  }
  const PortNumberList ports =
      offeredPorts([&] { return p.connectablePorts(*iConnectionStart, iConnectionStartPort); });
  iRubberLineState = 3;
  capture(false);
  if (ports.empty()) {
    showMessage(14165, resourceText(14166));
    iRubberLineState = 1;
    capture(true);
    return false;
  }
  if (ports.size() == 1) {
    completeConnectionAt(p, ports.front());
  } else {
    showPortMenu(p, ports);
  }
  return true;
}

bool Canvas::continueConnection(part& disk, int port) {
  const PortNumberList ports = disk.availablePorts(port);
  if (ports.size() == 1) {
    beginConnectionAt(disk, ports.front());
  } else {
    showPortMenu(disk, ports);
  }
  return true;
}

void Canvas::beginConnectionAt(part& p, int port) {
  iConnectionStart = &p;
  iConnectionStartPort = port;
  setStatusText(resourceText(14167));
  iToolMode = TM_Connecting;
  capture(true);
  eraseRubberLine();
  setRubberLine(p.center(), p.center());
  iRubberLineState = 1;
}

void Canvas::completeConnectionAt(part& p, int port) {
  if (iRubberLineState == 3) eraseRubberLine();
  VConnection* view = nullptr;
  try {
    view = p.connectTo(port, *iConnectionStart, iConnectionStartPort);
  } catch (const IException&) {
    // Refused by the model (the views offer only ports that qualify): nothing was made.
    showMessage(14165, resourceText(14166));
    cancelConnection();
    return;
  }
  if (!view) {
    cancelConnection();
    return;
  }
  Connection* cable = view->connection();
  if (iCanvasMode == CM_Plan) {
    // The user chose both ports: in a plan their numbers are the real ones, and the cable's
    // ends carry them as a discovered cable's do.
    for (Port* end : cable->iPorts)
      if (end) end->iValidPortNumber = 1;
    view->updatePortLabels();
  }
  if (!ViewPreferences::iMSDefaultCableType.empty()) {
    cable->setType(ViewPreferences::iMSDefaultCableType);
  }
  iVisibleStore.addConnectionShown(*view);
  iManagementSet.resolveStorageNetworks();
  enforceDrawerInvariant(ConnectionRefColl{cable});
  refresh();
  if (p.partType() == PT_VDisk && !p.availablePorts(port).empty()) {
    continueConnection(p, port);
  } else {
    iToolMode = TM_Connect;
    capture(false);
    setStatusText(resourceText(30049));
  }
}

// A cable begun at an empty slot put a placeholder into the slot once the other end was tried;
// abandoned, the slot is empty again. A placeholder that carries a cable of its own stays.
void Canvas::dropPendingPlaceholder() {
  part* start = iConnectionStart;
  if (!start || !isEnclosureViewType(start->partType())) return;
  VDrawer* drawer = static_cast<VEnclosureView*>(start)->drawerView();
  if (!drawer) return;
  try {
    VDevice* device = drawer->deviceAtPort(iConnectionStartPort);
    if (device && device->partType() == PT_VEmpty && device->connections().empty()) {
      drawer->removeDevice(*device);
    }
  } catch (const IException& e) {
    ITrace::write("The placeholder of an abandoned cable stays: " + e.text());
  }
}

bool Canvas::cancelConnection() {
  if (iToolMode != TM_Connecting) return false;
  dropPendingPlaceholder();
  iConnectionStart = nullptr;
  if (iRubberLineState == 3) {
    eraseRubberLine();
  } else {
    eraseRubberLine();
    capture(false);
  }
  if (iScrolledDuringDrag) {
    iScrolledDuringDrag = false;
    refresh();
  }
  iToolMode = TM_Connect;
  setStatusText(resourceText(30049));
  return true;
}

}  // namespace kovra
