// Icon labels: every label type of the disk and adapter lists gives its line the value the
// rules say (or the fallback text), the list decides the lines' content and order, and a disk
// view whose state changes while drawn is relabelled.
#include "canvas/device/iconlabel.h"

#include <gtest/gtest.h>

#include "canvas/tests/canvastest.h"
#include "canvas/device/vadapter.h"
#include "canvas/device/vdisk.h"
#include "canvas/base/viewprefs.h"
#include "core/attrtypes.h"
#include "core/devstate.h"
#include "model/disk/alias.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"

namespace kovra::test {
namespace {

// The preference lists as the test found them, put back when it ends.
struct KeptPreferences {
  StringColl disk = ViewPreferences::iDiskViewPreferencesPlanMode;
  StringColl adapter = ViewPreferences::iAdapterViewPreferencesPlanMode;
  StringColl liveDisk = ViewPreferences::iDiskViewPreferencesLiveMode;
  ~KeptPreferences() {
    ViewPreferences::iDiskViewPreferencesPlanMode = disk;
    ViewPreferences::iAdapterViewPreferencesPlanMode = adapter;
    ViewPreferences::iDiskViewPreferencesLiveMode = liveDisk;
  }
};

using Lines = std::vector<std::string>;

Lines linesOf(VDevice& view) {
  Lines lines;
  for (int k = 1; k <= VDevice::kLabelLines; ++k) lines.push_back(view.labelLine(k).text());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

class IconLabels : public CanvasFixture {
 protected:
  IconLabels() { openSet(); }
  ~IconLabels() override {
    for (VModelDevice* v : views) delete v;
  }
  NetworkImages& set() { return canvas->managementSet(); }
  template <class View>
  View* keep(VModelDevice* view) {
    views.push_back(view);
    return static_cast<View*>(view);
  }
  std::string t(std::uint32_t id) { return resourceText(id); }

  KeptPreferences kept;
  std::vector<VModelDevice*> views;
};

TEST_F(IconLabels, EveryDiskLabelTypeShowsItsValueOrFallback) {
  auto* disk = new PhysicalDisk(set());
  set().resolveStorageNetworks();
  auto* view = keep<VDisk>(newDeviceView(*disk, {100, 100}, *canvas, false));
  const std::string id = disk->uniqueId();
  ASSERT_FALSE(id.empty());
  struct Case {
    const char* what;
    StringColl list;
    Lines lines;
  };
  const Case cases[] = {
      {"no types", {}, {}},
      {"identifier", {t(15581)}, {id}},
      {"a planned disk has no type, size or label yet",
       {t(15584), t(15585), t(15582)},
       {t(15565), t(15569), t(15568)}},
      {"host-relative types without a host are empty",
       {t(15583), t(15586), t(15581)},
       {"", "", id}},
      {"an unknown entry leaves its line empty", {"no such type", t(15581)}, {"", id}},
      {"a type twice shows twice", {t(15581), t(15581)}, {id, id}},
      {"an adapter type is no disk type", {t(15574)}, {}},
      {"only seven lines", StringColl(9, t(15581)), Lines(7, id)},
  };
  for (const Case& c : cases) {
    ViewPreferences::iDiskViewPreferencesPlanMode = c.list;
    ViewPreferences::iDiskViewPreferencesLiveMode = {t(15584)};
    view->updateLabel(false);
    EXPECT_EQ(linesOf(*view), c.lines) << c.what;
    // The shown lines stand 15 apart under the bitmap; an empty line leaves no gap.
    const Rect b = view->bitmapRect();
    int row = 0;
    for (int k = 1; k <= static_cast<int>(c.lines.size()); ++k) {
      if (c.lines[static_cast<std::size_t>(k - 1)].empty()) continue;
      ++row;
      EXPECT_EQ(view->labelLine(k).boundingRect(canvas->graphicContext()).center().y,
                b.maxY() + 15 * row)
          << c.what << " line " << k;
    }
  }
  ViewPreferences::iDiskViewPreferencesPlanMode = {};
  view->updateLabel(false);
  EXPECT_EQ(view->boundingRect(), view->bitmapRect()) << "no lines: the bitmap alone";
}

TEST_F(IconLabels, AdapterLabelsJoinTheHostAndFallBackPartByPart) {
  auto* lone = new IntController(set());
  auto* hosted = new IntController(set());
  hosted->setHost(set().addHost("alpha"));
  // Local to that host (attribute 6 is the flag that says so).
  hosted->alias()->attributes().addOrReplace(std::make_unique<FlagAttribute>(6, 1));
  set().resolveStorageNetworks();
  auto* loneView = keep<VAdapter>(newDeviceView(*lone, {100, 100}, *canvas, false));
  auto* hostedView = keep<VAdapter>(newDeviceView(*hosted, {300, 100}, *canvas, false));
  ASSERT_EQ(hostedView->localHostName(), "alpha");
  struct Case {
    const char* what;
    StringColl list;
    Lines lone, hosted;
  };
  const Case cases[] = {
      {"identifier", {t(15574)}, {lone->uniqueId()}, {"alpha:" + hosted->uniqueId()}},
      {"host and name", {t(15575)}, {t(15567)}, {"alpha:" + t(15567)}},
      {"type", {t(15576)}, {t(15565)}, {t(15565)}},
      {"a disk type is no adapter type", {t(15581), t(15576)}, {"", t(15565)}, {"", t(15565)}},
  };
  for (const Case& c : cases) {
    ViewPreferences::iAdapterViewPreferencesPlanMode = c.list;
    loneView->updateLabel(false);
    hostedView->updateLabel(false);
    EXPECT_EQ(linesOf(*loneView), c.lone) << c.what;
    EXPECT_EQ(linesOf(*hostedView), c.hosted) << c.what;
  }
}

TEST_F(IconLabels, TheOfferedAndProposedListsAreTheirTypesTexts) {
  EXPECT_EQ(VDisk::liveLabelTypes(),
            (StringColl{t(15582), t(15583), t(15584), t(15585), t(15586)}));
  EXPECT_EQ(VDisk::planLabelTypes(), (StringColl{t(15581), t(15584), t(15585)}));
  EXPECT_EQ(VDisk::defaultLiveLabelTypes(), (StringColl{t(15583), t(15584)}));
  EXPECT_EQ(VDisk::defaultPlanLabelTypes(), (StringColl{t(15581)}));
  EXPECT_EQ(VAdapter::liveLabelTypes(), (StringColl{t(15575), t(15576)}));
  EXPECT_EQ(VAdapter::planLabelTypes(), (StringColl{t(15574), t(15576)}));
  EXPECT_EQ(VAdapter::defaultLiveLabelTypes(), (StringColl{t(15575), t(15576)}));
  EXPECT_EQ(VAdapter::defaultPlanLabelTypes(), (StringColl{t(15574)}));
}

TEST_F(IconLabels, ADrawnDiskIsRelabelledWhenItsStateChangesAHiddenOneIsNot) {
  auto* shownDisk = new PhysicalDisk(set());
  auto* hiddenDisk = new PhysicalDisk(set());
  set().resolveStorageNetworks();
  ViewPreferences::iDiskViewPreferencesPlanMode = {t(15581)};
  auto* shown = newDeviceView(*shownDisk, {100, 100}, *canvas, false);
  canvas->visibleStore().addBitmapShown(*shown);
  auto* hidden = keep<VDisk>(newDeviceView(*hiddenDisk, {300, 100}, *canvas, false));
  // Live mode (the set follows the canvas) draws a missing disk; its list is the live one.
  ViewPreferences::iDiskViewPreferencesLiveMode = {t(15584)};
  canvas->setMode(CM_Live);
  for (PhysicalDisk* d : {shownDisk, hiddenDisk}) d->updateState(CE_Missing, 3);
  EXPECT_EQ(linesOf(*shown), Lines{t(15565)}) << "relabelled from the new list";
  EXPECT_EQ(linesOf(*hidden), Lines{hiddenDisk->uniqueId()}) << "kept its old text";
  for (PhysicalDisk* d : {shownDisk, hiddenDisk}) d->updateState(CE_Found, 3);
}

}  // namespace
}  // namespace kovra::test
