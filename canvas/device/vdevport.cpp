// A device view's cabling and pop-up menu: a cable the user draws from one of its ports becomes
// a model connection and a cable view; a resilient cable at either port gives way to it.
#include <algorithm>

#include "canvas/canvas.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "model/network/connect.h"
#include "model/network/physdev.h"
#include "platform/exception.h"

namespace kovra {
namespace {

bool offers(const PortNumberList& ports, int port) {
  return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// The view of the resilient cable at the device's port, if one holds it.
VConnection* resilientCableAt(VDevice& view, PhysicalDevice& device, int port) {
  if (!device.portIsConnected(port)) return nullptr;
  Connection* cable = device.getConnection(port);
  if (!cable || !cable->resiliency()) return nullptr;
  for (VConnection* c : view.connections()) {
    if (c->connection() == cable) return c;
  }
  return nullptr;
}

void giveWay(Canvas& canvas, VConnection* cable) {
  if (!cable) return;
  PhysicalDeviceRefColl ends;
  if (Connection* c = cable->connection()) ends = {c->leftDevice(), c->rightDevice()};
  canvas.deleteParts({cable});
  canvas.enforceDrawerInvariant(ends);
}

}  // namespace

VConnection* VModelDevice::connectTo(int port, part& other, int otherPort) {
  part* far = other.connectionDevice(otherPort);
  if (!far || !isDeviceViewType(far->partType())) {
    throw IInvalidParameter("The other end of the cable is not a device");
  }
  auto& farView = static_cast<VModelDevice&>(*far);
  const int farPort = other.connectionPort(otherPort);
  PhysicalDevice* mine = physicalDevice();
  PhysicalDevice* theirs = farView.physicalDevice();
  // Both ports must be free or held by a resilient cable before anything gives way, so that a
  // refused cable leaves every cable as it was.
  if (!offers(mine->availablePortsFor(theirs, farPort, true), port) ||
      !offers(theirs->availablePorts(true), farPort)) {
    throw IInvalidParameter("The port cannot take the cable");
  }
  giveWay(canvas(), resilientCableAt(*this, *mine, port));
  giveWay(canvas(), resilientCableAt(farView, *theirs, farPort));
  Connection* cable = mine->makeConnection(port, theirs, farPort);
  auto* view = new VConnectionView(cable, this, &farView, canvas());
  if (isEnclosureViewType(other.partType())) theirs->setDrawerSpecified(1);
  return view;
}

void VModelDevice::showPopupMenu(Point p) {
  const int menuId = partType() == PT_VAdapter ? 700 : partType() == PT_VDisk ? 701 : 705;
  PopupMenu menu = menuFromResource(menuId, p);
  for (PopupMenuItem& item : menu.items) {
    if (item.id == 740 && !isDeletable()) item.enabled = false;
  }
  canvas().runMenu(menu);
}

}  // namespace kovra
