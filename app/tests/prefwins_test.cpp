// View > View Preferences and View > Show or Hide Networks, driven through the real main window
// as a user would: the icon labels chosen change the labels drawn under every disk and adapter,
// are saved with the set and come back when the saved file is opened, while the profile stays
// as it was; Cancel changes nothing; networks move between shown and hidden.
#include "app/prefwins.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/help.h"
#include "app/tests/livewindow.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/base/viewprefs.h"
#include "canvas/vnetwork.h"
#include "dialogs/viewnets.h"
#include "dialogs/viewpref.h"
#include "model/network/device.h"
#include "model/network/network.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

using W = ViewPreferencesWin;
using V = ViewNetworksWin;
using P = ViewPreferences;

std::string str(std::uint32_t id) { return resourceText(id); }

// The view preferences are the program's: each test puts them back.
struct KeptPreferences {
  StringColl lists[4] = {P::iDiskViewPreferencesPlanMode, P::iDiskViewPreferencesLiveMode,
                         P::iAdapterViewPreferencesPlanMode, P::iAdapterViewPreferencesLiveMode};
  int ports[2] = {P::iShowPortInfoPlanMode, P::iShowPortInfoLiveMode};
  ~KeptPreferences() {
    P::iDiskViewPreferencesPlanMode = lists[0];
    P::iDiskViewPreferencesLiveMode = lists[1];
    P::iAdapterViewPreferencesPlanMode = lists[2];
    P::iAdapterViewPreferencesLiveMode = lists[3];
    P::iShowPortInfoPlanMode = ports[0];
    P::iShowPortInfoLiveMode = ports[1];
  }
};

template <class T>
T* control(QDialog& d, int id) {
  T* c = findControl<T>(&d, id);
  EXPECT_NE(c, nullptr) << id;
  return c;
}

void click(QDialog& d, int id) {
  QTest::mouseClick(control<QAbstractButton>(d, id), Qt::LeftButton);
}

void choose(QComboBox* combo, const std::string& text) {
  const int target = combo->findText(QString::fromStdString(text));
  ASSERT_GE(target, 0) << text;
  combo->setFocus();
  for (int guard = 0; combo->currentIndex() != target && guard < 100; ++guard)
    QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_EQ(combo->currentIndex(), target);
}

class PreferenceWindows : public test::ScriptedWindow {
 protected:
  KeptPreferences kept;

  // Places a planned device with a palette tool, clicking the drawing area as the user does.
  VDevice* place(int tool, QPoint at) {
    window->command(tool);
    QTest::mouseClick(&window->canvas().drawingArea(), Qt::LeftButton, Qt::NoModifier, at);
    return static_cast<VDevice*>(window->canvas().visibleStore().bitmaps().back());
  }

  // Line k of every drawn disk or adapter view, by the device's unique identifier.
  std::map<std::string, std::string> lines(int k) const {
    std::map<std::string, std::string> shown;
    for (part* p : window->canvas().visibleStore().bitmaps()) {
      auto* view = static_cast<VDevice*>(p);
      shown[view->model()->uniqueId()] = view->labelLine(k).text();
    }
    return shown;
  }
};

TEST_F(PreferenceWindows, ChosenLabelsRelabelEveryViewAndTravelWithTheSavedSet) {
  start({"-P"});
  window->command(105);
  ASSERT_TRUE(window->commandAction(431)->isEnabled());
  P::iDiskViewPreferencesPlanMode = {str(15581), str(15585)};
  P::iAdapterViewPreferencesPlanMode = {str(15574)};
  P::iShowPortInfoPlanMode = 1;
  window->canvas().applyViewPreferences();
  std::vector<VDevice*> disks = {place(17, {100, 100}), place(17, {300, 100})};
  VDevice* adapter = place(18, {200, 300});
  for (VDevice* disk : disks) ASSERT_EQ(disk->labelLine(1).text(), disk->model()->uniqueId());
  const std::string profile = test::readWhole(window->profile());

  driver.then([&](QDialog& d) {
    auto* disk = control<QComboBox>(d, W::kDriveLabelComboBox);
    auto* adapterCombo = control<QComboBox>(d, W::kAdapterLabelComboBox);
    // The labels the plan offers, the set's first lines chosen.
    EXPECT_EQ(disk->count(), 3);
    EXPECT_EQ(disk->currentText().toStdString(), str(15581));
    EXPECT_EQ(adapterCombo->currentText().toStdString(), str(15574));
    EXPECT_TRUE(control<QCheckBox>(d, W::kShowPortsCheckBox)->isChecked());
    choose(disk, str(15584));
    choose(adapterCombo, str(15576));
    EXPECT_EQ(control<QLabel>(d, W::kDriveStaticText)->text().toStdString(), str(15584));
    QTest::mouseClick(control<QCheckBox>(d, W::kShowPortsCheckBox), Qt::LeftButton);
    click(d, W::kOKButton);
  });
  window->command(431);
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].className, "kovra::ViewPreferencesWin");
  EXPECT_EQ(driver.opened()[0].title, str(10000));
  // The type is line 1 of every disk now, the identifier's line moved below with the capacity's.
  EXPECT_EQ(P::iDiskViewPreferencesPlanMode, (StringColl{str(15584), str(15581), str(15585)}));
  EXPECT_EQ(P::iAdapterViewPreferencesPlanMode, (StringColl{str(15576), str(15574)}));
  EXPECT_EQ(P::iShowPortInfoPlanMode, 0);
  for (VDevice* disk : disks) {
    EXPECT_EQ(disk->labelLine(1).text(), disk->model()->type());
    EXPECT_EQ(disk->labelLine(2).text(), disk->model()->uniqueId());
  }
  EXPECT_EQ(adapter->labelLine(1).text(), adapter->model()->type());
  // The set's choice, not the program's: the profile is as it was.
  EXPECT_EQ(test::readWhole(window->profile()), profile);

  // Saved with the set; a new set starts from the profile again; the saved file brings it back.
  const std::string file = (folder / "labels.KPS").string();
  picks = {file};
  window->command(140);
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::map<std::string, std::string> saved = lines(1);
  driver.then(test::answer(QMessageBox::Yes));
  window->command(105);
  EXPECT_NE(P::iDiskViewPreferencesPlanMode.front(), str(15584));
  EXPECT_EQ(P::iShowPortInfoPlanMode, 1);  // the profile's
  driver.then(test::answer(QMessageBox::Ok));
  picks = {file};
  window->command(125);
  ASSERT_EQ(window->currentFileName(), file);
  EXPECT_EQ(P::iDiskViewPreferencesPlanMode, (StringColl{str(15584), str(15581), str(15585)}));
  EXPECT_EQ(P::iAdapterViewPreferencesPlanMode, (StringColl{str(15576), str(15574)}));
  EXPECT_EQ(P::iShowPortInfoPlanMode, 0);
  EXPECT_EQ(lines(1), saved);
  ASSERT_EQ(saved.size(), 3u);
}

TEST_F(PreferenceWindows, CancelAfterChangesAndDefaultsChangesNoLabel) {
  start({"-P"});
  window->command(105);
  P::iDiskViewPreferencesPlanMode = {str(15585)};
  P::iAdapterViewPreferencesPlanMode = {str(15576)};
  P::iShowPortInfoPlanMode = 1;
  window->canvas().applyViewPreferences();
  place(17, {100, 100});
  place(18, {200, 300});
  const auto before = lines(1);
  driver.then([&](QDialog& d) {
    choose(control<QComboBox>(d, W::kDriveLabelComboBox), str(15584));
    click(d, W::kDefaultsButton);
    // The program's defaults: the profile's first lines, no port labels.
    EXPECT_EQ(control<QComboBox>(d, W::kDriveLabelComboBox)->currentText().toStdString(),
              window->settings().iDiskLabelTypes.front());
    EXPECT_EQ(control<QCheckBox>(d, W::kShowPortsCheckBox)->isChecked(),
              window->settings().iShowPortInfo != 0);
    click(d, W::kCancelButton);
  });
  window->command(431);
  EXPECT_EQ(P::iDiskViewPreferencesPlanMode, (StringColl{str(15585)}));
  EXPECT_EQ(P::iAdapterViewPreferencesPlanMode, (StringColl{str(15576)}));
  EXPECT_EQ(P::iShowPortInfoPlanMode, 1);
  EXPECT_EQ(lines(1), before);
}

TEST_F(PreferenceWindows, HelpInEitherWindowShowsItsOwnPage) {
  start({"-P"});
  // Both act on an open set: greyed while none is.
  EXPECT_FALSE(window->commandAction(431)->isEnabled());
  EXPECT_FALSE(window->commandAction(432)->isEnabled());
  window->command(105);
  EXPECT_TRUE(window->commandAction(431)->isEnabled());
  EXPECT_TRUE(window->commandAction(432)->isEnabled());
  HelpWindow* help = window->helpWindow();
  ASSERT_NE(help, nullptr);
  std::vector<int> shown;
  for (const auto& [command, button] :
       {std::pair{431, int(W::kExtraPushButton)}, std::pair{432, int(V::kPushButton3)}}) {
    driver.then([&, button = button](QDialog& d) {
      help->showPanel(601);
      click(d, button);
      shown.push_back(help->shownPanel());
      EXPECT_TRUE(d.isVisible());
      d.reject();
    });
    window->command(command);
  }
  EXPECT_EQ(shown, (std::vector<int>{W::kWindowId, V::kWindowId}));
}

TEST(PutFirst, TheChosenLabelLeadsAndTheOthersKeepTheirOrder) {
  struct Case {
    StringColl before;
    std::string chosen;
    StringColl after;
  } cases[] = {
      {{}, "A", {"A"}},
      {{"A", "B"}, "A", {"A", "B"}},
      {{"A", "B", "C"}, "C", {"C", "A", "B"}},
      {{"A", "B"}, "D", {"D", "A", "B"}},
      {{"A", "B"}, "", {"A", "B"}},
  };
  for (Case& c : cases) {
    putFirst(c.before, c.chosen);
    EXPECT_EQ(c.before, c.after) << c.chosen;
  }
}

TEST_F(PreferenceWindows, NetworksMovedToTheHiddenListLeaveTheDrawingAndComeBack) {
  start({"-P"});
  window->command(105);
  place(17, {100, 100});
  place(18, {300, 300});
  Canvas& canvas = window->canvas();
  const StringColl shown = canvas.visibleNetworkNames();
  ASSERT_EQ(shown, (StringColl{NetworkImages::kDefaultNetworkName}));
  ASSERT_TRUE(canvas.hiddenNetworkNames().empty());
  ASSERT_TRUE(window->commandAction(432)->isEnabled());
  // In a plan the default network stays: the message, and nothing changes on OK.
  driver.then([&](QDialog& d) {
    auto* viewList = control<QListWidget>(d, V::kViewListBox);
    EXPECT_EQ(viewList->count(), 1);
    QTest::mouseClick(viewList->viewport(), Qt::LeftButton, {},
                      viewList->visualItemRect(viewList->item(0)).center());
    click(d, V::kHideButton);
    EXPECT_EQ(viewList->count(), 1);
    click(d, V::kOKButton);
  });
  driver.then(test::answer(QMessageBox::Ok));
  window->command(432);
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[1].text, str(18501) + "<Default>" + str(18502));
  EXPECT_EQ(canvas.visibleNetworkNames(), shown);
  EXPECT_EQ(canvas.visibleStore().bitmaps().size(), 2u);
}

class LivePreferenceWindows : public test::LiveWindow {
 protected:
  KeptPreferences kept;
};

// A discovered loop: the label chosen shows under every discovered disk; the loop hidden leaves
// the drawing, is listed as hidden next time, and comes back when shown.
TEST_F(LivePreferenceWindows, DiscoveredViewsTakeTheLabelAndLoopsAreHiddenAndShownAgain) {
  serveFile("shared-loop.scn");
  start({"-L"});
  newLiveSet({"127.0.0.2", "127.0.0.3"});
  discover();
  Canvas& canvas = window->canvas();
  std::vector<VDevice*> disks;
  for (part* p : canvas.visibleStore().bitmaps())
    if (static_cast<VDevice*>(p)->typeCode() == "D") disks.push_back(static_cast<VDevice*>(p));
  ASSERT_EQ(disks.size(), 8u);
  driver.then([&](QDialog& d) {
    auto* disk = control<QComboBox>(d, W::kDriveLabelComboBox);
    EXPECT_EQ(disk->count(), 5);  // the live labels
    choose(disk, str(15584));
    click(d, W::kOKButton);
  });
  window->command(431);
  EXPECT_EQ(P::iDiskViewPreferencesLiveMode.front(), str(15584));
  for (VDevice* disk : disks) EXPECT_EQ(disk->labelLine(1).text(), disk->model()->type());

  StringColl loops;
  for (Network* n : window->managementSet().networks())
    if (!n->controllers().empty()) loops.push_back(n->name());
  ASSERT_EQ(loops.size(), 1u);
  const StringColl shown = canvas.visibleNetworkNames();
  ASSERT_NE(std::find(shown.begin(), shown.end(), loops[0]), shown.end());
  const std::size_t drawn = canvas.visibleStore().bitmaps().size();
  driver.then([&](QDialog& d) {
    auto* viewList = control<QListWidget>(d, V::kViewListBox);
    const auto found = viewList->findItems(QString::fromStdString(loops[0]), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(viewList->viewport(), Qt::LeftButton, {},
                      viewList->visualItemRect(found.front()).center());
    click(d, V::kHideButton);
    click(d, V::kOKButton);
  });
  window->command(432);
  StringColl hidden = canvas.hiddenNetworkNames();
  EXPECT_NE(std::find(hidden.begin(), hidden.end(), loops[0]), hidden.end());
  EXPECT_TRUE(canvas.visibleStore().bitmaps().empty());
  // Cancel after moving it back changes nothing.
  for (bool ok : {false, true}) {
    driver.then([&](QDialog& d) {
      auto* hideList = control<QListWidget>(d, V::kHideListBox);
      const auto found = hideList->findItems(QString::fromStdString(loops[0]), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      QTest::mouseClick(hideList->viewport(), Qt::LeftButton, {},
                        hideList->visualItemRect(found.front()).center());
      click(d, V::kViewButton);
      click(d, ok ? V::kOKButton : V::kCancelButton);
    });
    window->command(432);
    hidden = canvas.hiddenNetworkNames();
    EXPECT_EQ(std::find(hidden.begin(), hidden.end(), loops[0]) == hidden.end(), ok);
  }
  EXPECT_EQ(canvas.visibleStore().bitmaps().size(), drawn);
}

}  // namespace
}  // namespace kovra
