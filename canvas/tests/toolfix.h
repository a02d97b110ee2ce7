#pragma once
// What the tool tests share: a canvas over the shipped rules with default types for planned
// devices, driven by real mouse events on its drawing area; pop-up menus answered from a queue of
// choices (else the first enabled item) and messages recorded. The view preferences the canvas
// sets from its settings are put back afterwards.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <deque>
#include <functional>

#include "canvas/tests/canvastest.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/base/viewprefs.h"
#include "model/network/connect.h"
#include "model/network/network.h"

namespace kovra::test {

struct Shown {
  int title;
  std::string text;
};

// The view preferences a set's settings (or an opened file) give every view, as they were before
// a test.
struct SavedViewPreferences {
  std::string disk = ViewPreferences::iMSDefaultDiskType;
  std::string adapter = ViewPreferences::iMSDefaultAdapterType;
  std::string drawer = ViewPreferences::iMSDefaultDrawerType;
  int populate = ViewPreferences::iMSDrawerPopulateWithDisks;
  std::string cable = ViewPreferences::iMSDefaultCableType;
  std::string box = ViewPreferences::iMSDefaultBoxColor;
  StringColl adapterLive = ViewPreferences::iAdapterViewPreferencesLiveMode;
  StringColl diskLive = ViewPreferences::iDiskViewPreferencesLiveMode;
  StringColl drawerLive = ViewPreferences::iDrawerViewPreferencesLiveMode;
  int portInfoLive = ViewPreferences::iShowPortInfoLiveMode;
  StringColl adapterPlan = ViewPreferences::iAdapterViewPreferencesPlanMode;
  StringColl diskPlan = ViewPreferences::iDiskViewPreferencesPlanMode;
  StringColl drawerPlan = ViewPreferences::iDrawerViewPreferencesPlanMode;
  int portInfoPlan = ViewPreferences::iShowPortInfoPlanMode;
  ~SavedViewPreferences() {
    ViewPreferences::iMSDefaultDiskType = disk;
    ViewPreferences::iMSDefaultAdapterType = adapter;
    ViewPreferences::iMSDefaultDrawerType = drawer;
    ViewPreferences::iMSDrawerPopulateWithDisks = populate;
    ViewPreferences::iMSDefaultCableType = cable;
    ViewPreferences::iMSDefaultBoxColor = box;
    ViewPreferences::iAdapterViewPreferencesLiveMode = adapterLive;
    ViewPreferences::iDiskViewPreferencesLiveMode = diskLive;
    ViewPreferences::iDrawerViewPreferencesLiveMode = drawerLive;
    ViewPreferences::iShowPortInfoLiveMode = portInfoLive;
    ViewPreferences::iAdapterViewPreferencesPlanMode = adapterPlan;
    ViewPreferences::iDiskViewPreferencesPlanMode = diskPlan;
    ViewPreferences::iDrawerViewPreferencesPlanMode = drawerPlan;
    ViewPreferences::iShowPortInfoPlanMode = portInfoPlan;
  }
};

class ToolCanvas : public CanvasFixture {
 protected:
  ToolCanvas() {
    useShippedRules();
    canvas->setPreferenceSource([this] {
      CanvasPreferences prefs;
      prefs.defaultAdapterType = "SkerryLA4";
      prefs.defaultDiskType = "Fjell9100";
      prefs.defaultDrawerType = "Vexil 16-Slot Drawer";
      prefs.populateWithDisks = populate;
      prefs.defaultCableType = "Copper2m5";
      prefs.defaultBoxColor = "Blue";
      return prefs;
    });
    canvas->setMenuHandler([this](const PopupMenu& menu) {
      menus.push_back(menu);
      if (!choices.empty()) {
        const int id = choices.front();
        choices.pop_front();
        return id;
      }
      for (const PopupMenuItem& item : menu.items)
        if (item.enabled) return item.id;
      return 0;
    });
    canvas->setMessageHandler([this](int title, const std::string& text) {
      messages.push_back({title, text});
    });
    openSet(800, 600);
  }

  QWidget* area() { return &canvas->drawingArea(); }
  void click(Point p, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(area(), button, mods, QPoint(p.x, p.y));
  }
  void drag(Point from, Point to) {
    QTest::mousePress(area(), Qt::LeftButton, Qt::NoModifier, QPoint(from.x, from.y));
    QTest::mouseMove(area(), QPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
    QTest::mouseMove(area(), QPoint(to.x, to.y));
    QTest::mouseRelease(area(), Qt::LeftButton, Qt::NoModifier, QPoint(to.x, to.y));
  }

  VDrawer* placeDrawer(Point p) {
    canvas->setToolMode(TM_AddDrawer);
    click(p);
    return static_cast<VDrawer*>(canvas->visibleStore().enclosures().back());
  }
  // A new disk placed over a slot of the drawer; the slot menu's choice is the slot.
  VModelDevice* diskIntoSlot(VDrawer* drawer, int slot) {
    choices = {Canvas::kPlaceInSlotCommand + slot};
    canvas->setToolMode(TM_AddDisk);
    click(drawer->slotCentre(slot));
    return static_cast<VModelDevice*>(drawer->deviceInSlot(slot));
  }

  VModelDevice* place(ToolMode tool, Point p) {
    canvas->setToolMode(tool);
    click(p);
    return static_cast<VModelDevice*>(canvas->visibleStore().bitmaps().back());
  }

  // Every cable of the set, as "<device>.<port>-<device>.<port> <type>" sorted.
  std::vector<std::string> cables() const {
    std::vector<std::string> all;
    for (part* p : canvas->visibleStore().connections()) {
      Connection* c = static_cast<VConnectionView*>(p)->connection();
      all.push_back(c->leftDevice()->uniqueId() + "-" + c->rightDevice()->uniqueId() + " " +
                    c->typeText());
    }
    std::sort(all.begin(), all.end());
    return all;
  }
  std::size_t modelCables() const {
    std::size_t n = 0;
    for (const Network* net : canvas->managementSet().allNetworks()) n += net->connections().size();
    return n;
  }

  SavedViewPreferences savedPreferences;
  int populate = 0;
  std::vector<PopupMenu> menus;
  std::deque<int> choices;
  std::vector<Shown> messages;
};

}  // namespace kovra::test
