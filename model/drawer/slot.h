#pragma once
// Slot: one numbered bay of a drawer, the device that sits in it (not owned), what the enclosure
// says is in it (the contents code) and whether the last placement was made by hand. The drawer
// owns its slots; a slot keeps both sides of the device/slot link in step and tells its drawer
// of every change (Drawer::slotChangeId). Used on the thread that owns the drawer.

#include <string>
#include <vector>

#include "model/fwd.h"

class InFile;
class OutFile;

namespace kovra {

class Slot {
 public:
  // Contents codes; the enclosure's own codes, stored in files.
  enum Contents : int {
    contentsNothing = 0,   // nothing known to be in the slot
    contentsBlank = 1,     // a blank filler
    contentsReported = 2,  // the enclosure reports a device (set only by discovery or files)
    contentsDevice = 3,    // a device
  };

  // An empty slot of the drawer; its creator adds it to the drawer.
  Slot(int number, Drawer& drawer);
  // Reads the next "Slot" block; the slot holds no device (the device names the slot itself).
  Slot(InFile& file, Drawer& drawer);
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  // Lets its device go (the device's slot becomes null); the device lives on.
  ~Slot();

  // Load-time placement: the slot side only (the caller sets the device's slot). The contents
  // code follows the device's kind, a reported code stays.
  void setDevice(PhysicalDevice* device);
  // Takes the device out; false, and nothing changes, when it is not the slot's device.
  bool removeDevice(PhysicalDevice* device);
  // Puts the device (or none) into the slot, detaching the old one and taking the device out of
  // any other slot. With `manual` the contents code follows the device. Always true.
  bool replaceDevice(PhysicalDevice* device, bool manual);

  PhysicalDevice* physicalDevice() const { return iPhysicalDevice; }
  Drawer& drawer() const { return *iDrawer; }
  int number() const { return iNumber; }
  int contents() const { return iContents; }
  bool manuallySpecified() const { return iManuallySpecified != 0; }
  const std::string& refId() const { return Ref_Id; }

  // Writes the "Slot" block; one row of the enclosure-slot report section.
  void saveYourself(OutFile& file) const;
  void exportYourself(OutFile& report, const std::string& reportType) const;

  std::string Ref_Id;
  int iNumber = 0;
  PhysicalDevice* iPhysicalDevice = nullptr;
  Drawer* iDrawer = nullptr;
  int iContents = contentsNothing;
  int iManuallySpecified = 0;
};

// Used while devices are read from a file: the first slot of the drawers (in their order) whose
// Ref_Id is the text receives the device (Slot::setDevice) and is returned; null for an empty
// text. A Ref_Id that names no slot is a damaged file: IAccessError naming the file, the line
// and the `kind` of device.
Slot* placeDeviceInSlot(const std::vector<Drawer*>& drawers, PhysicalDevice* device,
                        const std::string& slotRefId, const InFile& file, const char* kind);
// The same over the set's drawers, which are gathered only when the load's table (SlotPlacement)
// does not know the Ref_Id.
Slot* placeDeviceInSlot(const ManagementSet& set, PhysicalDevice* device,
                        const std::string& slotRefId, const InFile& file, const char* kind);

}  // namespace kovra
