// The event monitor: its list follows the log (entries logged on other threads arrive through
// the GUI thread), its commands follow the list and the selection, and its save checks the
// name. End to end: a change of the simulated agent's scenario appears in an open monitor.
#include "dialogs/events/eventmon.h"

#include <QClipboard>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <thread>

#include "dialogs/testing/modaldriver.h"
#include "dialogs/tests/uitest.h"
#include "discover/tests/simfixture.h"
#include "events/services/evntsvcs.h"
#include "model/network/network.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

using test::eventuallyGui;
using test::FakeHost;

class Monitor : public test::CleanLock {
 protected:
  void SetUp() override {
    CleanLock::SetUp();
    eventLog::instance().clear();
  }
  void TearDown() override {
    eventLog::instance().clear();
    CleanLock::TearDown();
  }
  std::vector<bool> enabled(eventmon& monitor) {
    std::vector<bool> states;
    for (int id = 873; id <= 877; ++id) states.push_back(monitor.action(id)->isEnabled());
    return states;
  }
  FakeHost host;
};

TEST_F(Monitor, ShowsWhatWorkerThreadsLogInOrderAndFollowsTheSelection) {
  eventmon monitor(host);
  EXPECT_EQ(monitor.list()->count(), 0);
  EXPECT_EQ(enabled(monitor), std::vector<bool>(5, false));
  std::thread worker([] {
    eventLog::instance().add(LoggedEvent(110, "Disk missing", "0x1,7,2,6431"));
    eventLog::instance().add(LoggedEvent(41, "Discovery started", ""));
  });
  worker.join();
  ASSERT_TRUE(eventuallyGui([&] { return monitor.list()->count() == 2; }));
  const std::vector<EventEntry> kept = eventLog::instance().eventEntries();
  EXPECT_EQ(monitor.list()->item(0)->text().toStdString(), kept[0].text);
  EXPECT_EQ(monitor.list()->item(1)->text().toStdString(), kept[1].text);
  EXPECT_EQ(enabled(monitor), (std::vector<bool>{false, true, false, true, true}));
  // Selection: one line with a device, one without, two, none.
  const std::vector<std::pair<std::vector<int>, std::pair<bool, bool>>> selections = {
      {{0}, {true, true}}, {{1}, {true, false}}, {{0, 1}, {true, false}}, {{}, {false, false}}};
  for (const auto& [rows, expected] : selections) {
    monitor.list()->clearSelection();
    for (int row : rows) monitor.list()->item(row)->setSelected(true);
    EXPECT_EQ(monitor.action(873)->isEnabled(), expected.first);
    EXPECT_EQ(monitor.action(875)->isEnabled(), expected.second);
  }
  monitor.list()->item(0)->setSelected(true);
  monitor.action(875)->trigger();
  EXPECT_EQ(host.iCalls, std::vector<std::string>{"locate 0x1,7,2,6431"});
  monitor.action(877)->trigger();
  EXPECT_EQ(monitor.list()->selectedItems().size(), 2);
  monitor.action(873)->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            kept[0].text + "\r\n" + kept[1].text + "\r\n");
}

TEST_F(Monitor, RebuildsFromTheLogWhenTheListReachesTwelveHundredLines) {
  eventmon monitor(host);
  for (int i = 0; i < 1199; ++i) {
    eventLog::instance().add(LoggedEvent(11, "e" + std::to_string(i), ""));
    monitor.updateLog();
  }
  // The log keeps 1000; the list has grown by single lines to 1199.
  EXPECT_EQ(monitor.list()->count(), 1199);
  eventLog::instance().add(LoggedEvent(11, "e1199", ""));
  eventLog::instance().add(LoggedEvent(11, "e1200", ""));
  monitor.updateLog();
  EXPECT_EQ(monitor.list()->count(), 1200);
  monitor.updateLog();  // the rebuild: the log's entries, the queue dropped
  EXPECT_EQ(monitor.list()->count(), 1000);
  EXPECT_EQ(monitor.pendingCount(), 0u);
  QApplication::processEvents();  // the posted updates of the burst find nothing to move
  EXPECT_EQ(monitor.list()->count(), 1000);
  EXPECT_TRUE(monitor.list()->item(999)->text().endsWith(" - e1200"));
}

// A reader at the end of the list sees each new line whole, at the bottom of the window; one who
// scrolled back to read an older line is left there.
TEST_F(Monitor, FollowsTheNewestLineWhileTheReaderIsAtTheEnd) {
  for (int i = 0; i < 40; ++i) eventLog::instance().add(LoggedEvent(11, "old" + std::to_string(i), ""));
  eventmon monitor(host);
  monitor.resize(500, 120);
  monitor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&monitor));
  QApplication::processEvents();
  QListWidget* list = monitor.list();
  const auto lastRowWhole = [&] {
    const QRect row = list->visualItemRect(list->item(list->count() - 1));
    return list->viewport()->rect().contains(row);
  };
  EXPECT_TRUE(lastRowWhole()) << "a new monitor opens at the newest line";
  for (int i = 0; i < 5; ++i) {
    eventLog::instance().add(LoggedEvent(11, "new" + std::to_string(i), ""));
    monitor.updateLog();
    QApplication::processEvents();
    EXPECT_TRUE(lastRowWhole()) << "after line " << i;
  }
  list->scrollToTop();
  QApplication::processEvents();
  eventLog::instance().add(LoggedEvent(11, "later", ""));
  monitor.updateLog();
  QApplication::processEvents();
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(0))));
}

TEST_F(Monitor, ClearingAsksFirstAndEmptiesTheListAndANewMonitorStartsWithTheLog) {
  eventLog::instance().add(LoggedEvent(11, "kept", ""));
  test::ModalDriver driver;
  {
    eventmon monitor(host);
    EXPECT_EQ(monitor.list()->count(), 1);  // filled from the log
    driver.then([](QDialog& box) { box.done(QMessageBox::No); });
    monitor.action(876)->trigger();
    EXPECT_EQ(eventLog::instance().size(), 1u);
    driver.then([](QDialog& box) { box.done(QMessageBox::Yes); });
    monitor.action(876)->trigger();
    EXPECT_EQ(eventLog::instance().size(), 0u);
    EXPECT_EQ(monitor.list()->count(), 0);
    EXPECT_EQ(enabled(monitor), std::vector<bool>(5, false));
    eventLog::instance().add(LoggedEvent(11, "after", ""));
    ASSERT_TRUE(eventuallyGui([&] { return monitor.list()->count() == 1; }));
  }
  EXPECT_EQ(driver.opened().at(0).title, qtext(15060).toStdString());
  eventmon second(host);
  EXPECT_EQ(second.list()->count(), 1);
}

TEST_F(Monitor, SavesUnderANameWithTheLogExtensionOnly) {
  eventLog::instance().add(LoggedEvent(11, "one", "d"));
  eventmon monitor(host);
  const std::string folder = testing::TempDir() + "kovra_eventmon_save";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const QString base = QString::fromStdString(folder) + "/";
  // The names the user picks, in turn, and the messages the monitor answers with.
  std::vector<QString> picks = {base + "events.txt", base + "events.lg", base + "my.events.log",
                                base + "events"};
  std::vector<QString> proposed;
  eventmon::FileChooser previous =
      eventmon::setFileChooser([&](QWidget*, const QString&, const QString& initial) {
        proposed.push_back(initial);
        if (picks.empty()) return QString();
        QString next = picks.front();
        picks.erase(picks.begin());
        return next;
      });
  test::ModalDriver driver;
  for (int i = 0; i < 3; ++i) driver.then([](QDialog& box) { box.accept(); });
  monitor.saveLogAs();
  const std::string wrongExtension = (qtext(15057) + "LOG" + qtext(15058)).toStdString();
  ASSERT_EQ(driver.opened().size(), 3u);
  EXPECT_EQ(driver.opened()[0].text, wrongExtension);
  EXPECT_EQ(driver.opened()[1].text, wrongExtension);
  EXPECT_EQ(driver.opened()[2].text, qtext(15054).toStdString());
  EXPECT_TRUE(std::filesystem::exists(folder + "/events.LOG"));
  EXPECT_TRUE(test::readWhole(folder + "/events.LOG").find(" - one\r\n") != std::string::npos);
  EXPECT_EQ(eventmon::lastFileName(), base + "events.LOG");
  // Saving over it asks first; refusing shows the dialog again in that file's folder.
  picks = {base + "events.LOG"};
  driver.then([](QDialog& box) { box.done(QMessageBox::No); });
  monitor.saveLogAs();
  EXPECT_EQ(driver.opened().back().text, qtext(15055).toStdString());
  EXPECT_EQ(proposed.back(), base + "*.LOG");
  eventmon::setFileChooser(previous);
  eventmon::lastFileName().clear();
}

// End to end: polling on, the agent's scenario changes, and the open monitor shows the report.
class MonitoredAgents : public discovertest::SimulatedHosts {};

TEST_F(MonitoredAgents, AChangeOfTheAgentAppearsInTheOpenMonitor) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  auto owned = std::make_unique<EventServices>();
  EventServices& services = *owned;
  set->setEventServices(std::move(owned));
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  FakeHost host;
  eventmon monitor(host);
  const int before = monitor.list()->count();
  services.setPollingInterval(1);
  server->update([](agentsim::Scenario& s) {
    s.resources[*s.resourceByName("ssa0")].base[45] = {agentsim::parseValue("uint", "5")};
  });
  ASSERT_TRUE(eventuallyGui([&] { return monitor.list()->count() > before; }));
  const QListWidgetItem* shown = monitor.list()->item(monitor.list()->count() - 1);
  EXPECT_TRUE(shown->text().endsWith(" - error log change on the adapter"))
      << shown->text().toStdString();
  services.setPollingInterval(EventServices::kPollingOff);
  monitor.list()->setCurrentItem(const_cast<QListWidgetItem*>(shown));
  EXPECT_TRUE(monitor.action(875)->isEnabled());  // the report names the adapter
}

}  // namespace
}  // namespace kovra
