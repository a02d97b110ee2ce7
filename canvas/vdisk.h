#pragma once
// VDisk: the view of a physical disk. Bitmaps 9000 to 9031 by the disk's state.

#include "canvas/vdkprops.h"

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
  void setLabelAdapter(const std::string& hostName) override { iLabelAdapter = hostName; }
  const std::string& labelAdapter() const { return iLabelAdapter; }
  PhysicalDisk* disk() const;

 private:
  std::string iLabelAdapter;
};

}  // namespace kovra
