#pragma once
// What the comparisons of disks, logical disks and unknown devices with discovery results share:
// placing the cables discovery saw at a device's twin, and the device going missing or coming
// back. Run on the window thread while discovery results are merged; no lock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

class Attribute;
class DiskAliases;

// The text that begins a disk's event texts: its display name and ". ".
std::string eventPrefix(const Device& device);

// A copy of each of the twin's records whose host has no record among `records` yet is added;
// the records whose host the twin no longer has are destroyed. True when neither happened, one
// event (type 111) otherwise.
bool takeOverRecords(Device& device, DiskAliases& records, const std::vector<Alias*>& twins);

// Takes over the twin's host-independent values and those of each host of the disk's records
// (logAttributeChanges; a host the twin has no record of counts as a change), forgets the real
// state when no RDE_RealState is left, has the disk identify its rule again and takes the twin's
// gathered-full flag. True when nothing differed.
bool takeOverTwinValues(Device& disk, Device& twin, const std::function<void()>& identifyRule);

// The real state of the first record that reports one other than 4 and 5 (its host becomes the
// disk's discovery host), else a copy of the last one reported; null when no record has one.
std::unique_ptr<Attribute> realStateOfRecords(Device& disk, const DiskAliases& records);

// Asks every host of the disk's records for its values, derives the real state, asks the
// discovery host for the host-independent values (only the real state is compared when it does
// not answer), identifies the rule again, and when anything changed marks the disk changed and
// rolls its network's state up (the set tells its observers when that changed the network's
// state). An agent that does not answer is one event (type 11) and no change. The disk is then
// fully gathered.
void refreshFromAgents(Device& disk, const std::function<std::unique_ptr<Attribute>()>& realState,
                       const std::function<void()>& identifyRule);

// The name of a host in messages: its RDE_Name, else the name its agent access was made for.
std::string hostNameOf(Host& host);

}  // namespace kovra
