#pragma once
// What the comparisons of disks, logical disks and unknown devices with discovery results share:
// placing the cables discovery saw at a device's twin, and the device going missing or coming
// back. Run on the window thread while discovery results are merged; no lock.

#include <string>

#include "model/fwd.h"

namespace kovra {

// Takes over the twin's port flags (iValidPortNumber by position), marks the connections the
// device holds, and turns every new cable at the twin into a connection of the device (at the
// port discovery named, its lowest free port, or a free port of a Blank of a DumbDrawer that one
// of its cables runs into), to the far device's counterpart in the management set (or to the
// discovered far device itself while that is new). Every connection made is appended to `made`
// and logged (type 112). A cable without a place, or whose far device the set does not hold,
// stays as discovery left it. Always true.
bool placeDiscoveredCables(PhysicalDevice& device, PhysicalDevice& twin, ConnectionRefColl& made);

// Marks every connection on the device's ports and lets each one not missing yet go missing (its
// ports are set aside on both devices).
void letConnectionsGoMissing(PhysicalDevice& device);

// Updates the device's state (missing, or found again) with its current real state and logs the
// change (type 110 or 130): `textStart`, the texts of a status change, the state texts before and
// after.
void recordPresence(Device& device, bool missing, const std::string& textStart);

}  // namespace kovra
