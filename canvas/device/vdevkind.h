#pragma once
// The device views of the model's physical devices: VModelDevice holds what the five classes
// share (the model pointer, the monitor, ports, construction and destruction), VEmpty, VBlank
// and VUnknown are the plain ones; VDisk and VAdapter live in vdisk.h and vadapter.h.
//
// A view is built hidden and in no store; deleting it deletes its cable views and hands its
// device to the management set (the device leaves the model). A view still held by an enclosure
// view must not be deleted: deleteDeviceView refuses it. GUI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "canvas/device/devmon.h"
#include "canvas/device/vdevice.h"

namespace kovra {

class PhysicalDevice;
class EmptyDevice;
class Blank;
class UnknownDevice;

// What a device view's bitmap is chosen from.
struct DeviceLook {
  bool planMode = false;
  bool selected = false;
  bool inSync = true;
  bool missing = false;
  bool suspect = false;
  bool newOrModified = false;
  std::uint8_t summaryState = 0;  // an SC_* code
};

// Blanks, empty slots and unknown devices: base when present, missingBase when missing.
int placeholderBitmapId(int base, int missingBase, const DeviceLook& look);
// Adapters (base 9050) and disks (base 9000).
int stateBitmapId(int base, const DeviceLook& look);

class VModelDevice : public VDevice {
 public:
  ~VModelDevice() override;

  // The text that refuses deletion while the view sits in an enclosure view.
  virtual std::string inDrawerText() const = 0;

  Network* network() const override;
  Device* model() const override;
  PhysicalDevice* physicalDevice() const override { return iModel; }
  bool isMissing() const override;
  PortNumberList ports() const override;
  PortNumberList availablePorts() const override;
  PortNumberList availablePorts(int port) const override;
  PortNumberList connectablePorts(part& other, int otherPort) const override;
  std::string portLabel(int port) const override;
  std::string shortPortLabel(int port) const override;
  // Cables this port to the other part's port (a resilient cable at either port gives way).
  VConnection* connectTo(int port, part& other, int otherPort) override;
  void showProperties(Point, bool) override {}
  void showPopupMenu(Point p) override;
  // The view's block of the management-set file (vstanza.cpp).
  void saveYourself(OutFile& file) override;
  void setLabelAdapter(const std::string&) override {}

  // Line 1 shows lineOneText; the other lines stay empty. The cables' port labels follow only a
  // change that is redrawn.
  void updateLabel(bool redraw) override;
  void updateState() override;
  void updateSync() override;

 protected:
  // Steps that need the class: the monitor, the first bitmap, the centre, the label, the snap.
  VModelDevice(Canvas& canvas, PhysicalDevice* model);
  void finishConstruction(Point center, bool snap);
  DeviceLook look() const;
  bool planMode() const;
  // The model's device that shows the other part's port.
  static PhysicalDevice* deviceAt(part& other, int otherPort);
  // Whether the bitmap changed; redraws it when shown.
  bool changeBitmap();
  // The model's serial-number text (empty when it has none).
  virtual std::string lineOneText() const;
  virtual int firstLongPortText() const { return 1041; }
  virtual int firstShortPortText() const { return 1061; }

 private:
  PhysicalDevice* iModel;
  std::optional<DeviceMonitor> iMonitor;
};

// A new view of the device by its class (adapter, physical disk, unknown, blank, empty slot),
// hidden and in no store; null for any other device.
VModelDevice* newDeviceView(PhysicalDevice& device, Point center, Canvas& canvas, bool snap);

// Deletes a device view, or raises IException with its class's text while an enclosure view
// still holds it (nothing is released then).
void deleteDeviceView(VModelDevice* view);

class VEmpty : public VModelDevice {
 public:
  VEmpty(EmptyDevice* model, Point center, Canvas& canvas, bool snap);
  PartType partType() const override { return PT_VEmpty; }
  std::string typeCode() const override { return "E"; }
  bool isConnectable() const override { return true; }
  bool isDeletable() const override { return true; }
  int bitmapId() const override { return placeholderBitmapId(9170, 9174, look()); }
  PortNumberList availablePorts() const override { return {}; }
  PortNumberList availablePorts(int) const override { return {}; }
  PortNumberList connectablePorts(part&, int) const override { return {}; }
  std::string inDrawerText() const override { return "~VEmpty but empty is in a drawer"; }
};

class VBlank : public VModelDevice {
 public:
  VBlank(Blank* model, Point center, Canvas& canvas, bool snap);
  PartType partType() const override { return PT_VBlank; }
  std::string typeCode() const override { return "B"; }
  bool isConnectable() const override { return true; }
  bool isDeletable() const override { return planMode() || isMissing(); }
  int bitmapId() const override { return placeholderBitmapId(9150, 9154, look()); }
  std::string inDrawerText() const override { return "~VBlank but blank is in a drawer"; }
};

class VUnknown : public VModelDevice {
 public:
  VUnknown(UnknownDevice* model, Point center, Canvas& canvas, bool snap);
  PartType partType() const override { return PT_VUnknown; }
  std::string typeCode() const override { return "U"; }
  bool isConnectable() const override { return false; }
  bool isDeletable() const override { return planMode() || isMissing(); }
  int bitmapId() const override { return placeholderBitmapId(9100, 9120, look()); }
  std::string inDrawerText() const override { return "~VUnknown but unknown is in a drawer"; }

 protected:
  // The device's name for no host, else its serial number.
  std::string lineOneText() const override;
};

}  // namespace kovra
