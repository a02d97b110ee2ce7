// The view preferences window and the view networks window, run modally and driven with the
// keyboard and the mouse as a user does: what each shows, what OK, Cancel and Defaults leave in
// the mediator, the order of the connections, and the moves between the two network lists with
// the default network that stays in a plan.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "dialogs/base/modal.h"
#include "dialogs/testing/modaldriver.h"
#include "dialogs/viewnets.h"
#include "dialogs/viewpref.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using W = ViewPreferencesWin;
using V = ViewNetworksWin;

template <class T>
T* control(QDialog& d, int id) {
  T* c = findControl<T>(&d, id);
  EXPECT_NE(c, nullptr) << id;
  return c;
}

void click(QDialog& d, int id) {
  QTest::mouseClick(control<QAbstractButton>(d, id), Qt::LeftButton);
}

StringColl firings(const ITrace::Capture& trace) {
  StringColl lines;
  for (const std::string& line : trace.lines())
    if (line.rfind(" firing connection : ", 0) == 0) lines.push_back(line.substr(21));
  return lines;
}

StringColl items(const QComboBox* combo) {
  StringColl texts;
  for (int k = 0; k < combo->count(); ++k) texts.push_back(combo->itemText(k).toStdString());
  return texts;
}

StringColl items(const QListWidget* list) {
  StringColl texts;
  for (int k = 0; k < list->count(); ++k) texts.push_back(list->item(k)->text().toStdString());
  return texts;
}

// The user picks the item with the arrow keys.
void choose(QComboBox* combo, const QString& text) {
  const int target = combo->findText(text);
  ASSERT_GE(target, 0) << text.toStdString();
  combo->setFocus();
  for (int guard = 0; combo->currentIndex() != target && guard < 100; ++guard)
    QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_EQ(combo->currentIndex(), target);
}

// Control-clicks the names: they become the list's selection.
void select(QListWidget* list, const StringColl& names) {
  list->clearSelection();
  for (const std::string& name : names) {
    const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(found.front()).center());
  }
}

class ViewPreferences : public testing::Test {
 protected:
  const StringColl disks = {"Disk identifier", "Disk type", "Disk capacity"};
  const StringColl adapters = {"Adapter identifier", "Adapter type"};
  test::ModalDriver driver;

  // The window over the lists, its current values as given; the step runs while it is open.
  void run(const std::string& disk, const std::string& adapter, bool ports,
           std::function<void(QDialog&)> step) {
    window = std::make_unique<W>(nullptr);
    ViewPreferencesMediator& m = window->viewPreferencesMediator();
    m.diskLabelTypes = &disks;
    m.adapterLabelTypes = &adapters;
    m.diskLabel = disk;
    m.adapterLabel = adapter;
    m.defaultDiskLabel = "Disk identifier";
    m.defaultAdapterLabel = "Adapter type";
    m.showPorts = ports;
    m.defaultShowPorts = false;
    driver.then(std::move(step));
    window->initializePart();
    runModal(*window, nullptr, 0);
  }
  std::unique_ptr<W> window;
};

TEST_F(ViewPreferences, ReadyFillsTheListsShowsTheCurrentValuesAndOkKeepsWhatIsShown) {
  ITrace::Capture trace;
  run("Disk capacity", "", true, [&](QDialog& d) {
    auto* diskCombo = control<QComboBox>(d, W::kDriveLabelComboBox);
    auto* adapterCombo = control<QComboBox>(d, W::kAdapterLabelComboBox);
    EXPECT_EQ(items(diskCombo), disks);
    EXPECT_EQ(items(adapterCombo), adapters);
    // A current value shows itself; an empty one shows the default.
    EXPECT_EQ(diskCombo->currentText(), "Disk capacity");
    EXPECT_EQ(adapterCombo->currentText(), "Adapter type");
    EXPECT_EQ(control<QLabel>(d, W::kDriveStaticText)->text(), "Disk capacity");
    EXPECT_EQ(control<QLabel>(d, W::kAdapterStaticText)->text(), "Adapter type");
    EXPECT_TRUE(control<QCheckBox>(d, W::kShowPortsCheckBox)->isChecked());
    EXPECT_EQ(d.focusWidget(), control<QPushButton>(d, W::kOKButton));
    EXPECT_FALSE(window->okPressed.state());
    click(d, W::kOKButton);
  });
  EXPECT_TRUE(window->okPressed.state());
  const ViewPreferencesMediator& m = window->viewPreferencesMediator();
  EXPECT_EQ(m.diskLabel, "Disk capacity");
  EXPECT_EQ(m.adapterLabel, "Adapter type");  // the default shown comes back as chosen
  EXPECT_TRUE(m.showPorts);
  const StringColl expected = {
      "(ready) to ViewPreferencesMediator(diskLabelComboBoxPtr))",
      "(ready) to ViewPreferencesMediator(adapterLabelComboBoxPtr))",
      "(ready) to ViewPreferencesMediator(showPortsCheckBoxPtr))",
      "(ready) to ViewPreferencesMediator(initMediator))",
      "(ready) to OkPressed(setFalse))",
      "(ready) to DriveStaticText(text))",
      "(ready) to AdapterStaticText(text))",
      "(ready) to OKButton(setFocus))",
      "OKButton(buttonClickEvent) to ViewPreferencesMediator(updateMediator))",
      "OKButton(buttonClickEvent) to OkPressed(setTrue))",
      "OKButton(buttonClickEvent) to FrameWindow(close))"};
  EXPECT_EQ(firings(trace), expected);
  int added = 0;
  for (const std::string& line : trace.lines()) added += line.rfind(" Adding label ", 0) == 0;
  EXPECT_EQ(added, 5);
}

TEST_F(ViewPreferences, AChoiceShowsUnderItsPictureAndDefaultsPutsBackTheDefaultsUntilOk) {
  ITrace::Capture trace;
  run("Disk type", "Adapter identifier", true, [&](QDialog& d) {
    auto* diskCombo = control<QComboBox>(d, W::kDriveLabelComboBox);
    auto* adapterCombo = control<QComboBox>(d, W::kAdapterLabelComboBox);
    choose(diskCombo, "Disk capacity");
    EXPECT_EQ(control<QLabel>(d, W::kDriveStaticText)->text(), "Disk capacity");
    choose(adapterCombo, "Adapter type");
    EXPECT_EQ(control<QLabel>(d, W::kAdapterStaticText)->text(), "Adapter type");
    QTest::mouseClick(control<QCheckBox>(d, W::kShowPortsCheckBox), Qt::LeftButton);
    EXPECT_FALSE(control<QCheckBox>(d, W::kShowPortsCheckBox)->isChecked());
    QTest::mouseClick(control<QCheckBox>(d, W::kShowPortsCheckBox), Qt::LeftButton);
    click(d, W::kDefaultsButton);
    EXPECT_EQ(diskCombo->currentText(), "Disk identifier");
    EXPECT_EQ(adapterCombo->currentText(), "Adapter type");
    EXPECT_EQ(control<QLabel>(d, W::kDriveStaticText)->text(), "Disk identifier");
    EXPECT_EQ(control<QLabel>(d, W::kAdapterStaticText)->text(), "Adapter type");
    EXPECT_FALSE(control<QCheckBox>(d, W::kShowPortsCheckBox)->isChecked());
    // Defaults changed no current value.
    EXPECT_EQ(window->viewPreferencesMediator().diskLabel, "Disk type");
    EXPECT_TRUE(window->viewPreferencesMediator().showPorts);
    // Enter in a list is OK, as the default button says.
    EXPECT_TRUE(control<QPushButton>(d, W::kOKButton)->isDefault());
    QTest::keyClick(adapterCombo, Qt::Key_Return);
  });
  EXPECT_TRUE(window->okPressed.state());
  const ViewPreferencesMediator& m = window->viewPreferencesMediator();
  EXPECT_EQ(m.diskLabel, "Disk identifier");
  EXPECT_EQ(m.adapterLabel, "Adapter type");
  EXPECT_FALSE(m.showPorts);
  // The user's choice went through the combo box's own connection.
  const StringColl fired = firings(trace);
  const auto at =
      std::find(fired.begin(), fired.end(), "DriveLabelComboBox(text) to DriveStaticText(text))");
  ASSERT_NE(at, fired.end());
  const StringColl lines = trace.lines();
  const auto line =
      std::find(lines.begin(), lines.end(),
                " firing connection : DriveLabelComboBox(text) to DriveStaticText(text))");
  ASSERT_NE(line, lines.end());
  ASSERT_NE(line + 1, lines.end());
  EXPECT_EQ(*(line + 1), " setting target from source ");
}

// With the window active, a choice made with the mouse moves the focus into a list; OK stays the
// button Enter presses.
TEST_F(ViewPreferences, EnterAfterAChoiceWithTheMouseIsOk) {
  run("Disk type", "Adapter type", false, [&](QDialog& d) {
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    auto* combo = control<QComboBox>(d, W::kDriveLabelComboBox);
    QTest::mouseClick(combo, Qt::LeftButton);
    EXPECT_EQ(d.focusWidget(), combo);
    EXPECT_TRUE(control<QPushButton>(d, W::kOKButton)->isDefault());
    EXPECT_FALSE(control<QPushButton>(d, W::kCancelButton)->isDefault());
    QWidget* popup = QApplication::activePopupWidget();
    if (popup) popup->close();
    QTest::keyClick(combo, Qt::Key_Return);
  });
  EXPECT_TRUE(window->okPressed.state());
}

TEST_F(ViewPreferences, CancelAndTheFramesCloseKeepTheValuesEvenAfterDefaults) {
  for (bool frame : {false, true}) {
    run("Disk capacity", "Adapter identifier", true, [&](QDialog& d) {
      choose(control<QComboBox>(d, W::kDriveLabelComboBox), "Disk type");
      click(d, W::kDefaultsButton);
      if (frame)
        d.close();
      else
        click(d, W::kCancelButton);
    });
    EXPECT_FALSE(window->okPressed.state()) << frame;
    const ViewPreferencesMediator& m = window->viewPreferencesMediator();
    EXPECT_EQ(m.diskLabel, "Disk capacity");
    EXPECT_EQ(m.adapterLabel, "Adapter identifier");
    EXPECT_TRUE(m.showPorts);
  }
}

TEST_F(ViewPreferences, AValueNotOfferedSelectsNothingAndOkThenChoosesNothing) {
  run("Array name", "adapter type", false, [&](QDialog& d) {
    EXPECT_EQ(control<QComboBox>(d, W::kDriveLabelComboBox)->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(d, W::kAdapterLabelComboBox)->currentIndex(), -1);  // case
    EXPECT_EQ(control<QLabel>(d, W::kDriveStaticText)->text(), "");
    click(d, W::kOKButton);
  });
  EXPECT_EQ(window->viewPreferencesMediator().diskLabel, "");
  EXPECT_EQ(window->viewPreferencesMediator().adapterLabel, "");
}

class ViewNetworks : public testing::Test {
 protected:
  test::ModalDriver driver;
  StringColl hidden, visible;

  void run(bool planMode, std::function<void(QDialog&)> step) {
    window = std::make_unique<V>(nullptr);
    window->viewNetworksMediator().hiddenNetworks = &hidden;
    window->viewNetworksMediator().visibleNetworks = &visible;
    window->planMode.setState(planMode);
    driver.then(std::move(step));
    window->initializePart();
    runModal(*window, nullptr, 0);
  }
  const StringColl& toHide() const { return window->viewNetworksMediator().networksToHide(); }
  const StringColl& toView() const { return window->viewNetworksMediator().networksToView(); }
  std::unique_ptr<V> window;
};

TEST_F(ViewNetworks, NamesMoveBothWaysAndOnlyThoseThatChangedSidesAreKept) {
  hidden = {"Loop C", "loop a"};
  visible = {"<Default>", "Loop A", "Loop B"};
  ITrace::Capture trace;
  run(false, [&](QDialog& d) {
    auto* hideList = control<QListWidget>(d, V::kHideListBox);
    auto* viewList = control<QListWidget>(d, V::kViewListBox);
    EXPECT_EQ(items(hideList), hidden);
    EXPECT_EQ(items(viewList), visible);
    EXPECT_TRUE(control<QPushButton>(d, V::kOKButton)->isDefault());
    // Nothing selected: nothing moves.
    click(d, V::kHideButton);
    click(d, V::kViewButton);
    EXPECT_EQ(items(hideList), hidden);
    EXPECT_TRUE(toHide().empty() && toView().empty());
    // Live mode: the default network hides as any other; names differ by letter case.
    select(viewList, {"Loop B", "<Default>"});
    click(d, V::kHideButton);
    EXPECT_EQ(items(viewList), (StringColl{"Loop A"}));
    EXPECT_EQ(items(hideList), (StringColl{"Loop C", "loop a", "<Default>", "Loop B"}));
    EXPECT_EQ(toHide(), (StringColl{"<Default>", "Loop B"}));
    // A hidden one shown and a moved one moved back.
    select(hideList, {"loop a", "Loop B"});
    click(d, V::kViewButton);
    EXPECT_EQ(items(viewList), (StringColl{"Loop A", "loop a", "Loop B"}));
    EXPECT_EQ(toHide(), (StringColl{"<Default>"}));
    EXPECT_EQ(toView(), (StringColl{"loop a"}));
    select(viewList, {"loop a"});
    click(d, V::kHideButton);
    EXPECT_TRUE(toView().empty());
    EXPECT_EQ(toHide(), (StringColl{"<Default>"}));
    click(d, V::kOKButton);
  });
  EXPECT_TRUE(window->okPressed.state());
  const StringColl fired = firings(trace);
  const StringColl ready = {"(ready) to OKButton(default))",
                            "(ready) to okPressed(setFalse))",
                            "(ready) to ViewNetworksMediator(hideListBoxPtr))",
                            "(ready) to ViewNetworksMediator(viewListBoxPtr))",
                            "(ready) to ViewNetworksMediator(initMediator))",
                            "(ready) to ViewNetworksMediator(setPlanMode))",
                            "(ready) to ViewNetworksMediator(setOwner))"};
  ASSERT_GE(fired.size(), ready.size());
  EXPECT_EQ(StringColl(fired.begin(), fired.begin() + 7), ready);
  EXPECT_EQ(fired[fired.size() - 2], "OKButton(buttonClickEvent) to okPressed(setTrue))");
  EXPECT_EQ(fired.back(), "OKButton(buttonClickEvent) to FrameWindow(close))");
}

TEST_F(ViewNetworks, InAPlanTheDefaultNetworkStaysShownAndOneMessageSaysWhy) {
  visible = {"Loop A", "<Default>", "Loop B"};
  run(true, [&](QDialog& d) {
    auto* viewList = control<QListWidget>(d, V::kViewListBox);
    select(viewList, {"Loop A", "<Default>", "Loop B"});
    driver.then([](QDialog& box) { box.done(QMessageBox::Ok); });
    click(d, V::kHideButton);
    EXPECT_EQ(items(viewList), (StringColl{"<Default>"}));
    EXPECT_TRUE(viewList->selectedItems().isEmpty());
    EXPECT_EQ(items(control<QListWidget>(d, V::kHideListBox)), (StringColl{"Loop A", "Loop B"}));
    click(d, V::kCancelButton);
  });
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[1].title, resourceText(18500));
  EXPECT_EQ(driver.opened()[1].text, resourceText(18501) + "<Default>" + resourceText(18502));
  // Cancel: not meant to apply, though the moves are kept.
  EXPECT_FALSE(window->okPressed.state());
  EXPECT_EQ(toHide(), (StringColl{"Loop A", "Loop B"}));
}

TEST_F(ViewNetworks, EmptyListsGiveEmptyBoxesAndButtonsThatDoNothing) {
  run(true, [&](QDialog& d) {
    click(d, V::kViewButton);
    click(d, V::kHideButton);
    EXPECT_EQ(control<QListWidget>(d, V::kHideListBox)->count(), 0);
    EXPECT_EQ(control<QListWidget>(d, V::kViewListBox)->count(), 0);
    click(d, V::kOKButton);
  });
  EXPECT_EQ(driver.opened().size(), 1u);
  EXPECT_TRUE(toHide().empty() && toView().empty());
}

}  // namespace
}  // namespace kovra
