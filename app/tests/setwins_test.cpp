// The management-set properties window (File > Management Set Properties and Program Defaults)
// and the storage-network properties window (through the network list), driven through the real
// main window as a user would: over a new plan, over the program's defaults, and over live sets
// discovered from the simulated agent.
#include "app/setwins.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "app/help.h"
#include "app/tests/livewindow.h"
#include "canvas/base/viewprefs.h"
#include "canvas/canvas.h"
#include "dialogs/facades/netfac.h"
#include "dialogs/netlist.h"
#include "dialogs/props/ldprop.h"
#include "dialogs/props/msprops.h"
#include "dialogs/props/netprops.h"
#include "events/services/evntsvcs.h"
#include "model/disk/physdisk.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using M = MSPropertiesWin;
using N = StorageNetworkProperties;

std::string str(std::uint32_t id) { return resourceText(id); }

// The view and annotation defaults are the program's: each test puts them back.
struct KeptViewDefaults {
  using P = ViewPreferences;
  std::string disk = P::iMSDefaultDiskType, adapter = P::iMSDefaultAdapterType,
              drawer = P::iMSDefaultDrawerType, cable = P::iMSDefaultCableType,
              box = P::iMSDefaultBoxColor;
  int populate = P::iMSDrawerPopulateWithDisks, portPlan = P::iShowPortInfoPlanMode,
      portLive = P::iShowPortInfoLiveMode;
  StringColl lists[6] = {P::iDiskViewPreferencesPlanMode,    P::iDiskViewPreferencesLiveMode,
                         P::iAdapterViewPreferencesPlanMode, P::iAdapterViewPreferencesLiveMode,
                         P::iDrawerViewPreferencesPlanMode,  P::iDrawerViewPreferencesLiveMode};
  ~KeptViewDefaults() {
    P::iMSDefaultDiskType = disk;
    P::iMSDefaultAdapterType = adapter;
    P::iMSDefaultDrawerType = drawer;
    P::iMSDefaultCableType = cable;
    P::iMSDefaultBoxColor = box;
    P::iMSDrawerPopulateWithDisks = populate;
    P::iShowPortInfoPlanMode = portPlan;
    P::iShowPortInfoLiveMode = portLive;
    P::iDiskViewPreferencesPlanMode = lists[0];
    P::iDiskViewPreferencesLiveMode = lists[1];
    P::iAdapterViewPreferencesPlanMode = lists[2];
    P::iAdapterViewPreferencesLiveMode = lists[3];
    P::iDrawerViewPreferencesPlanMode = lists[4];
    P::iDrawerViewPreferencesLiveMode = lists[5];
  }
};

template <class T>
T* control(QDialog& d, int id) {
  T* c = findControl<T>(&d, id);
  EXPECT_NE(c, nullptr) << id;
  return c;
}

// The window as the user's: active, so that focus moves within it.
void activate(QDialog& d) {
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
}

void click(QDialog& d, int id) { QTest::mouseClick(control<QPushButton>(d, id), Qt::LeftButton); }

// The user picks the item with the arrow keys, as the list's own choice signal reports it.
void choose(QComboBox* combo, const QString& text) {
  const int target = combo->findText(text);
  ASSERT_GE(target, 0) << text.toStdString();
  for (int guard = 0; combo->currentIndex() != target && guard < 100; ++guard)
    QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
  ASSERT_EQ(combo->currentIndex(), target);
}

void toggle(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty()) << text.toStdString();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(found.front()).center());
}

StringColl items(const QListWidget* list) {
  StringColl texts;
  for (int k = 0; k < list->count(); ++k) texts.push_back(list->item(k)->text().toStdString());
  return texts;
}

StringColl items(const QComboBox* combo) {
  StringColl texts;
  for (int k = 0; k < combo->count(); ++k) texts.push_back(combo->itemText(k).toStdString());
  return texts;
}

// The " firing connection" lines of the trace, in their order.
StringColl firings(const ITrace::Capture& trace) {
  StringColl lines;
  for (const std::string& line : trace.lines())
    if (line.rfind(" firing connection : ", 0) == 0) lines.push_back(line.substr(21));
  return lines;
}

// The ready connections of the management-set window, in the order they fire.
StringColl msReadyFirings() {
  const std::string m = "(ready) to MSPropertiesMediator(";
  StringColl lines;
  for (const char* a :
       {"nameFieldPtr", "descFieldPtr", "numberOfNetsPtr", "ruleFileVersionPtr", "lastDateSavedPtr",
        "diskTypesPtr", "diskDescPtr", "adapterTypesPtr", "adapterDescPtr", "cableTypesPtr",
        "cableDescPtr", "boxColorsPtr", "pollingTimesPtr", "iCanvasPtr", "iAppWindowPtr",
        "iNotebookPtr", "planMode", "kovraDefaultSettings"})
    lines.push_back(m + a + "))");
  for (const char* t :
       {"StaticText3", "StaticText4", "StaticText5", "StaticText7", "StaticText6", "StaticText8"})
    lines.push_back(std::string("(ready) to ") + t + "(halftone))");
  lines.push_back("(ready) to EntryField1(setFocus))");
  for (const char* a :
       {"drawerViewListBox",     "drawerViewText1",      "drawerViewText2",
        "drawerViewText3",       "drawerViewText4",      "drawerViewText5",
        "drawerViewText6",       "drawerViewText7",      "diskViewListBox",
        "diskViewText1",         "diskViewText2",        "diskViewText3",
        "diskViewText4",         "diskViewText5",        "diskViewText6",
        "diskViewText7",         "adapterViewListBox",   "adapterViewText1",
        "adapterViewText2",      "adapterViewText3",     "adapterViewText4",
        "adapterViewText5",      "adapterViewText6",     "adapterViewText7",
        "domainDeleteButtonPtr", "domainsComboPtr",      "domainUpdateButtonPtr",
        "domainAddButtonPtr",    "showConnectionLabels", "drawerTypesPtr",
        "drawerDescPtr",         "drawerPopCheckBoxPtr", "agentCompatiblilityVersionPtr",
        "initMediator"})
    lines.push_back(m + a + "))");
  return lines;
}

StringColl netReadyFirings() {
  const std::string m = "(ready) to NetworkPropertiesMediator1(";
  StringColl lines = {"(ready) to NameEntryField(setFocus))"};
  for (const char* a :
       {"nameEntryFieldPtr", "descriptionMultiLineEditPtr", "statusStaticTextPtr",
        "showRadioButtonPtr", "hideRadioButtonPtr", "hostListBoxPtr", "hostPropertiesButtonPtr",
        "adapterListBoxPtr", "adapterHighlightButtonPtr", "logicalDiskListBoxPtr",
        "logicalDiskPropertiesButtonPtr", "facadePtr", "planMode", "notebookPtr",
        "NetworkPropertiesWindowPtr", "stateStaticTextPtr", "initMediator"})
    lines.push_back(m + a + "))");
  return lines;
}

// The lines of `all` that `expected` holds, in their order in `all`.
StringColl among(const StringColl& all, const StringColl& expected) {
  StringColl kept;
  for (const std::string& line : all)
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) kept.push_back(line);
  return kept;
}

// The domain page's controls.
struct Domains {
  QComboBox* combo;
  QPushButton *add, *update, *remove;
  explicit Domains(QDialog& d)
      : combo(control<QComboBox>(d, M::kComboBox6)),
        add(control<QPushButton>(d, M::kPushButton5)),
        update(control<QPushButton>(d, M::kPushButton6)),
        remove(control<QPushButton>(d, M::kPushButton4)) {}
  // As a user does: into the field, then the keys.
  void type(const QString& text) {
    combo->setFocus();
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), text);
  }
};

// Tab in a description leaves it for the next field: the text keeps what was typed and no tab.
void expectTabLeaves(QDialog& d, QPlainTextEdit* description) {
  activate(d);
  description->setFocus();
  QTest::keyClick(description, Qt::Key_X);
  QTest::keyClick(description, Qt::Key_Tab);
  EXPECT_EQ(description->toPlainText(), "x");
  EXPECT_FALSE(description->hasFocus());
}

class SetWindows : public test::ScriptedWindow {
 protected:
  // A new plan of the main window holding one loop (an adapter cabled to a disk): its network.
  Network& planWithOneLoop() {
    start({"-P"});
    window->command(105);
    NetworkImages& set = window->managementSet();
    auto* adapter = new IntController(set);
    auto* disk = new PhysicalDisk(set);
    adapter->makeConnection(1, disk, 1);
    set.resolveStorageNetworks();
    EXPECT_EQ(set.networks().size(), 1u);
    return *set.networks().front();
  }

  KeptViewDefaults kept;
};

TEST_F(SetWindows, ThePlanSetsPropertiesShowAndChangeItsDefaultsLabelsAndDomains) {
  start({"-P"});
  window->command(105);
  NetworkImages& set = window->managementSet();
  set.setName("Plan A");
  set.setDomains({"old.example"});
  ViewPreferences::iDiskViewPreferencesPlanMode = {str(15584), str(15581)};
  const StringColl diskTypes = NetworkImages::supportedDiskTypes();
  ASSERT_GE(diskTypes.size(), 2u);
  std::string chosenDisk, chosenColor;
  driver.then([&](QDialog& d) {
    activate(d);
    EXPECT_EQ(d.windowTitle().toStdString(), str(7600) + str(16607));
    auto* notebook = control<QTabWidget>(d, M::kNotebook);
    EXPECT_EQ(notebook->count(), 7);
    EXPECT_EQ(control<QLineEdit>(d, M::kEntryField1)->text(), "Plan A");
    EXPECT_EQ(control<QLabel>(d, M::kStaticText7)->text(), "0");  // only the empty default
    EXPECT_EQ(control<QLabel>(d, M::kStaticText8)->text().toStdString(), set.lastSaveTime());
    EXPECT_EQ(control<QLabel>(d, M::kStaticText10)->text(), "5.3");
    EXPECT_FALSE(control<QComboBox>(d, M::kComboBox5)->isEnabled());  // no polling in a plan
    // The preferences are selected and previewed in their own order.
    auto* disks = control<QListWidget>(d, M::kListBox3);
    EXPECT_EQ(items(disks), (StringColl{str(15581), str(15584), str(15585)}));
    EXPECT_EQ(control<QLabel>(d, M::kDiskPreview1)->text().toStdString(), str(15584));
    EXPECT_EQ(control<QLabel>(d, M::kDiskPreview1 + 1)->text().toStdString(), str(15581));
    EXPECT_EQ(control<QLabel>(d, M::kDiskPreview1 + 2)->text(), "");
    // A label chosen joins the end of the lines; one given up leaves them.
    toggle(disks, QString::fromStdString(str(15581)));
    toggle(disks, QString::fromStdString(str(15585)));
    EXPECT_EQ(control<QLabel>(d, M::kDiskPreview1)->text().toStdString(), str(15584));
    EXPECT_EQ(control<QLabel>(d, M::kDiskPreview1 + 1)->text().toStdString(), str(15585));
    // A type chosen shows its description.
    auto* diskType = control<QComboBox>(d, M::kComboBox1);
    auto* description = control<QPlainTextEdit>(d, M::kMultiLineEdit3);
    const QString other = QString::fromStdString(
        diskType->currentText().toStdString() == diskTypes[0] ? diskTypes[1] : diskTypes[0]);
    choose(diskType, other);
    chosenDisk = other.toStdString();
    EXPECT_EQ(description->toPlainText().toStdString(), NetworkImages::diskDescription(chosenDisk));
    auto* colors = control<QComboBox>(d, M::kComboBox4);
    choose(colors, colors->itemText(colors->count() - 1));
    chosenColor = colors->currentText().toStdString();
    control<QCheckBox>(d, M::kCheckBox2)->setChecked(true);
    // The name.
    auto* name = control<QLineEdit>(d, M::kEntryField1);
    name->clear();
    QTest::keyClicks(name, "Plan B");
    // Domains: a good name is added, a held one (in any case) and a bad one are refused.
    Domains dom(d);
    EXPECT_FALSE(dom.add->isEnabled() || dom.update->isEnabled() || dom.remove->isEnabled());
    dom.combo->lineEdit()->setFocus();
    EXPECT_TRUE(dom.add->isDefault());  // Enter in the domain field adds
    dom.type("lab.example");
    EXPECT_TRUE(dom.add->isEnabled());
    QTest::mouseClick(dom.add, Qt::LeftButton);
    EXPECT_EQ(dom.combo->currentText(), "");
    dom.type("LAB.example");
    EXPECT_FALSE(dom.add->isEnabled());
    QTest::keyClick(dom.combo->lineEdit(), Qt::Key_Return);
    dom.type("no_good.example");
    EXPECT_FALSE(dom.add->isEnabled());
    dom.type("w.x.y.z");
    QTest::keyClick(dom.combo->lineEdit(), Qt::Key_Return);  // Enter adds as Add does
    EXPECT_EQ(items(dom.combo), (StringColl{"old.example", "lab.example", "w.x.y.z"}));
    // The first domain chosen is free (no host is in it): it is deleted.
    dom.combo->setFocus();
    choose(dom.combo, "old.example");
    EXPECT_TRUE(dom.remove->isEnabled());
    EXPECT_TRUE(dom.update->isEnabled());
    QTest::mouseClick(dom.remove, Qt::LeftButton);
    EXPECT_EQ(items(dom.combo), (StringColl{"lab.example", "w.x.y.z"}));
    control<QLineEdit>(d, M::kEntryField1)->setFocus();
    EXPECT_TRUE(control<QPushButton>(d, M::kPushButton3)->isDefault());
    click(d, M::kPushButton3);
  });
  ITrace::Capture trace;
  window->command(160);
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].className, "kovra::MSPropertiesWin");
  EXPECT_EQ(driver.opened()[0].value, 0);
  EXPECT_EQ(set.name(), "Plan B");
  EXPECT_EQ(set.domains(), (StringColl{"lab.example", "w.x.y.z"}));
  EXPECT_EQ(ViewPreferences::iMSDefaultDiskType, chosenDisk);
  EXPECT_EQ(ViewPreferences::iMSDefaultBoxColor, chosenColor);
  EXPECT_EQ(ViewPreferences::iShowPortInfoPlanMode, 1);
  EXPECT_EQ(ViewPreferences::iDiskViewPreferencesPlanMode, (StringColl{str(15584), str(15585)}));
  // The connections fired in the window's order: every ready one first, then the user's.
  const StringColl fired = firings(trace);
  EXPECT_EQ(among(fired, msReadyFirings()), msReadyFirings());
  const StringColl ok = {"PushButton3(buttonClickEvent) to MSPropertiesMediator(OKPressed))",
                         "PushButton3(buttonClickEvent) to FrameWindow1(close))"};
  EXPECT_EQ(among(fired, ok), ok);
  // Focus in the domain field makes Add the default button, in the rows' order, each time.
  const StringColl focus = {"ComboBox6(gotFocusEvent) to PushButton3(disableDefault))",
                            "ComboBox6(gotFocusEvent) to PushButton5(customLogic))"};
  const StringColl focused = among(fired, focus);
  ASSERT_GE(focused.size(), 2u);
  for (std::size_t k = 0; k < focused.size(); ++k) EXPECT_EQ(focused[k], focus[k % 2]);
}

TEST_F(SetWindows, TheSetsDescriptionIsATabStop) {
  start({"-P"});
  window->command(105);
  driver.then([&](QDialog& d) {
    expectTabLeaves(d, control<QPlainTextEdit>(d, M::kMultiLineEdit1));
    d.reject();
  });
  window->command(160);
  ASSERT_EQ(driver.opened().size(), 1u);
}

TEST_F(SetWindows, CancelLeavesTheSetTheViewDefaultsAndTheProfileAsTheyWere) {
  start({"-P"});
  window->command(105);
  NetworkImages& set = window->managementSet();
  set.setName("Plan A");
  const StringColl domains = set.domains();
  const std::string disk = ViewPreferences::iMSDefaultDiskType;
  const StringColl labels = ViewPreferences::iDiskViewPreferencesPlanMode;
  const std::string profile = test::readWhole(window->profile());
  for (bool defaults : {false, true}) {
    driver.then([&](QDialog& d) {
      if (!defaults) {
        auto* name = control<QLineEdit>(d, M::kEntryField1);
        name->clear();
        QTest::keyClicks(name, "Changed");
      }
      auto* diskType = control<QComboBox>(d, M::kComboBox1);
      QTest::keyClick(diskType, Qt::Key_Down);
      toggle(control<QListWidget>(d, M::kListBox3), QString::fromStdString(str(15585)));
      Domains dom(d);
      dom.type("new.example");
      QTest::mouseClick(dom.add, Qt::LeftButton);
      // Help shows the window's page and leaves the window open.
      ASSERT_NE(window->helpWindow(), nullptr);
      click(d, M::kPushButton1);
      EXPECT_EQ(window->helpWindow()->shownPanel(), M::kWindowId);
      EXPECT_TRUE(d.isVisible());
      click(d, M::kPushButton2);
    });
    window->command(defaults ? 162 : 160);
  }
  EXPECT_EQ(set.name(), "Plan A");
  EXPECT_EQ(set.domains(), domains);
  EXPECT_EQ(ViewPreferences::iMSDefaultDiskType, disk);
  EXPECT_EQ(ViewPreferences::iDiskViewPreferencesPlanMode, labels);
  EXPECT_EQ(test::readWhole(window->profile()), profile);
}

TEST_F(SetWindows, TheProgramDefaultsOfLiveModeReachTheProfileWithoutTheSetsPage) {
  start({"-L"});
  driver.then([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), str(7600) + str(16606));
    auto* notebook = control<QTabWidget>(d, M::kNotebook);
    EXPECT_EQ(notebook->count(), 6);
    EXPECT_EQ(notebook->tabText(0).toStdString(), str(7614));
    EXPECT_TRUE(control<QLabel>(d, M::kStaticText7)->isHidden() ||
                !control<QLabel>(d, M::kStaticText7)->isEnabled());
    // Every polling choice is offered for the defaults, whatever the forwarding switch.
    auto* polling = control<QComboBox>(d, M::kComboBox5);
    EXPECT_EQ(items(polling), NetworkImages::pollingTimeChoices());
    choose(polling, QString::fromStdString(str(12531)));
    EXPECT_TRUE(control<QCheckBox>(d, M::kCheckBox1)->isEnabled());
    auto* adapters = control<QListWidget>(d, M::kListBox2);
    for (int k = 0; k < adapters->count(); ++k)
      if (adapters->item(k)->isSelected()) toggle(adapters, adapters->item(k)->text());
    toggle(adapters, QString::fromStdString(str(15576)));
    Domains dom(d);
    dom.type("corp.example");
    QTest::mouseClick(dom.add, Qt::LeftButton);
    click(d, M::kPushButton3);
  });
  const StringColl planAdapters = window->settings().iAdapterLabelTypes;
  window->command(162);
  const DefaultSettings& s = window->settings();
  EXPECT_EQ(s.iDefaultPollingTime, str(12531));
  EXPECT_EQ(s.iAdapterLabelTypesLiveMode, StringColl{str(15576)});
  EXPECT_EQ(s.iAdapterLabelTypes, planAdapters);  // the plan-mode list is not this mode's
  ASSERT_FALSE(s.iDefaultDomains.empty());
  EXPECT_EQ(s.iDefaultDomains.back(), "corp.example");
  // Written through: the profile read afresh holds the same.
  DefaultSettings reread(window->profile());
  EXPECT_EQ(reread.iDefaultPollingTime, str(12531));
  EXPECT_EQ(reread.iAdapterLabelTypesLiveMode, StringColl{str(15576)});
  EXPECT_EQ(reread.iDefaultDomains, s.iDefaultDomains);
}

// The network list's step: the network's row chosen and its properties asked for, then closed.
void openProperties(QDialog& d, const std::string& network);

TEST_F(SetWindows, APlannedNetworkListsItsAdaptersByIdAndIsRenamed) {
  start({"-P"});
  window->command(105);
  NetworkImages& set = window->managementSet();
  Host* alpha = set.addHost("alpha.example");
  Host* beta = set.addHost("beta.example");
  auto* a1 = new IntController(set);
  auto* a2 = new IntController(set);
  a1->setType("Skerry RA4 RAID Adapter");
  a2->setType("Skerry RA4 RAID Adapter");
  a1->setHostAttribute("ssa0", *alpha);
  a2->setHostAttribute("ssa0", *beta);
  auto* disk = new PhysicalDisk(set);
  disk->setType("Fjell 9.1 GB Disk");
  a1->makeConnection(1, disk, 1);
  disk->makeConnection(2, a2, 1);
  a2->makeConnection(2, a1, 2);
  set.resolveStorageNetworks();
  std::vector<Network*> networks = set.networks();
  ASSERT_EQ(networks.size(), 1u);
  Network& loop = *networks[0];
  const std::string name = loop.name();
  driver.then([&](QDialog& d) { openProperties(d, name); });
  driver.then([&](QDialog& d) {
    // A plan has no logical disks: their page goes.
    EXPECT_EQ(control<QTabWidget>(d, N::kNotebook)->count(), 2);
    StringColl ids = items(control<QListWidget>(d, N::kAdapterListBox));
    std::sort(ids.begin(), ids.end());
    StringColl expected = {a1->uniqueId(), a2->uniqueId()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    StringColl hosts = items(control<QListWidget>(d, N::kHostsListBox));
    std::sort(hosts.begin(), hosts.end());
    EXPECT_EQ(hosts, (StringColl{"alpha.example", "beta.example"}));
    toggle(control<QListWidget>(d, N::kHostsListBox), "beta.example");
    auto* adapters = control<QListWidget>(d, N::kAdapterListBox);
    EXPECT_EQ(adapters->selectedItems().size(), 1);
    EXPECT_EQ(adapters->selectedItems().front()->text().toStdString(), a2->uniqueId());
    expectTabLeaves(d, control<QPlainTextEdit>(d, N::kDescriptionMultiLineEdit));
    auto* field = control<QLineEdit>(d, N::kNameEntryField);
    field->clear();
    QTest::keyClicks(field, "Plant Loop");
    click(d, N::kOKButton);
  });
  showNetworkList(*window);
  EXPECT_EQ(loop.name(), "Plant Loop");
  EXPECT_EQ(loop.description(), "x");
  EXPECT_EQ(set.network("Plant Loop"), &loop);
}

// A blank name is refused as a taken one is, and the window opened again holds what was typed;
// the description stops at 2,000 characters however it is entered.
TEST_F(SetWindows, ABlankNetworkNameIsRefusedAndTheDescriptionStopsAtItsLimit) {
  Network* loop = &planWithOneLoop();
  NetworkImages& set = window->managementSet();
  const std::string name = loop->name();
  const QString typed(2100, QChar('d'));
  driver.then([&](QDialog& d) { openProperties(d, name); });
  driver.then([&](QDialog& d) {
    auto* field = control<QLineEdit>(d, N::kNameEntryField);
    field->clear();
    QTest::keyClicks(field, "   ");
    auto* description = control<QPlainTextEdit>(d, N::kDescriptionMultiLineEdit);
    description->setFocus();
    description->insertPlainText(typed);  // as a paste puts it in
    EXPECT_EQ(description->toPlainText(), typed.left(2000));
    QTest::keyClicks(description, "x");
    EXPECT_EQ(description->toPlainText(), typed.left(2000));
    click(d, N::kOKButton);
  });
  driver.then(test::answer(QMessageBox::Ok));  // the refusal
  driver.then([&](QDialog& d) {
    EXPECT_EQ(control<QLineEdit>(d, N::kNameEntryField)->text(), "   ");
    click(d, N::kCancelButton);
  });
  const std::size_t before = driver.opened().size();
  showNetworkList(*window);
  ASSERT_EQ(driver.opened().size(), before + 4);
  EXPECT_EQ(driver.opened()[before + 2].text, str(18210));
  EXPECT_EQ(loop->name(), name);
  EXPECT_EQ(set.network(name), loop);
  EXPECT_EQ(loop->description(), typed.left(2000).toStdString());
}

// The default network of a plan is left out of the lists while it is empty, but its name stays
// taken: typed in any letter case it is refused as another network's name is, and the set,
// saved, keeps both networks.
TEST_F(SetWindows, TheEmptyDefaultNetworksNameIsRefusedAndTheSavedSetKeepsEveryNetwork) {
  Network* loop = &planWithOneLoop();
  NetworkImages& set = window->managementSet();
  const std::string name = loop->name();
  const std::vector<Network*> held = set.allNetworks();
  ASSERT_EQ(held, (std::vector<Network*>{loop, set.defaultNetwork()}));
  for (const std::string taken : {"<Default>", "<default>"}) {
    driver.then([&](QDialog& d) { openProperties(d, name); });
    driver.then([&](QDialog& d) {
      auto* field = control<QLineEdit>(d, N::kNameEntryField);
      field->clear();
      QTest::keyClicks(field, QString::fromStdString(taken));
      click(d, N::kOKButton);
    });
    driver.then(test::answer(QMessageBox::Ok));  // the refusal
    driver.then([&](QDialog& d) { click(d, N::kCancelButton); });
    const std::size_t before = driver.opened().size();
    showNetworkList(*window);
    ASSERT_EQ(driver.opened().size(), before + 4) << taken;
    EXPECT_EQ(driver.opened()[before + 2].text, str(18203) + taken + str(18204));
    EXPECT_EQ(loop->name(), name);
    EXPECT_EQ(set.allNetworks(), held) << taken;
  }

  const std::string saved = folder.generic_string() + "/kept.KPS";
  picks = {saved};
  window->command(135);
  picks = {saved};
  driver.then(test::answer(QMessageBox::Ok));  // the open set goes
  window->command(125);
  ASSERT_EQ(window->currentFileName(), saved);
  StringColl names;
  for (Network* n : window->managementSet().allNetworks()) names.push_back(n->name());
  EXPECT_EQ(names, (StringColl{name, "<Default>"}));
}

class LiveSetWindows : public test::LiveWindow {
 protected:
  KeptViewDefaults kept;
};

TEST_F(LiveSetWindows, ThePollingTimeChosenForALiveSetRetimesItsPolling) {
  serveFile("shared-loop.scn");
  start({"-L"});
  newLiveSet({"127.0.0.2", "127.0.0.3"});
  discover();
  NetworkImages& set = window->managementSet();
  auto owned = std::make_unique<EventServices>();
  EventServices& services = *owned;
  set.setEventServices(std::move(owned));
  ViewPreferences::iMSDrawerPopulateWithDisks = 1;
  // A set that polls no more while events are forwarded shows no choice; OK keeps its own.
  set.setPollingTime(str(12535));
  struct Case {
    bool forward;
    std::uint32_t choice;  // 0: none made
    int interval;
    bool polling;
  } cases[] = {{true, 0, 0, false},
               {true, 12531, 60000, true},
               {false, 12535, EventServices::kPollingOff, false},
               {false, 12534, 600000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    window->settings().iDefaultForwardEvents = c.forward ? 1 : 0;
    driver.then([&](QDialog& d) {
      auto* polling = control<QComboBox>(d, M::kComboBox5);
      EXPECT_TRUE(polling->isEnabled());
      const StringColl offered = items(polling);
      // While events are forwarded the agents must be polled: no choice switches it off.
      EXPECT_EQ(std::count(offered.begin(), offered.end(), str(12535)), c.forward ? 0 : 1);
      EXPECT_FALSE(control<QCheckBox>(d, M::kCheckBox1)->isEnabled());
      EXPECT_EQ(control<QLabel>(d, M::kStaticText7)->text(), "1");
      if (c.choice == 0)
        EXPECT_EQ(polling->currentIndex(), -1);
      else
        choose(polling, QString::fromStdString(str(c.choice)));
      click(d, M::kPushButton3);
    });
    const int before = services.interval();
    const bool polled = services.isPolling();
    window->command(160);
    EXPECT_EQ(set.pollingTime(), str(c.choice == 0 ? 12535 : c.choice));
    // The drawer switch of plans is shown, not changed, in a live set.
    EXPECT_EQ(ViewPreferences::iMSDrawerPopulateWithDisks, 1);
    // No choice made leaves the polling as it was; a choice retimes or stops it.
    EXPECT_EQ(services.interval(), c.choice == 0 ? before : c.interval);
    EXPECT_EQ(services.isPolling(), c.choice == 0 ? polled : c.polling);
  }
  services.setPollingInterval(EventServices::kPollingOff);
  window->settings().iDefaultForwardEvents = 0;
}

// The network list's step: the network's row chosen and its properties asked for, then closed.
void openProperties(QDialog& d, const std::string& network) {
  auto* list = control<QListWidget>(d, netListWindow::kNetworks);
  toggle(list, QString::fromStdString(network));
  click(d, netListWindow::kPropertiesButton);
  click(d, netListWindow::kCloseButton);
}

TEST_F(LiveSetWindows, ANetworkIsRenamedDescribedAndHiddenAndARefusedNameAsksAgain) {
  serveFile("two-loops-drawer.scn");
  start({"-L"});
  newLiveSet({"127.0.0.2"});
  discover();
  NetworkImages& set = window->managementSet();
  // The two loops, each a network of its own adapter.
  std::vector<Network*> networks;
  for (Network* n : set.networks())
    if (!n->controllers().empty()) networks.push_back(n);
  ASSERT_EQ(networks.size(), 2u);
  Network& first = *networks[0];
  const std::string firstName = first.name();
  std::string taken = networks[1]->name();
  std::transform(taken.begin(), taken.end(), taken.begin(), ::tolower);
  ASSERT_NE(taken, networks[1]->name());  // the same name in other letters

  driver.then([&](QDialog& d) { openProperties(d, firstName); });
  driver.then([&](QDialog& d) {  // the first window: the lists as the facade gives them
    NetworkPropertiesFacade& f = *static_cast<N&>(d).networkPropertiesFacade1This();
    EXPECT_EQ(control<QTabWidget>(d, N::kNotebook)->count(), 3);
    EXPECT_EQ(items(control<QListWidget>(d, N::kHostsListBox)), f.hostNames());
    EXPECT_EQ(items(control<QListWidget>(d, N::kAdapterListBox)), f.adapterNames());
    EXPECT_EQ(items(control<QListWidget>(d, N::kLogicalDiskListBox)), f.logicalDiskNames());
    EXPECT_EQ(f.hostNames(), StringColl{"127.0.0.2"});
    EXPECT_EQ(f.adapterNames().size(), 1u);
    EXPECT_FALSE(control<QPushButton>(d, N::kHostPropertiesButton)->isEnabled());
    EXPECT_FALSE(control<QPushButton>(d, N::kLogicalDiskPropertiesButton)->isEnabled());
    EXPECT_TRUE(control<QRadioButton>(d, N::kShowRadioButton)->isChecked());
    // Choosing the host selects its adapter.
    toggle(control<QListWidget>(d, N::kHostsListBox), "127.0.0.2");
    EXPECT_TRUE(control<QListWidget>(d, N::kAdapterListBox)->item(0)->isSelected());
    EXPECT_TRUE(control<QPushButton>(d, N::kHostPropertiesButton)->isEnabled());
    auto* name = control<QLineEdit>(d, N::kNameEntryField);
    name->clear();
    QTest::keyClicks(name, QString::fromStdString(taken));
    auto* description = control<QPlainTextEdit>(d, N::kDescriptionMultiLineEdit);
    description->setPlainText("the west loop");
    click(d, N::kOKButton);
  });
  driver.then(test::answer(QMessageBox::Ok));  // the refusal
  driver.then([&](QDialog& d) {                // opened again on what was typed: Cancel ends it
    EXPECT_EQ(control<QLineEdit>(d, N::kNameEntryField)->text().toStdString(), taken);
    EXPECT_EQ(control<QPlainTextEdit>(d, N::kDescriptionMultiLineEdit)->toPlainText(),
              "the west loop");
    click(d, N::kCancelButton);
  });
  ITrace::Capture trace;
  const std::size_t before = driver.opened().size();
  showNetworkList(*window);
  const auto& opened = driver.opened();
  ASSERT_EQ(opened.size(), before + 4);
  EXPECT_EQ(opened[before].className, "kovra::netListWindow");
  EXPECT_EQ(opened[before + 1].className, "kovra::StorageNetworkProperties");
  EXPECT_EQ(opened[before + 1].value, 1);
  EXPECT_EQ(opened[before + 2].text, str(18203) + taken + str(18204));
  EXPECT_EQ(opened[before + 3].className, "kovra::StorageNetworkProperties");
  EXPECT_EQ(first.name(), firstName);
  EXPECT_EQ(first.description(), "the west loop");
  const StringColl fired = firings(trace);
  const StringColl okOrder = {
      "OKButton(buttonClickEvent) to NetworkPropertiesMediator1(updateName))",
      "OKButton(buttonClickEvent) to NetworkPropertiesMediator1(updateDescription))",
      "OKButton(buttonClickEvent) to NetworkPropertiesMediator1(viewNetwork))",
      "OKButton(buttonClickEvent) to FrameWindow(close))"};
  EXPECT_EQ(among(fired, okOrder), okOrder);
  const StringColl cancelOrder = {
      "CancelButton(buttonClickEvent) to FrameWindow(close))",
      "CancelButton(buttonClickEvent) to NetworkPropertiesMediator1(undoHighlights))"};
  EXPECT_EQ(among(fired, cancelOrder), cancelOrder);
  // Each window's ready connections in the table's order.
  const StringColl ready = netReadyFirings();
  const StringColl readyFired = among(fired, ready);
  ASSERT_EQ(readyFired.size(), 2 * ready.size());
  EXPECT_EQ(StringColl(readyFired.begin(), readyFired.begin() + ready.size()), ready);
  EXPECT_EQ(StringColl(readyFired.begin() + ready.size(), readyFired.end()), ready);

  // A free name is taken, and Hide takes the network off the drawing.
  driver.then([&](QDialog& d) { openProperties(d, firstName); });
  driver.then([&](QDialog& d) {
    auto* name = control<QLineEdit>(d, N::kNameEntryField);
    name->clear();
    QTest::keyClicks(name, "West");
    control<QRadioButton>(d, N::kHideRadioButton)->setChecked(true);
    click(d, N::kOKButton);
  });
  showNetworkList(*window);
  EXPECT_EQ(first.name(), "West");
  EXPECT_EQ(set.network("West"), &first);
  const StringColl visible = window->canvas().visibleNetworkNames();
  EXPECT_EQ(std::count(visible.begin(), visible.end(), "West"), 0);
  EXPECT_EQ(driver.opened().size(), before + 6);
}

// The network window's logical disks are listed as "<host>:<name> (<state>)"; opening one opens
// that disk's window as its host names it, not a search for the whole entry.
TEST_F(LiveSetWindows, ALogicalDiskOpensFromTheNetworkWindowAsItsHostNamesIt) {
  serveFile("shared-loop.scn");
  start({"-L"});
  newLiveSet({"127.0.0.2", "127.0.0.3"});
  discover();
  std::string loop;
  for (Network* n : window->managementSet().networks())
    if (!n->controllers().empty()) loop = n->name();
  ASSERT_FALSE(loop.empty());

  std::string entry;
  driver.then([&](QDialog& d) { openProperties(d, loop); });
  driver.then([&](QDialog& d) {
    auto* notebook = control<QTabWidget>(d, N::kNotebook);
    notebook->setCurrentIndex(notebook->count() - 1);
    auto* list = control<QListWidget>(d, N::kLogicalDiskListBox);
    // Each host that sees the disk lists it under its own name.
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->text().startsWith("127.0.0.2:"))
        entry = list->item(row)->text().toStdString();
    if (entry.empty()) {
      ADD_FAILURE() << "no entry of 127.0.0.2";
      click(d, N::kCancelButton);
      return;
    }
    toggle(list, QString::fromStdString(entry));
    click(d, N::kLogicalDiskPropertiesButton);
    click(d, N::kCancelButton);
  });
  QString name, host;
  driver.then([&](QDialog& d) {  // the disk's window, or the box of a disk not found
    if (auto* label = findControl<QLabel>(&d, LogicalDiskPropWin::kName)) name = label->text();
    if (auto* label = findControl<QLabel>(&d, LogicalDiskPropWin::kHost)) host = label->text();
    d.close();
  });
  const std::size_t before = driver.opened().size();
  showNetworkList(*window);
  ASSERT_EQ(driver.opened().size(), before + 3);
  EXPECT_EQ(driver.opened()[before + 2].className, "kovra::LogicalDiskPropWin");
  EXPECT_EQ(entry.rfind("127.0.0.2:hdisk1", 0), 0u) << entry;
  EXPECT_EQ(name, "hdisk1");
  EXPECT_EQ(host, "127.0.0.2");
}

// The host report of a discovered set names what the agents report by number: the RAID-5 disk's
// state and level, and the use of its member disks; a host's disks come in the order of their
// names, as a reader looks them up.
TEST_F(LiveSetWindows, TheHostReportNamesStatesLevelsAndUsesAndListsDisksByName) {
  serveFile("shared-loop.scn");
  start({"-L"});
  newLiveSet({"127.0.0.2", "127.0.0.3"});
  discover();
  const std::string file = (folder / "live-hosts.rpt").string();
  picks = {file};
  window->command(142);
  // The report's lines, each split into its fields.
  std::vector<std::vector<std::string>> rows;
  {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> fields;
      for (std::size_t from = 0;;) {
        const std::size_t bar = line.find('|', from);
        fields.push_back(line.substr(from, bar == std::string::npos ? bar : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
      }
      rows.push_back(std::move(fields));
    }
  }
  // The data rows of the section of that title.
  const auto section = [&](const std::string& title) {
    std::vector<std::vector<std::string>> found;
    bool in = false;
    for (const auto& row : rows) {
      const std::string& first = row.front();
      if (first == "[Begin Section: " + title + "]") {
        in = true;
      } else if (first == "[End Section: " + title + "]") {
        break;
      } else if (in && first.rfind("[COL0:", 0) != 0) {
        found.push_back(row);
      }
    }
    return found;
  };
  const auto isNumber = [](const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), ::isdigit);
  };
  const auto logical = section("Logical Disks for Host: 127.0.0.2");
  ASSERT_EQ(logical.size(), 1u);
  ASSERT_GE(logical[0].size(), 4u);
  EXPECT_FALSE(logical[0][2].empty());
  EXPECT_FALSE(isNumber(logical[0][2])) << logical[0][2];
  EXPECT_EQ(logical[0][3], str(12195));
  const auto physical = section("PhysicalDisks for Host 127.0.0.2");
  ASSERT_EQ(physical.size(), 8u);
  // A name as its letters and the number they end in: "hdisk10" after "hdisk9".
  using Name = std::pair<std::string, int>;
  std::vector<Name> names;
  std::size_t members = 0;
  for (const auto& row : physical) {
    ASSERT_GE(row.size(), 12u);
    EXPECT_FALSE(row[6].empty()) << row[11] << " has no use";
    EXPECT_FALSE(isNumber(row[6])) << row[6];
    if (row[6] == str(12211)) ++members;
    const std::size_t digits = row[11].find_first_of("0123456789");
    ASSERT_NE(digits, std::string::npos) << row[11];
    names.emplace_back(row[11].substr(0, digits), std::stoi(row[11].substr(digits)));
  }
  EXPECT_EQ(members, 4u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << testing::PrintToString(names);
  // The database state as the disk's and the adapter's windows give it, by its name.
  for (const auto& row : physical) {
    ASSERT_GE(row.size(), 13u);
    EXPECT_EQ(row[12], str(12047)) << row[11];
  }
  // The adapter's code level and cache size, as its agent reports them.
  const auto adapters = section("Controllers for Host 127.0.0.2");
  ASSERT_EQ(adapters.size(), 1u);
  ASSERT_EQ(adapters[0].size(), 11u);
  EXPECT_EQ(adapters[0][3], "538");
  EXPECT_EQ(adapters[0][4], "4");
  EXPECT_EQ(adapters[0][10], str(12047));
}

}  // namespace
}  // namespace kovra
