// The set-file commands of the real main window: Save As and Save, Open (with its question and
// the names it refuses), Merge, the reports; a write that fails leaves the old file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/appwin.h"
#include "app/tests/apptest.h"
#include "app/tests/scripted.h"
#include "app/workgauge.h"
#include "canvas/base/drawarea.h"
#include "canvas/canvas.h"
#include "canvas/vnetwork.h"
#include "dialogs/testing/modaldriver.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/testing/smallfiles.h"
#include "platform/testing/testtools.h"
#include "rules/ruleset.h"

namespace kovra {
namespace {

namespace fs = std::filesystem;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }
std::string str(std::uint32_t id) { return resourceText(id); }

using test::answer;

class SetFiles : public test::ScriptedWindow {
 protected:
  std::string lastBox() const {
    return driver.opened().empty() ? std::string() : driver.opened().back().text;
  }

  std::string base = folder.generic_string() + "/";
};

TEST_F(SetFiles, APlanIsSavedUnderAChosenNameAndOpenedAgain) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(135);  // Save with no set: told, nothing written
  EXPECT_EQ(lastBox(), str(16633));
  w.command(105);
  // Save of a set without a file goes on as Save As; the typed name gets the extension.
  picks = {base + "net"};
  w.command(8197);
  EXPECT_EQ(proposed.back(), "*.KPS");
  EXPECT_EQ(titles.back(), str(16634));
  ASSERT_TRUE(fs::exists(base + "net.KPS"));
  EXPECT_EQ(w.currentFileName(), base + "net.KPS");
  EXPECT_EQ(w.windowTitle(),
            text(16618) + QString::fromStdString(base + "net.KPS") + " - " + text(16608));
  const std::string saved = test::readWhole(base + "net.KPS");
  // Save writes the same file again without a dialog.
  const std::size_t dialogs = proposed.size();
  w.command(135);
  EXPECT_EQ(proposed.size(), dialogs);
  EXPECT_TRUE(fs::exists(base + "net.KPS"));
  // Open asks before the open set goes: Cancel keeps it and shows no dialog.
  driver.then(answer(QMessageBox::Cancel));
  w.command(125);
  EXPECT_EQ(lastBox(), str(16614));
  EXPECT_EQ(proposed.size(), dialogs);
  // OK: refused names bring the dialog back, then the file is read.
  picks = {base + "net.txt", base + "gone.KPS", base + "net"};
  driver.then(answer(QMessageBox::Ok));
  driver.then(answer(QMessageBox::Ok));
  driver.then(answer(QMessageBox::Ok));
  w.command(8196);
  const auto& opened = driver.opened();
  ASSERT_GE(opened.size(), 3u);
  EXPECT_EQ(opened[opened.size() - 2].text, str(16625) + "KPS" + str(16626) + "KLS" + ".");
  EXPECT_EQ(opened.back().text, formatText(16617, {base + "gone.KPS"}));
  EXPECT_TRUE(w.managementSet().isOpened());
  EXPECT_EQ(w.canvasMode(), 1);
  EXPECT_EQ(w.currentFileName(), base + "net.KPS");
  EXPECT_EQ(w.windowTitle(),
            text(16618) + QString::fromStdString(base + "net.KPS") + " - " + text(16608));
  EXPECT_FALSE(saved.empty());
}

TEST_F(SetFiles, SaveAsAsksBeforeReplacingAndRefusesBadNames) {
  start({"-L"});
  AppWindow& w = *window;
  w.command(105);  // live mode: New shows the hosts window first
  const std::size_t before = driver.opened().size();
  std::ofstream(base + "old.KLS") << "an older set";
  w.setCurrentFileName(base + "first.KLS");
  picks = {base + "net.kps", base + "my.net.KLS", base + "missing/net.KLS", base + "old.KLS"};
  for (int i = 0; i < 3; ++i) driver.then(answer(QMessageBox::Ok));
  driver.then(answer(QMessageBox::Cancel));  // keep old.kls
  w.command(140);
  std::vector<std::string> told;
  for (std::size_t i = before; i < driver.opened().size(); ++i)
    told.push_back(driver.opened()[i].text);
  EXPECT_EQ(told, (std::vector<std::string>{
                      str(16625) + "KLS.", str(16635),
                      formatText(16690, {base + "missing/net.KLS", "No such file or directory"}),
                      str(16636)}));
  EXPECT_EQ(test::readWhole(base + "old.KLS"), "an older set");
  EXPECT_EQ(w.currentFileName(), base + "first.KLS");  // nothing was written
  // OK replaces it; the live title names the file.
  picks = {base + "old.KLS"};
  driver.then(answer(QMessageBox::Ok));
  w.command(140);
  EXPECT_NE(test::readWhole(base + "old.KLS"), "an older set");
  EXPECT_EQ(w.windowTitle(),
            text(16631) + QString::fromStdString(base + "old.KLS") + " - " + text(16611));
}

TEST_F(SetFiles, AFailedSaveShowsTheErrorAndLeavesTheOldFileAsItWas) {
  struct Mode {
    const char* option;
    const char* extension;
  };
  for (const Mode& mode : {Mode{"-P", "KPS"}, Mode{"-L", "KLS"}}) {
    SCOPED_TRACE(mode.option);
    window.reset();
    start({mode.option});
    AppWindow& w = *window;
    const std::string file = base + "net." + mode.extension;
    w.command(105);
    picks = {file};
    w.command(140);
    const std::string before = test::readWhole(file);
    ASSERT_FALSE(before.empty());
    // The write cannot complete: the box tells it, OK ends the command.
    driver.then(answer(QMessageBox::Ok));
    {
      test::SmallFiles full(64);
      w.command(135);
    }
    EXPECT_EQ(lastBox(), str(16632));
    EXPECT_EQ(test::readWhole(file), before);
    // A folder the program may not write into, where that can be had (not as root).
    if (::geteuid() != 0) {
      fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
      driver.then(answer(QMessageBox::Ok));
      w.command(135);
      fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
      EXPECT_EQ(lastBox(), str(16632));
      EXPECT_EQ(test::readWhole(file), before);
    }
    // Nothing half-written is left beside it.
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "kovra.ini" || name.rfind("net.", 0) == 0) << name;
    }
  }
}

TEST_F(SetFiles, ReportsOfEitherKindAreWrittenUnderTheirName) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(142);
  EXPECT_EQ(lastBox(), str(16657));
  w.command(105);
  struct Case {
    int command;
    std::string typed, written, kind;
  };
  const Case cases[] = {{142, base + "hosts", base + "hosts.RPT", "Host"},
                        {143, base + "topo.rpt", base + "topo.rpt", "Topology"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    picks = {c.typed};
    w.command(c.command);
    const std::string report = test::readWhole(c.written);
    EXPECT_EQ(report.rfind("[Begin ReportHeader: " + c.written + "]", 0), 0u) << report;
    EXPECT_NE(report.find("ReportType: " + c.kind), std::string::npos);
    // The header names the rules the program runs with, as the set's properties do.
    ASSERT_NE(NetworkImages::rules(), nullptr);
    const std::string rules = NetworkImages::rules()->ruleVersion();
    EXPECT_FALSE(rules.empty());
    EXPECT_NE(report.find("\niRuleVersion: " + rules + "\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("[Begin Section: Hosts for Management Set "), std::string::npos);
    EXPECT_EQ(w.currentFileName(), c.written);
  }
}

TEST_F(SetFiles, SaveAsOverAnExistingSetThatCannotBeWrittenKeepsTheOldBytes) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  picks = {base + "old.KPS"};
  w.command(140);
  const std::string before = test::readWhole(base + "old.KPS");
  ASSERT_FALSE(before.empty());
  w.command(105);
  w.managementSet().setName("A set that replaces the old one");
  w.setCurrentFileName(base + "other.KPS");
  picks = {base + "old.KPS"};
  driver.then(answer(QMessageBox::Ok));  // replace it
  driver.then(answer(QMessageBox::Ok));  // the write failed: end the command
  {
    test::SmallFiles full(64);
    w.command(140);
  }
  ASSERT_GE(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[driver.opened().size() - 2].text, str(16636));
  EXPECT_EQ(lastBox(), str(16632));
  EXPECT_EQ(test::readWhole(base + "old.KPS"), before);
  EXPECT_EQ(w.currentFileName(), base + "other.KPS");
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "kovra.ini" || name == "old.KPS") << name;
  }
}

TEST_F(SetFiles, AReportThatCannotBeWrittenKeepsTheOldReport) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  for (int command : {142, 143}) {
    SCOPED_TRACE(command);
    const std::string report = base + "report" + std::to_string(command) + ".RPT";
    picks = {report};
    w.command(command);
    const std::string before = test::readWhole(report);
    ASSERT_GT(before.size(), 64u);
    picks = {report};
    driver.then(answer(QMessageBox::Ok));  // replace it
    driver.then(answer(QMessageBox::Ok));  // the write failed: end the command
    {
      test::SmallFiles full(64);
      w.command(command);
    }
    EXPECT_EQ(lastBox(), str(16658));
    EXPECT_EQ(test::readWhole(report), before);
    // A new report that fails leaves no file behind.
    picks = {base + "new" + std::to_string(command) + ".RPT"};
    driver.then(answer(QMessageBox::Ok));
    {
      test::SmallFiles full(64);
      w.command(command);
    }
    EXPECT_FALSE(fs::exists(base + "new" + std::to_string(command) + ".RPT"));
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "kovra.ini" || name.rfind("report", 0) == 0) << name;
  }
}

TEST_F(SetFiles, MergeReadsASecondSetIntoTheOpenOneAndKeepsItsName) {
  start({"-P"});
  AppWindow& w = *window;
  w.command(105);
  picks = {base + "other.KPS"};
  w.command(140);
  w.setCurrentFileName(base + "mine.KPS");
  const QString title = w.windowTitle();
  picks = {base + "other.txt", base + "other"};
  driver.then(answer(QMessageBox::Ok));
  w.command(145);
  ASSERT_FALSE(driver.opened().empty());
  EXPECT_EQ(driver.opened().front().text, str(16625) + "KPS" + str(16626) + "KLS" + ".");
  EXPECT_EQ(driver.opened().size(), 1u);  // the merge itself said nothing
  EXPECT_EQ(w.currentFileName(), base + "mine.KPS");
  EXPECT_EQ(w.windowTitle(), title);
  EXPECT_TRUE(w.managementSet().isOpened());
}

// Opening a set reads its networks, then its views, on the window's thread: the gauge in the
// status bar follows each and is painted meanwhile, and goes once the set is open, or once its
// read has failed. The drawing is not painted while its views are half read.
TEST_F(SetFiles, OpeningASetShowsHowManyOfItsNetworksAreReadAndRepaints) {
  const std::string whole = test::readWhole(KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS");
  // The second and last network of the file lists a bus the file does not hold.
  std::string damaged = whole;
  const std::size_t second = damaged.find("iBuses: EndOfList,", damaged.find("Ref_Id: 71\r\n"));
  ASSERT_NE(second, std::string::npos);
  damaged.replace(second, 18, "iBuses: 99999,EndOfList,");
  struct Case {
    const char* name;
    const std::string& text;
    bool opened;
  };
  for (const Case& c : {Case{"whole.KLS", whole, true}, Case{"damaged.KLS", damaged, false}}) {
    SCOPED_TRACE(c.name);
    std::ofstream(base + c.name, std::ios::binary) << c.text;
    start({"-L"});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->workGauge().setDelay(std::chrono::milliseconds(0));
    window->workGauge().setFrame(std::chrono::milliseconds(0));
    QProgressBar& gauge = window->workGauge().gauge();
    // The gauge's value and maximum at each paint of the gauge, and of the drawing while the
    // gauge shows.
    struct Watch : QObject {
      explicit Watch(const QProgressBar& shown) : iGauge(shown) {}
      std::vector<std::pair<int, int>> gaugePainted, drawingPainted;
      bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        if (object == &iGauge)
          gaugePainted.emplace_back(iGauge.value(), iGauge.maximum());
        else if (iGauge.isVisible())
          drawingPainted.emplace_back(iGauge.value(), iGauge.maximum());
        return false;
      }
      const QProgressBar& iGauge;
    } watch(gauge);
    QWidget& drawing = window->canvas().drawingArea();
    gauge.installEventFilter(&watch);
    drawing.installEventFilter(&watch);
    picks = {base + c.name};
    const std::size_t before = driver.opened().size();
    if (!c.opened) driver.then(answer(QMessageBox::Ok));
    window->command(125);
    gauge.removeEventFilter(&watch);
    drawing.removeEventFilter(&watch);
    // The damaged file is refused with the one box that says so.
    EXPECT_EQ(driver.opened().size() - before, c.opened ? 0u : 1u);
    // The opening is one step on the gauge, painted as it moves forward: the damaged file is
    // refused while its networks are read, the first part of the opening, with the gauge moved;
    // the file that opens takes it past the half, its views read.
    ASSERT_FALSE(watch.gaugePainted.empty());
    for (std::size_t i = 1; i < watch.gaugePainted.size(); ++i) {
      EXPECT_EQ(watch.gaugePainted[i].second, watch.gaugePainted[0].second);
      EXPECT_GE(watch.gaugePainted[i].first, watch.gaugePainted[i - 1].first);
    }
    const auto [last, of] = watch.gaugePainted.back();
    EXPECT_GT(last, 0);
    EXPECT_EQ(last > of / 2, c.opened) << last << " of " << of;
    // The views are read in the opening's fifth to seventh ninths (after the set's three and the
    // close of the open set's one): the drawing is not painted meanwhile.
    for (const auto& [value, max] : watch.drawingPainted)
      EXPECT_FALSE(value > max * 4 / 9 && value < max * 7 / 9) << value << " of " << max;
    EXPECT_FALSE(gauge.isVisible());
    window.reset();
  }
}

TEST_F(SetFiles, AFileGivenOnTheCommandLineIsOpenedAtStart) {
  start({"-P"});
  window->command(105);
  picks = {base + "start.KPS"};
  window->command(140);
  ASSERT_TRUE(fs::exists(base + "start.KPS"));
  window.reset();
  // The window is on the screen before the file is read: whether the set was open at each paint
  // of the window.
  struct Paints : QObject {
    std::vector<bool> opened;
    bool eventFilter(QObject* object, QEvent* event) override {
      if (event->type() != QEvent::Paint || !object->isWidgetType()) return false;
      if (auto* shown = qobject_cast<AppWindow*>(static_cast<QWidget*>(object)->window()))
        opened.push_back(shown->managementSet().isOpened());
      return false;
    }
  } paints;
  qApp->installEventFilter(&paints);
  start({"-F" + base + "start.KPS"});
  qApp->removeEventFilter(&paints);
  ASSERT_FALSE(paints.opened.empty());
  EXPECT_FALSE(paints.opened.front());
  EXPECT_TRUE(window->managementSet().isOpened());
  EXPECT_EQ(window->currentFileName(), base + "start.KPS");
  EXPECT_EQ(window->windowTitle(),
            text(16618) + QString::fromStdString(base + "start.KPS") + " - " + text(16608));
  EXPECT_TRUE(driver.opened().empty() ||
              driver.opened().back().text.find("cannot be read") == std::string::npos);
}

}  // namespace
}  // namespace kovra
