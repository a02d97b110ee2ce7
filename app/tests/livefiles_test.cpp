// The file commands of the real main window in live mode, on sets discovered from the simulated
// agent: Save and Save As, Open with its question and the files it refuses, Merge, New, Close and
// Exit with their questions answered both ways; the host and topology reports of opened sets
// compared with whole expected files; and the progress the long commands show.
#include <gtest/gtest.h>

#include <QEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <utility>

#include "app/tests/livewindow.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/tests/setedit.h"
#include "dialogs/events/autorfr.h"
#include "dialogs/events/autotimer.h"
#include "model/host/host.h"
#include "model/network/device.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

using test::adaptersIn;

namespace fs = std::filesystem;

using test::answer;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }
std::string str(std::uint32_t id) { return resourceText(id); }

const std::string kData = KOVRA_SOURCE_DIR "/app/tests/data/";

// A set of its own on 127.0.0.4: an adapter and two disks in a loop, none of whose identifiers
// the shipped scenarios use, so it merges into a set discovered from them. The loop's identifier
// comes from its first resource: the disk no cable reaches puts it apart from theirs.
const char* const kOtherLoop = R"(host 127.0.0.4
disk k0
disk k1
disk k2
adapter ssb0 host=127.0.0.4
attr ssb0 RDE_VPD vpd "SKERRY-LA4 SN700001"
attr k1 RDE_VPD vpd "FJELL-D9100 SN800001"
attr k2 RDE_VPD vpd "FJELL-D9100 SN800002"
cable ssb0.1 k1.1
cable k1.2 k2.1
cable k2.2 ssb0.2
)";

// The drawing's part of a set file: the view stores' blocks, up to the event log.
std::string viewBlocks(const std::string& file) {
  const std::size_t views = file.find("object_type: VNetwork");
  const std::size_t log = file.find("object_type: EventLog");
  if (views == std::string::npos || log == std::string::npos || log < views) return std::string();
  return file.substr(views, log - views);
}

class LiveFiles : public test::LiveWindow {
 protected:
  // A live window with a set discovered from the scenario on those hosts.
  void discovered(const std::string& scenario, const std::vector<std::string>& hosts) {
    serveFile(scenario);
    start({"-L"});
    newLiveSet(hosts);
    discover();
    stopServing();
  }
  std::vector<std::string> boxesSince(std::size_t first) const {
    std::vector<std::string> texts;
    for (std::size_t i = first; i < driver.opened().size(); ++i)
      if (driver.opened()[i].className == "QMessageBox") texts.push_back(driver.opened()[i].text);
    return texts;
  }
  QString title(std::uint32_t setText, const std::string& file, std::uint32_t mode) const {
    return text(setText) + QString::fromStdString(file) + " - " + text(mode);
  }

  std::string base = folder.generic_string() + "/";
};

TEST_F(LiveFiles, ADiscoveredSetIsSavedAndOpenedAgainWithItsQuestionsAnsweredBothWays) {
  discovered("one-loop.scn", {"127.0.0.2"});
  AppWindow& w = *window;
  ASSERT_EQ(adaptersIn(w.managementSet()), 1u);
  const std::size_t views = w.canvas().visibleStore().bitmaps().size();
  ASSERT_GT(views, 1u);

  // Save of a set that never had a file goes on as Save As, in the live extension.
  picks = {base + "net"};
  w.command(8197);
  EXPECT_EQ(proposed.back(), "*.KLS");
  EXPECT_EQ(w.currentFileName(), base + "net.KLS");
  EXPECT_EQ(w.windowTitle(), title(16631, base + "net.KLS", 16611));
  const std::string saved = test::readWhole(base + "net.KLS");
  ASSERT_NE(saved.find("iNetMode: Real"), std::string::npos);

  // Save As onto it: Cancel keeps the file and brings the dialog back (cancelled in turn).
  const std::size_t before = driver.opened().size();
  picks = {base + "net.KLS"};
  driver.then(answer(QMessageBox::Cancel));
  w.command(140);
  EXPECT_EQ(boxesSince(before), std::vector<std::string>{str(16636)});
  EXPECT_EQ(test::readWhole(base + "net.KLS"), saved);
  EXPECT_EQ(w.currentFileName(), base + "net.KLS");

  // Open: Cancel at the question shows no dialog and keeps the set.
  const std::size_t dialogs = proposed.size();
  driver.then(answer(QMessageBox::Cancel));
  w.command(125);
  EXPECT_EQ(driver.opened().back().text, str(16614));
  EXPECT_EQ(proposed.size(), dialogs);
  EXPECT_EQ(adaptersIn(w.managementSet()), 1u);

  // OK: a plan's name, a missing file, a damaged file and one damaged in a view and signed again
  // are refused in turn, each keeping the open set (the last told with the file and line of the
  // damage); then the saved file is read.
  std::string damaged = saved;
  const std::size_t sum = damaged.find("checksum: ") + 10;
  damaged.replace(sum, 8, damaged.compare(sum, 8, "00000000") == 0 ? "11111111" : "00000000");
  std::ofstream(base + "damaged.KLS") << damaged;
  const std::size_t flag = saved.find("iRolledUp: 0", saved.find("object_type: VConnection"));
  ASSERT_NE(flag, std::string::npos);
  const std::string line =
      std::to_string(std::count(saved.begin(), saved.begin() + saved.find("\n}", flag), '\n') + 2);
  std::ofstream(base + "view.KLS")
      << test::resigned(test::replaced(saved, "iRolledUp: 0", "iRolledUp: 2", flag));
  const std::size_t asked = driver.opened().size();
  picks = {base + "net.KPS", base + "gone.KLS", base + "damaged.KLS", base + "view.KLS",
           base + "net"};
  for (int i = 0; i < 5; ++i) driver.then(answer(QMessageBox::Ok));
  w.command(8196);
  const std::vector<std::string> told = boxesSince(asked);
  ASSERT_EQ(told.size(), 5u);
  EXPECT_NE(told[4].find(formatText(29005, {base + "view.KLS", line, "VConnection"})),
            std::string::npos)
      << told[4];
  EXPECT_EQ(told[1], str(16625) + "KLS.");
  EXPECT_EQ(told[2], formatText(16617, {base + "gone.KLS"}));
  EXPECT_EQ(told[3].rfind(str(14168), 0), 0u) << told[3];
  EXPECT_EQ(driver.opened().back().title, str(14170));
  // A refused file is an error, not a notice.
  EXPECT_EQ(driver.opened().back().icon, QMessageBox::Critical);
  EXPECT_EQ(proposed.back(), base + "*.KLS");
  EXPECT_TRUE(w.managementSet().isOpened());
  EXPECT_EQ(w.canvasMode(), 2);
  EXPECT_EQ(w.currentFileName(), base + "net.KLS");
  EXPECT_EQ(w.windowTitle(), title(16627, base + "net.KLS", 16611));
  EXPECT_EQ(adaptersIn(w.managementSet()), 1u);
  EXPECT_EQ(w.canvas().visibleStore().bitmaps().size(), views);

  // Saved again, the drawing read back is the drawing saved.
  picks = {base + "again"};
  w.command(140);
  const std::string drawing = viewBlocks(saved);
  EXPECT_FALSE(drawing.empty());
  EXPECT_EQ(viewBlocks(test::readWhole(base + "again.KLS")), drawing);
  EXPECT_EQ(w.windowTitle(), title(16631, base + "again.KLS", 16611));
}

TEST_F(LiveFiles, MergeAddsASecondDiscoveredSetAndLeavesOutWhatTheSetHolds) {
  serve(agentsim::Scenario::parse(kOtherLoop));
  start({"-L"});
  newLiveSet({"127.0.0.4"});
  discover();
  stopServing();
  picks = {base + "other"};
  window->command(140);
  ASSERT_TRUE(fs::exists(base + "other.KLS"));

  // A new set, asked for, discovered from another agent.
  serveFile("one-loop.scn");
  driver.then(answer(QMessageBox::Yes));
  newLiveSet({"127.0.0.2"});
  discover();
  stopServing();
  AppWindow& w = *window;
  ASSERT_EQ(adaptersIn(w.managementSet()), 1u);
  w.setCurrentFileName(base + "mine.KLS");
  const QString before = w.windowTitle();

  // A plan's name is refused naming only the live extension; the completed name is merged.
  std::size_t asked = driver.opened().size();
  picks = {base + "other.KPS", base + "other"};
  driver.then(answer(QMessageBox::Ok));
  w.command(145);
  EXPECT_EQ(boxesSince(asked), std::vector<std::string>{str(16625) + "KLS."});
  EXPECT_EQ(proposed.back(), base + "*.KLS");
  EXPECT_EQ(adaptersIn(w.managementSet()), 2u);
  EXPECT_EQ(w.currentFileName(), base + "mine.KLS");
  EXPECT_EQ(w.windowTitle(), before);

  // The same file again brings only networks the set holds already: they are left out and
  // nothing changes.
  asked = driver.opened().size();
  picks = {base + "other.KLS"};
  w.command(145);
  EXPECT_EQ(boxesSince(asked), std::vector<std::string>{});
  EXPECT_EQ(adaptersIn(w.managementSet()), 2u);
  EXPECT_TRUE(w.managementSet().isOpened());
  EXPECT_EQ(w.currentFileName(), base + "mine.KLS");
}

TEST_F(LiveFiles, NewCloseAndExitAskBeforeADiscoveredSetGoesAndKeepItWhenRefused) {
  discovered("one-loop.scn", {"127.0.0.2"});
  AppWindow& w = *window;
  w.settings().iDefaultForwardEvents = 1;
  // An agent's change while events are forwarded starts the countdown to a refresh; it is held
  // still here, so the test never races it.
  const auto countdown = [&] {
    w.dispatchDiscoverEvent(AppWindow::ID_TOPOLOGY_EVENT);
    ASSERT_FALSE(w.iAutoRefreshMessage.isNull());
    w.iAutoRefreshMessage->timer()->stop();
    ASSERT_TRUE(w.iAutoRefreshPending);
  };
  const auto countdownShown = [&] {
    return !w.iAutoRefreshMessage.isNull() && w.iAutoRefreshMessage->isVisible();
  };
  countdown();

  struct Step {
    int command;
    QMessageBox::StandardButton answer;
    bool openAfter;
    std::size_t adaptersAfter;
    bool countdownAfter;
  };
  const Step steps[] = {
      {105, QMessageBox::No, true, 1, true},     // New refused
      {130, QMessageBox::No, true, 1, true},     // Close refused
      {190, QMessageBox::No, true, 1, true},     // Exit refused: the program goes on
      {130, QMessageBox::Yes, false, 0, false},  // Close confirmed: the countdown goes too
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    const std::size_t before = driver.opened().size();
    driver.then(answer(step.answer));
    w.command(step.command);
    ASSERT_EQ(boxesSince(before), std::vector<std::string>{str(14177)});
    EXPECT_EQ(w.managementSet().isOpened(), step.openAfter);
    EXPECT_EQ(adaptersIn(w.managementSet()), step.adaptersAfter);
    EXPECT_EQ(countdownShown(), step.countdownAfter);
    EXPECT_EQ(w.iAutoRefreshPending.load(), step.countdownAfter);
    EXPECT_TRUE(w.isVisible());
  }
  EXPECT_EQ(w.windowTitle(), text(16610));
  EXPECT_EQ(w.canvasMode(), 0);

  // With no set, New asks nothing and lists the new set's hosts at once.
  std::size_t before = driver.opened().size();
  serveFile("one-loop.scn");
  newLiveSet({"127.0.0.2"});
  ASSERT_EQ(driver.opened().size(), before + 1);
  EXPECT_EQ(driver.opened().back().className, "kovra::MSHostsWin");
  discover();
  stopServing();
  ASSERT_EQ(adaptersIn(w.managementSet()), 1u);
  countdown();

  // New confirmed: the countdown stops before the question's answer takes effect, the discovery
  // marks go, and the hosts window follows.
  w.commandAction(410)->setChecked(true);
  before = driver.opened().size();
  driver.then(answer(QMessageBox::Yes));
  w.command(105);
  ASSERT_EQ(driver.opened().size(), before + 2);
  EXPECT_EQ(driver.opened()[before].text, str(14177));
  EXPECT_EQ(driver.opened()[before + 1].className, "kovra::MSHostsWin");
  EXPECT_FALSE(countdownShown());
  EXPECT_FALSE(w.iAutoRefreshPending);
  EXPECT_FALSE(w.commandAction(410)->isChecked());
  EXPECT_EQ(adaptersIn(w.managementSet()), 0u);
  EXPECT_EQ(w.windowTitle(), text(16613) + " - " + text(16611));

  // Exit confirmed ends the window.
  bool closed = false;
  QObject::connect(&w, &AppWindow::closed, [&] { closed = true; });
  before = driver.opened().size();
  driver.then(answer(QMessageBox::Yes));
  w.command(190);
  EXPECT_EQ(boxesSince(before), std::vector<std::string>{str(14177)});
  EXPECT_TRUE(closed);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(LiveFiles, TheDeviceOfAnEventIsLocatedOnTheDrawingOrTheUserIsTold) {
  fs::copy_file(kData + std::string("shared-loop.KLS"), base + "net.KLS");
  start({"-L"});
  picks = {base + "net.KLS"};
  window->command(125);
  ASSERT_TRUE(window->managementSet().isOpened());
  Canvas& canvas = window->canvas();
  part* wanted = nullptr;
  for (part* p : canvas.visibleStore().bitmaps())
    if (p->partType() == PT_VDisk) wanted = p;
  ASSERT_NE(wanted, nullptr);
  const std::string id = static_cast<VDevice*>(wanted)->model()->resourceId().asString();
  const std::size_t before = driver.opened().size();
  window->locateDevice(id);
  EXPECT_EQ(canvas.selection().selectedParts(), PartCollection{wanted});
  EXPECT_EQ(driver.opened().size(), before);
  // No view shows it: the canvas says so in a box of the window's own.
  window->locateDevice("no such device");
  ASSERT_EQ(driver.opened().size(), before + 1);
  EXPECT_EQ(driver.opened().back().text, str(14180));
  EXPECT_EQ(driver.opened().back().title, str(14179));
  EXPECT_EQ(canvas.selection().count(), 0);
}

// A report as it is compared: the test's folder and the day it was written stand as "<folder>"
// and "<date>"; everything else must be as expected.
std::string masked(std::string report, const std::string& folder) {
  for (std::size_t at = report.find(folder); at != std::string::npos; at = report.find(folder, at))
    report.replace(at, folder.size(), "<folder>");
  const std::regex date("\nReportDate: [A-Z][a-z]+ [0-9]{1,2}, [0-9]{4}\r\n");
  return std::regex_replace(report, date, "\nReportDate: <date>\r\n",
                            std::regex_constants::format_first_only);
}

TEST_F(LiveFiles, ReportsOfOpenedSetsEqualTheExpectedFiles) {
  stopServing();  // the sets' hosts have no agent, and their reports say so
  struct Case {
    const char* mode;
    const char* set;
    int command;
    const char* expected;
  };
  // The last opens a live set with an enclosure as a plan: its adapter no longer has the name
  // its host gave it, and the report still runs to its end.
  const Case cases[] = {{"-L", "shared-loop.KLS", 142, "shared-loop-host.RPT"},
                        {"-L", "shared-loop.KLS", 143, "shared-loop-topology.RPT"},
                        {"-L", "enclosure.KLS", 143, "enclosure-topology.RPT"},
                        {"-P", "enclosure.KLS", 143, "enclosure-plan-topology.RPT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    window.reset();
    fs::copy_file(kData + c.set, base + c.set, fs::copy_options::overwrite_existing);
    fs::remove(base + "report.RPT");
    start({c.mode});
    picks = {base + c.set, base + "report"};
    if (std::string(c.mode) == "-P") driver.then(answer(QMessageBox::Ok));  // read as a plan
    const std::size_t before = driver.opened().size();
    window->command(125);
    // A live set's hosts are asked in the background once it is open: the report is written
    // once each of them is known lost.
    if (std::string(c.mode) == "-L") {
      const std::vector<Host*>& hosts = window->managementSet().hosts().elements();
      ASSERT_TRUE(test::eventuallyGui([&] {
        return std::all_of(hosts.begin(), hosts.end(),
                           [](const Host* host) { return host->isMissing(); });
      }));
    }
    window->command(c.command);
    EXPECT_EQ(driver.opened().size(), before + (std::string(c.mode) == "-P" ? 1 : 0));
    EXPECT_EQ(masked(test::readWhole(base + "report.RPT"), folder.generic_string()),
              test::readWhole(kData + c.expected));
  }
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

// What the canvas tells the window's gauge during one command, as the gauge is told it.
struct ToldProgress {
  int reports = 0;
  int endedEarly = 0;  // reports that ended the step before the command was over
  int gaugePaints = 0;
  bool lastEnded = false;
};

// Each long command on a site of some size tells the gauge as it goes, many times, as one step
// that ends only when the command does (a step ended in the middle takes the gauge away and
// waits before it comes back), and the gauge is painted meanwhile: drawing what a discovery
// found, the merge of a rediscovery, Edit > Re-layout, File > Save and opening the saved set.
TEST_F(LiveFiles, LongCommandsShowTheirProgressAsOneStepToTheirEnd) {
  serve(agentsim::Scenario::parse(agentsim::generateScenario(8, 32, 1200), "mid-size"));
  start({"-L"});
  std::vector<std::string> hosts;
  for (const auto& host : server->scenario().hosts) hosts.push_back(host.address);
  newLiveSet(hosts);
  AppWindow& w = *window;
  w.show();
  w.workGauge().setDelay(std::chrono::milliseconds(0));
  ToldProgress told;
  w.canvas().setProgressSink([&](std::size_t done, std::size_t total) {
    ++told.reports;
    if (told.lastEnded) ++told.endedEarly;
    told.lastEnded = done >= total;
    w.workGauge().step(done, total);
  });
  struct Paints : QObject {
    int* count;
    explicit Paints(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++*count;
      return false;
    }
  } paints(&told.gaugePaints);
  w.workGauge().gauge().installEventFilter(&paints);

  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"drawing a discovery", [&] { discover(); }},
      {"merge of a rediscovery", [&] { discover(); }},
      {"re-layout", [&] { w.command(225); }},
      {"save",
       [&] {
         picks = {base + "mid"};
         w.command(8197);
       }},
      {"open",
       [&] {
         picks = {base + "mid.KLS"};
         driver.then(answer(QMessageBox::Ok));
         w.command(8196);
       }},
  };
  for (const auto& [name, run] : commands) {
    told = ToldProgress();
    run();
    EXPECT_GT(told.reports, 2) << name;
    EXPECT_EQ(told.endedEarly, 0) << name;
    EXPECT_TRUE(told.lastEnded) << name;
    EXPECT_GT(told.gaugePaints, 0) << name;
    EXPECT_FALSE(w.workGauge().gauge().isVisible()) << name;
  }
  EXPECT_EQ(w.currentFileName(), base + "mid.KLS");
  EXPECT_GT(w.canvas().visibleStore().bitmaps().size(), 1200u);
  w.workGauge().gauge().removeEventFilter(&paints);
}

}  // namespace
}  // namespace kovra
