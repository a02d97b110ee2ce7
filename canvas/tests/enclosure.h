#pragma once
// What the enclosure-view tests share: a canvas with an open plan-mode set and the shipped rules,
// a planned 16-slot drawer with its view, and device views of new planned disks and blanks.
// The rules and the drawer label preferences are put back as they were.

#include <memory>
#include <string>

#include "canvas/tests/canvastest.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "canvas/device/vdisk.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/base/viewprefs.h"
#include "canvas/enclosure/vquad.h"
#include "model/drawer/blank.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"
#include "platform/restext.h"
#include "rules/ruleset.h"

namespace kovra::test {

inline const std::string kDrawerType = "Vexil 16-Slot Drawer";

class EnclosureFixture : public CanvasFixture {
 protected:
  EnclosureFixture()
      : rules(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul"),
        savedPlanLabels(ViewPreferences::iDrawerViewPreferencesPlanMode),
        savedLiveLabels(ViewPreferences::iDrawerViewPreferencesLiveMode) {
    NetworkImages::setRules(&rules);
    openSet(600, 400);
    ViewPreferences::iDrawerViewPreferencesPlanMode = {resourceText(15577)};
  }
  ~EnclosureFixture() override {
    canvas.reset();
    NetworkImages::setRules(nullptr);
    ViewPreferences::iDrawerViewPreferencesPlanMode = savedPlanLabels;
    ViewPreferences::iDrawerViewPreferencesLiveMode = savedLiveLabels;
  }

  NetworkImages& set() { return canvas->managementSet(); }

  // A planned drawer of the type (none: without a rule) and its view, shown at the centre.
  VDrawer* shownDrawer(Point centre = {200, 200}, const std::string& type = kDrawerType) {
    auto* model = new DumbDrawer(set());
    if (!type.empty()) model->setType(type);
    auto* view = new VDrawer(*model, centre, *canvas, false);
    canvas->visibleStore().addEnclosureShown(*view);
    return view;
  }
  // A view of a new planned disk (or blank), shown on its own.
  VDisk* shownDisk(Point centre = {40, 40}) {
    auto* view = new VDisk(new PhysicalDisk(set()), centre, *canvas, false);
    canvas->visibleStore().addBitmapShown(*view);
    return view;
  }
  VBlank* shownBlank(Point centre = {40, 80}) {
    auto* view = new VBlank(new Blank(set(), true), centre, *canvas, false);
    canvas->visibleStore().addBitmapShown(*view);
    return view;
  }

  // Planned devices of the shipped types with their views, and cables between them (bent at the
  // given points), all on the drawing.
  VModelDevice* placed(PhysicalDevice* device, Point centre) {
    VModelDevice* view = newDeviceView(*device, centre, *canvas, false);
    canvas->visibleStore().addBitmapShown(*view);
    return view;
  }
  VModelDevice* disk(Point centre) {
    auto* d = new PhysicalDisk(set());
    d->setType("Fjell 9.1 GB Disk");
    return placed(d, centre);
  }
  VModelDevice* adapter(Point centre, Host* host, const std::string& name) {
    auto* a = new IntController(set());
    a->setType("Skerry RA4 RAID Adapter");
    a->setHostAttribute(name, *host);
    return placed(a, centre);
  }
  VConnectionView* cable(VModelDevice* a, int pa, VModelDevice* b, int pb,
                         std::vector<Point> bends = {}) {
    Connection* c = a->physicalDevice()->makeConnection(pa, b->physicalDevice(), pb);
    auto* view = new VConnectionView(c, a, b, *canvas);
    canvas->visibleStore().addConnectionShown(*view);
    if (!bends.empty()) view->setRoute(bends);
    return view;
  }

  bool inStore(const VNetwork& store, const part* p) const {
    for (const PartCollection* parts :
         {&store.enclosures(), &store.bitmaps(), &store.connections(), &store.annotations()}) {
      for (const part* q : *parts) {
        if (q == p) return true;
      }
    }
    return false;
  }

  // Runs draw in a set of its own whose planned identifiers have moved on, so that nothing it
  // draws clashes with the open set's; the fixture's canvas is put back afterwards.
  template <class Draw>
  auto inAnotherSet(Draw draw) {
    std::unique_ptr<Canvas> mine = std::move(canvas);
    canvas = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, &rules);
    canvas->setMessageHandler([](int, const std::string&) {});
    openSet(600, 400);
    ResourceId skipped;
    for (int i = 0; i < 20; ++i) {
      set().counters().nextDiskId(skipped);
      set().counters().nextAdapterId(skipped);
      set().counters().nextDrawerId(skipped);
      set().counters().nextBlankId(skipped);
    }
    set().counters().iDeviceBusCount = 40;
    set().counters().iHostCount = 40;
    auto result = draw();
    canvas = std::move(mine);
    return result;
  }

  RuleSet rules;
  StringColl savedPlanLabels;
  StringColl savedLiveLabels;
};

}  // namespace kovra::test
