#pragma once
// What a disk view answers to the disk window (and to a selection of disks): the disk properties
// interface over the view's model disk, the rules and the canvas, and the view's properties
// command. Text getters answer "" and list getters an empty list when the model cannot give the
// value; setLocation swallows the model's failure; vpdText, refresh, runDiagnostics, setIdentify
// and setType pass it on. GUI thread, except refresh (the refresh worker).

#include "canvas/select/propif.h"
#include "canvas/device/vdevkind.h"

namespace kovra {

class PhysicalDisk;

class VDiskProps : public VModelDevice, public VDiskInterfaceProxy {
 public:
  // Opens the disk window for this view (nothing while the main window is busy).
  void showProperties(Point p, bool planMode) override;

  std::string vpdText() override;
  std::string capacity() override;
  std::string typeCapacity(const std::string& type) override;
  StringColl hosts() override;
  VDiskInterfaceProxy& setIdentify(bool on) override;
  std::string externalLabel() override;
  std::string typeDescription(const std::string& type) override;
  std::string location() override;
  std::string primaryAdapter(const std::string& host) override;
  std::string portSpeed(const std::string& type) override;
  std::string name(const std::string& host) override;
  std::string logicalDiskName(const std::string& host) override;
  VDiskInterfaceProxy& refresh() override;
  bool runDiagnostics() override;
  std::string serialNumber() override;
  std::string uniqueId() override;
  VDiskInterfaceProxy& setLocation(const std::string& text) override;
  VDiskInterfaceProxy& setType(const std::string& type) override;
  std::string realState() override;
  std::string state() override;
  std::string status(const std::string& host) override;
  std::string type() override;
  StringColl supportedDiskTypes() override;
  std::string diskUse() override;
  std::string vpd() override;
  bool gatheredFullAttrs() override;

 protected:
  VDiskProps(Canvas& canvas, PhysicalDisk* model);
  PhysicalDisk& diskModel() const;

 private:
  // Whether the disk label list of the set's mode shows that label type (a text number).
  bool labelShows(std::uint32_t labelType) const;
};

}  // namespace kovra
