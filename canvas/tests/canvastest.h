#pragma once
// What the canvas tests share: the Qt application (offscreen), a canvas with its viewport shown
// and an open management set, and a device view over a real model disk.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <memory>
#include <string>

#include "canvas/canvas.h"
#include "canvas/tests/noports.h"
#include "canvas/device/vdevice.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "rules/ruleset.h"

namespace kovra::test {

inline QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "canvas_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A device view of a planned disk; bitmaps 9000 (selected) and 9001. Deleting it removes the
// disk from the management set, as deleting any device view does.
class TestView : public NoPorts<VDevice> {
 public:
  TestView(Canvas& canvas, PhysicalDisk* disk, PartType type = PT_VDisk)
      : NoPorts<VDevice>(canvas), iDisk(disk), iType(type) {
    setBitmap(bitmapId());
  }
  ~TestView() override {
    if (iDisk) canvas().managementSet().remove(iDisk);
  }
  PartType partType() const override { return iType; }
  std::string typeCode() const override { return iType == PT_VAdapter ? "A" : "D"; }
  Network* network() const override { return iDisk ? iDisk->network() : nullptr; }
  bool isDeletable() const override { return true; }
  void showProperties(Point, bool) override {}
  void showPopupMenu(Point) override {}
  void saveYourself(OutFile&) override {}
  PortNumberList ports() const override { return {1, 2}; }
  bool isConnectable() const override { return true; }
  int bitmapId() const override {
    return (iType == PT_VAdapter ? 9050 : 9000) + (isSelected() ? 0 : 1);
  }
  Device* model() const override { return iDisk; }
  PhysicalDevice* physicalDevice() const override { return iDisk; }
  void setLabelAdapter(const std::string& host) override { labelAdapter = host; }
  bool isMissing() const override { return false; }
  void updateLabel(bool) override {}
  void updateState() override {}
  void updateSync() override {}
  std::string localHostName() const override { return hostName; }

  std::string labelAdapter = "<never set>";
  std::string hostName;

 private:
  PhysicalDisk* iDisk;
  PartType iType;
};

class CanvasFixture : public ::testing::Test {
 protected:
  CanvasFixture() {
    qtApp();
    canvas = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, nullptr);
    canvas->setQuestionHandler([this](int, int) { return answer; });
  }
  ~CanvasFixture() override { canvas.reset(); }

  // Shows the viewport at the size and opens an empty management set.
  void openSet(int width = 300, int height = 200) {
    canvas->viewPort().resize(width, height);
    canvas->viewPort().show();
    QApplication::processEvents();
    canvas->newManagementSet();
  }

  // A view of a new planned disk with its bitmap's top-left corner at the point, in no store.
  TestView* newView(Point topLeft, PartType type = PT_VDisk) {
    auto* view = new TestView(*canvas, new PhysicalDisk(canvas->managementSet()), type);
    view->translate(topLeft - view->bitmap()->position(), 0, false);
    return view;
  }
  // The same, added to the visible store and shown.
  TestView* shownView(Point topLeft, PartType type = PT_VDisk) {
    TestView* view = newView(topLeft, type);
    canvas->visibleStore().addBitmapShown(*view);
    return view;
  }

  // A new canvas over the rules file the program ships (the rules belong to the set it holds).
  void useShippedRules() {
    static RuleSet shipped(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul");
    canvas.reset();
    canvas = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, &shipped);
    canvas->setQuestionHandler([this](int, int text) {
      questions.push_back(text);
      return answer;
    });
  }

  bool answer = true;
  std::vector<int> questions;  // the text of every question asked, in turn
  std::unique_ptr<Canvas> canvas;
};

}  // namespace kovra::test
