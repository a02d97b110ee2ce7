#pragma once
// VAdapter: the view of an adapter. Bitmaps 9050 to 9081 by the adapter's state.

#include "canvas/select/vadprops.h"

namespace kovra {

class IntController;

class VAdapter : public VAdapterProps {
 public:
  VAdapter(IntController* model, Point center, Canvas& canvas, bool snap);
  PartType partType() const override { return PT_VAdapter; }
  std::string typeCode() const override { return "A"; }
  bool isConnectable() const override { return true; }
  bool isDeletable() const override { return planMode() || isMissing(); }
  int bitmapId() const override { return stateBitmapId(9050, look()); }
  std::string inDrawerText() const override { return "~VAdapter but adapter is in a drawer"; }
  // The adapter's host, for the other views' labels while this view alone is selected.
  std::string localHostName() const override;
  IntController* adapter() const;
  // The short host name, the identifier (plan) or the name on the host, the slot, the port.
  std::string deviceCableLabelForPrint(VConnection* connection, int port, bool planMode) override;
  // Lines 1 to 7 from the adapter list of the set's mode; every cable's port labels follow.
  void updateLabel(bool redraw) override;
  // The label types offered in each mode and proposed before the profile is read.
  static StringColl liveLabelTypes();
  static StringColl planLabelTypes();
  static StringColl defaultLiveLabelTypes();
  static StringColl defaultPlanLabelTypes();

 protected:
  int firstLongPortText() const override { return 1001; }
  int firstShortPortText() const override { return 1021; }
};

}  // namespace kovra
