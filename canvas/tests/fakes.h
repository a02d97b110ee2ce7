#pragma once
// Stand-ins for the views built on the foundation: a cable view and an annotation that record
// what the device views ask of them, over a stub that answers the rest of the part interface.

#include <string>
#include <vector>

#include "canvas/annot/annotation.h"
#include "canvas/tests/noports.h"
#include "canvas/cable/vconnect.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/venclos.h"

namespace kovra::test {

// Every part operation answered trivially; derive and override what a test looks at.
template <class Base>
class PartStub : public NoPorts<Base> {
 public:
  bool contains(Point) const override { return false; }
  bool ownsGraphic(const Graphic&) const override { return false; }
  void deselect(bool) override {}
  Rect boundingRect() const override { return {}; }
  void hide() override {}
  void bringToFront(Point) override {}
  void sendToBack(Point) override {}
  void select(bool) override {}
  void show(Point) override {}
  void showProperties(Point, bool) override {}
  void showPopupMenu(Point) override {}
  void snapToGrid() override {}
  bool beginDrag(bool) override { return true; }
  bool beginDragAt(Point, bool) override { return true; }
  void dragBy(Point) override {}
  void translate(Point, int, bool) override {}
  void release() override { calls.push_back("release"); }
  Network* network() const override { return nullptr; }
  bool isDeletable() const override { return true; }
  void addAssociation(Annotation&) override {}
  void removeAssociation(Annotation&) override {}
  AnnotationColl associations() const override { return {}; }
  Point center() const override { return {}; }
  Point anchorPoint() const override { return {}; }
  void clearLayout() override {}
  std::string refId() const override { return {}; }
  void setRefId(const std::string&) override {}
  void saveYourself(OutFile&) override {}
  PortNumberList ports() const override { return {}; }
  part* connectionDevice(int) override { return this; }
  int connectionPort(int port) const override { return port; }
  bool isConnectable() const override { return false; }

  std::vector<std::string> calls;
};

class FakeConnection : public PartStub<VConnection> {
 public:
  PartType partType() const override { return PT_VConnection; }
  std::string typeCode() const override { return "C"; }
  Connection* connection() const override { return nullptr; }
  bool isMissing() const override { return false; }
  void dragEnd(VDevice&, bool snap) override { calls.push_back("dragEnd " + std::to_string(snap)); }
  void dragEndBy(VDevice&, Point d) override { calls.push_back("dragEndBy " + d.asString()); }
  void endMoved(VDevice&, bool redraw) override {
    calls.push_back("endMoved " + std::to_string(redraw));
  }
  void updatePortLabels() override {}
  void showPortInfo(bool) override {}
  bool hasLabelCableType() const override { return true; }
  bool isLabelable() const override { return true; }
  bool isRolledUp() const override { return false; }
  void setRolledUp(bool) override {}
  LayoutDeviceView* startView() const override { return nullptr; }
  LayoutDeviceView* endView() const override { return nullptr; }
  void layoutRoute(const std::vector<LayoutPoint>&) override {}
};

class FakeAnnotation : public PartStub<Annotation> {
 public:
  PartType partType() const override { return PT_Text; }
  std::string typeCode() const override { return "T"; }
  part* master() const override { return iMaster; }
  void setMaster(part* master) override {
    if (iMaster) iMaster->removeAssociation(*this);
    iMaster = master;
    if (iMaster) iMaster->addAssociation(*this);
    calls.push_back(master ? "setMaster" : "setMaster none");
  }
  void masterSelected(bool redraw) override {
    calls.push_back("masterSelected " + std::to_string(redraw));
  }
  void masterDeselected(bool redraw) override {
    calls.push_back("masterDeselected " + std::to_string(redraw));
  }
  void followMaster(bool snap) override { calls.push_back("followMaster " + std::to_string(snap)); }
  void followMasterDrag(Point d) override { calls.push_back("followMasterDrag " + d.asString()); }
  void followMasterMove(Point d, int passOn, bool redraw) override {
    calls.push_back("followMasterMove " + d.asString() + " " + std::to_string(passOn) + " " +
                    std::to_string(redraw));
  }

 private:
  part* iMaster = nullptr;
};

// An enclosure view that holds device views and counts what they tell it; whether it is drawn as
// a drawer, split into quadrants, and where its centre is are the test's to set.
class FakeEnclosure : public PartStub<VEnclosure> {
 public:
  PartType partType() const override { return PT_VDrawer; }
  std::string typeCode() const override { return "R"; }
  Drawer* drawer() const override { return nullptr; }
  bool isMissing() const override { return false; }
  bool showDrawer() const override { return shown; }
  void setShowDrawer(bool) override {}
  bool showDrawerOverride() const override { return false; }
  void clearShowDrawerOverride() override {}
  void setLabelAdapter(const std::string&) override {}
  void updateLabel(bool) override {}
  std::vector<Network*> networksOfDevices() const override { return {}; }
  bool belongsToNetwork(const Network&) const override { return false; }
  void followNetwork(Network&, bool, Point) override {}
  void markSelected(bool) override {}
  void markDeselected(bool) override {}
  void deviceStateChanged(VDevice&) override { ++stateChanges; }
  void forgetDevice(VDevice&) override {}
  bool isSplitIntoQuads() const override { return split; }
  void layoutTo(const Point&, VDevice&) override {}
  Point layoutPosition(VDevice&) override { return {}; }
  Rect iconRectFor(const VDevice&) const override { return {}; }
  Rect outerRectFor(const VDevice&) const override { return {}; }
  Point center() const override { return centre; }
  int stateChanges = 0;
  bool shown = true;
  bool split = false;
  Point centre;
};

}  // namespace kovra::test
