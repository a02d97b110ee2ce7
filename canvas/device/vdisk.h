#pragma once
// VDisk: the view of a physical disk. Bitmaps 9000 to 9031 by the disk's state.

#include "canvas/select/vdkprops.h"

namespace kovra {

class PhysicalDisk;

class VDisk : public VDiskProps {
 public:
  VDisk(PhysicalDisk* model, Point center, Canvas& canvas, bool snap);
  PartType partType() const override { return PT_VDisk; }
  std::string typeCode() const override { return "D"; }
  bool isConnectable() const override { return true; }
  bool isDeletable() const override { return planMode() || isMissing(); }
  int bitmapId() const override { return stateBitmapId(9000, look()); }
  std::string inDrawerText() const override { return "~VDisk but disk is in a drawer"; }
  // An ordinary disk's two free ports are offered as its first alone, which spares the user a
  // port menu; any other list is offered as the model gives it.
  PortNumberList availablePorts() const override;
  PortNumberList availablePorts(int port) const override;
  PortNumberList connectablePorts(part& other, int otherPort) const override;
  // The host the host-relative label types refer to; a new one relabels the view.
  void setLabelAdapter(const std::string& hostName) override;
  // Lines 1 to 7 from the disk list of the set's mode; every cable's port labels follow.
  void updateLabel(bool redraw) override;
  // A new bitmap relabels a view that is drawn; the enclosure holding it hears of it.
  void updateState() override;
  // The label types offered in each mode and proposed before the profile is read.
  static StringColl liveLabelTypes();
  static StringColl planLabelTypes();
  static StringColl defaultLiveLabelTypes();
  static StringColl defaultPlanLabelTypes();
  const std::string& labelAdapter() const { return iLabelAdapter; }
  PhysicalDisk* disk() const;
  // Plan mode: the unique identifier, else the serial number; then the port's short text.
  std::string deviceCableLabelForPrint(VConnection* connection, int port, bool planMode) override;

 private:
  std::string iLabelAdapter;
};

}  // namespace kovra
