// Live monitoring through the real main window against the simulated agent: the demo set is
// discovered and watched; one host's agent stops and comes back with a changed loop, and what
// the polling finds reaches the event log and the drawing, down to the automatic rediscovery;
// closing the set or the program ends a poll that waits on a dead agent; the profile's polling
// time reaches the running services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/tests/apptest.h"
#include "app/tests/livewindow.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/vnetwork.h"
#include "core/attrvocab.h"
#include "dialogs/events/autorfr.h"
#include "dialogs/events/autotimer.h"
#include "dialogs/events/discprog.h"
#include "dialogs/events/evmsg.h"
#include "events/services/evntsvcs.h"
#include "model/network/bus.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "snmpagent/sharedmem.h"

namespace kovra {
namespace {

namespace fs = std::filesystem;
using test::answer;

const fs::path kDemoSet = KOVRA_SOURCE_DIR "/resources/demo/demo.kls";
const fs::path kDemoProfile = KOVRA_SOURCE_DIR "/resources/demo/kovra.ini";
const std::string kDemoScenario = KOVRA_SOURCE_DIR "/resources/scenarios/shared-loop.scn";

// Waits on the GUI thread until the condition holds; false after a limit only a hang reaches
// (a poll comes every 15 seconds at the shortest choice).
bool within(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 300000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::size_t entriesWith(const std::string& text, std::size_t from = 0) {
  const std::vector<EventEntry> entries = eventLog::instance().eventEntries();
  std::size_t count = 0;
  for (std::size_t i = from; i < entries.size(); ++i)
    count += entries[i].text.find(text) != std::string::npos ? 1 : 0;
  return count;
}

std::string allEntries() {
  std::string all;
  for (const EventEntry& entry : eventLog::instance().eventEntries()) all += entry.text + "\n";
  return all;
}

class Monitoring : public test::LiveWindow {
 protected:
  // The demo's profile, with the rules this build ships and the forwarding switch given.
  std::string demoProfile(int forward) {
    const std::string profile = (folder / "demo.ini").string();
    fs::copy_file(kDemoProfile, profile, fs::copy_options::overwrite_existing);
    writeRulesDirectory(profile, fs::path(test::kShippedRules).parent_path().string());
    DefaultSettings settings(profile);
    settings.iDefaultForwardEvents = forward;
    settings.save();
    return profile;
  }

  // The demo set opened from the command line and discovered from the demo scenario's agents.
  void openDemo() {
    serve(agentsim::Scenario::load(kDemoScenario));
    window = std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", kDemoSet.string()},
                                         demoProfile(0));
    ASSERT_TRUE(window->managementSet().isOpened());
    discover();
    ASSERT_EQ(window->canvas().visibleStore().bitmaps().size(), 10u);
  }

  EventServices& services() const {
    auto* services = dynamic_cast<EventServices*>(window->managementSet().eventServices());
    EXPECT_NE(services, nullptr);
    return *services;
  }

  IntController* adapterOf(const std::string& address) const {
    for (const Network* network : window->managementSet().allNetworks())
      for (Controller* adapter : network->controllers()) {
        Host* host = adapter->discoverHost();
        if (host != nullptr && host->nameOr("").find(address) != std::string::npos)
          return static_cast<IntController*>(adapter);
      }
    return nullptr;
  }

  // The view of the scenario's resource of that name (its identifier bytes).
  VDevice* viewOf(const std::string& name) const {
    for (part* p : window->canvas().visibleStore().bitmaps()) {
      auto* view = static_cast<VDevice*>(p);
      auto* model = dynamic_cast<PhysicalDevice*>(view->model());
      if (model != nullptr && model->resourceId().Rid == name) return view;
    }
    return nullptr;
  }

  static agentsim::Scenario demoScenario(const std::string& more = {}) {
    return agentsim::Scenario::parse(readAll(kDemoScenario) + more);
  }
  static std::string readAll(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The demo's loop with d7 taken out (d6 cabled to d8) and d5 broken.
agentsim::Scenario changedLoop(agentsim::Scenario s) {
  const std::size_t d6 = *s.resourceByName("d6"), d7 = *s.resourceByName("d7"),
                    d8 = *s.resourceByName("d8");
  std::vector<agentsim::Cable> kept;
  for (const agentsim::Cable& c : s.cables)
    if (c.end1 != d7 && c.end2 != d7) kept.push_back(c);
  kept.push_back(agentsim::Cable{d6, 2, 0, d8, 1, 0});
  s.cables = kept;
  s.resources.erase(s.resources.begin() + static_cast<std::ptrdiff_t>(d7));
  for (agentsim::Cable& c : s.cables) {
    if (c.end1 > d7) --c.end1;
    if (c.end2 > d7) --c.end2;
  }
  s.resources[*s.resourceByName("d5")].base[agentsim::kRdeRealState] = {
      agentsim::parseValue("realstate", "0")};
  return s;
}

TEST_F(Monitoring, AStoppedAgentAndItsChangedReturnReachTheLogAndTheDrawingWithoutAClick) {
  ASSERT_NO_FATAL_FAILURE(openDemo());
  EventServices& polling = services();
  EXPECT_EQ(polling.interval(), 15000);  // the demo profile's choice, the shortest there is
  EXPECT_TRUE(polling.isPolling());
  EXPECT_EQ(polling.watchedCount(), 2u);
  IntController* beta = adapterOf("127.0.0.3");
  ASSERT_NE(beta, nullptr);
  ASSERT_FALSE(beta->buses().empty());
  std::map<const PhysicalDevice*, int> before;
  for (Bus* bus : beta->buses())
    for (PhysicalDevice* device : bus->devices()) {
      ASSERT_TRUE(device->inSync());
      if (VDevice* view = window->canvas().visibleStore().findDeviceView(device))
        before[device] = view->currentBitmapId();
    }
  ASSERT_FALSE(before.empty());

  // The agent of 127.0.0.3 stops answering: the next poll logs its loss and draws every
  // device on that host's loop as out of step with the agents. No agent reported a change, so
  // no window says one did.
  const std::size_t logged = eventLog::instance().eventEntries().size();
  // The reload leaves the counters of 127.0.0.2's adapter as they were (the simulated agent
  // counts a reload as a change of every adapter whose counter it is not given).
  server->reload(demoScenario("fault 127.0.0.3 refuse\nattr ssa0 RDE_TopVersion uint 0\n"));
  ASSERT_TRUE(within([&] { return entriesWith("127.0.0.3: ", logged) > 0; })) << allEntries();
  ASSERT_TRUE(within([&] {
    for (const auto& [device, bitmap] : before) {
      VDevice* view = window->canvas().visibleStore().findDeviceView(device);
      if (device->inSync() || view == nullptr || view->currentBitmapId() == bitmap) return false;
    }
    return true;
  }));
  EXPECT_EQ(entriesWith("Communications failure for host 127.0.0.2", logged), 0u) << allEntries();
  EXPECT_TRUE(window->iEventMessage.isNull() || !window->iEventMessage->isVisible());

  // It comes back with d7 gone and d5 broken, while automatic refresh is on: the changes are
  // logged, the countdown runs and its rediscovery brings the drawing in step.
  window->settings().iDefaultForwardEvents = 1;
  window->iAutoRefreshSeconds = 3;
  const std::size_t back = eventLog::instance().eventEntries().size();
  closeProgressWhenDone();
  std::set<QString> counted;
  const std::size_t opened = driver.opened().size();
  server->reload(changedLoop(demoScenario()));
  ASSERT_TRUE(within([&] {
    if (AutoRfrMsg* countdown = window->iAutoRefreshMessage.data())
      counted.insert(countdown->countText());
    return driver.opened().size() > opened &&
           driver.opened().back().className == "kovra::discoverProgressWindow" &&
           driver.depth() == 0 && !window->iDiscoveryRunning && !window->iAutoRefreshPending;
  })) << allEntries();
  EXPECT_GE(counted.size(), 2u) << "the countdown was not seen counting";
  EXPECT_TRUE(window->iAutoRefreshMessage.isNull());
  EXPECT_GT(entriesWith(resourceText(12184), back), 0u) << allEntries();  // a topology report
  EXPECT_EQ(entriesWith("Communications failure for host", back), 0u) << allEntries();

  VDevice* d7 = viewOf("d7");
  ASSERT_NE(d7, nullptr);
  EXPECT_TRUE(d7->isMissing());
  VDevice* d5 = viewOf("d5");
  ASSERT_NE(d5, nullptr);
  EXPECT_FALSE(d5->isMissing());
  EXPECT_EQ(d5->model()->getAttribute(RDE_RealState), "0");
  EXPECT_EQ(d5->currentBitmapId(), d5->bitmapId());
  EXPECT_NE(d5->currentBitmapId(), before.at(static_cast<PhysicalDevice*>(d5->model())));
  for (part* p : window->canvas().visibleStore().bitmaps()) {
    auto* view = static_cast<VDevice*>(p);
    if (view->isMissing()) continue;
    auto* device = dynamic_cast<PhysicalDevice*>(view->model());
    if (device != nullptr) {
      EXPECT_TRUE(device->inSync()) << device->displayName();
    }
  }
}

// An automatic refresh waits for nobody: with nobody answering any window, two agent changes one
// after the other are each found by the polling, rediscovered after the countdown and drawn, and
// no window is left waiting. The result of each refresh is on the status line.
TEST_F(Monitoring, AnUnattendedConsoleRediscoversAndDrawsEveryChange) {
  ASSERT_NO_FATAL_FAILURE(openDemo());
  window->settings().iDefaultForwardEvents = 1;  // changes are refreshed automatically
  window->iAutoRefreshSeconds = 1;
  services().setPollingInterval(1);
  const std::size_t opened = driver.opened().size();
  // Each refresh's window must close by itself. One still open a minute after it opened waits
  // for a person: it is counted and closed with OK, so that the test goes on to its end.
  int waitedForAPerson = 0;
  for (int refresh = 0; refresh < 4; ++refresh)
    driver.then([&waitedForAPerson](QDialog& dialog) {
      auto* progress = qobject_cast<discoverProgressWindow*>(&dialog);
      if (progress == nullptr) {
        dialog.reject();
        return;
      }
      QTimer::singleShot(60000, progress, [progress, &waitedForAPerson] {
        ++waitedForAPerson;
        auto* poll = new QTimer(progress);
        QObject::connect(poll, &QTimer::timeout, progress, [progress] {
          if (progress->complete()) progress->findControl<QPushButton>(6004)->click();
        });
        poll->start(50);
      });
    });
  auto settled = [&] {
    return driver.depth() == 0 && !window->iDiscoveryRunning && !window->iAutoRefreshPending &&
           window->iAutoRefreshMessage.isNull();
  };

  // d7 taken out of the loop and d5 broken.
  server->reload(changedLoop(demoScenario()));
  ASSERT_TRUE(within([&] {
    VDevice* d7 = viewOf("d7");
    VDevice* d5 = viewOf("d5");
    return settled() && d7 != nullptr && d7->isMissing() && d5 != nullptr &&
           d5->model()->getAttribute(RDE_RealState) == "0";
  })) << allEntries();
  const std::size_t afterFirst = driver.opened().size();
  EXPECT_GT(afterFirst, opened);

  // The whole loop back, d5 mended.
  server->reload(demoScenario());
  ASSERT_TRUE(within([&] {
    VDevice* d7 = viewOf("d7");
    VDevice* d5 = viewOf("d5");
    return settled() && driver.opened().size() > afterFirst && d7 != nullptr && !d7->isMissing() &&
           d5 != nullptr && d5->model()->getAttribute(RDE_RealState) != "0";
  })) << allEntries();
  for (std::size_t i = opened; i < driver.opened().size(); ++i)
    EXPECT_EQ(driver.opened()[i].className, "kovra::discoverProgressWindow");
  EXPECT_EQ(window->statusBar()->currentMessage().toStdString(),
            window->managementSet().statusText());
  EXPECT_EQ(waitedForAPerson, 0);
}

// A set saved with a host lost is opened while that host's agent answers again: the host is found
// again by the first poll that hears its agent (a connection alone finds no host), and that is
// logged after the entry of the set's opening, not before it.
TEST_F(Monitoring, AHostFoundAgainAsTheSetOpensIsLoggedAfterTheOpening) {
  serve(demoScenario("fault 127.0.0.3 refuse\n"));
  window = std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", kDemoSet.string()},
                                       demoProfile(0));
  discover();
  Host* lost = window->managementSet().host("127.0.0.3");
  ASSERT_NE(lost, nullptr);
  ASSERT_TRUE(lost->isMissing());
  const std::string saved = (folder / "lost.KLS").string();
  window->setFileChooser(
      [&](QWidget*, const QString&, const QString&, const std::string&) { return saved; });
  window->command(140);  // Save As
  ASSERT_TRUE(fs::exists(saved));
  window.reset();

  server->reload(demoScenario());
  window = std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", saved}, demoProfile(0));
  ASSERT_TRUE(window->managementSet().isOpened());
  std::vector<EventEntry> entries;
  std::size_t opening = 0, found = 0;
  // The poll logs the return just after it marks the host.
  ASSERT_TRUE(within([&] {
    entries = eventLog::instance().eventEntries();
    opening = found = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].text.find(resourceText(14172)) != std::string::npos) opening = i;
      if (entries[i].text.find("127.0.0.3: " + resourceText(12135)) != std::string::npos &&
          entries[i].text.find(resourceText(12261)) != std::string::npos)
        found = i;
    }
    return found < entries.size();
  })) << allEntries();
  EXPECT_FALSE(window->managementSet().host("127.0.0.3")->isMissing());
  ASSERT_LT(opening, entries.size()) << allEntries();
  EXPECT_LT(opening, found) << allEntries();
}

// The demo as scripts/run starts it (events forwarded, so the set is discovered as it opens):
// the discovery of the shared loop trips no internal check, no agent is said to have failed
// while both answer, and no host is said to be found again.
TEST_F(Monitoring, TheDemosDiscoveryTripsNoCheckAndLogsNoFailure) {
  // An SNMP agent has the ring enabled, as on a machine set up for forwarding, so that the start
  // has nothing to warn of.
  struct EnabledRing {
    EnabledRing() {
      snmp::closeProcessRing();
      unlink(snmp::ringPath().c_str());
      snmp::enableSNMP();
    }
    ~EnabledRing() {
      snmp::disableSNMP();
      snmp::closeProcessRing();
      unlink(snmp::ringPath().c_str());
    }
  } ring;
  serve(agentsim::Scenario::load(kDemoScenario));
  const std::string profile = demoProfile(1);
  closeProgressWhenDone();
  ITrace::Capture trace;
  window =
      std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", kDemoSet.string()}, profile);
  ASSERT_TRUE(within([&] {
    return !driver.opened().empty() && driver.depth() == 0 && !window->iDiscoveryRunning;
  }));
  ASSERT_EQ(window->canvas().visibleStore().bitmaps().size(), 10u);
  std::string checks;
  for (const std::string& line : trace.lines())
    if (line.find("must be true") != std::string::npos) checks += line + "\n";
  EXPECT_EQ(checks, "");
  EXPECT_EQ(entriesWith("failure for host"), 0u) << allEntries();
  // The shipped set holds no stale state: neither host was missing when it was saved.
  EXPECT_EQ(entriesWith(resourceText(12261)), 0u) << allEntries();
  window.reset();  // before the ring goes
}

// The countdown's zero is told inside the timer's own notification: the window and the timer go
// only after it has returned, and the refresh runs.
TEST_F(Monitoring, TheCountdownsZeroLeavesTheTimerWholeUntilItsNotificationHasReturned) {
  ASSERT_NO_FATAL_FAILURE(openDemo());
  window->settings().iDefaultForwardEvents = 1;
  window->iAutoRefreshSeconds = 1;
  window->dispatchDiscoverEvent(AppWindow::ID_TOPOLOGY_EVENT);
  QPointer<AutoRfrMsg> countdown = window->iAutoRefreshMessage.data();
  ASSERT_FALSE(countdown.isNull());
  QPointer<AutoRefreshTimer> timer = countdown->timer();
  ASSERT_FALSE(timer.isNull());
  timer->stop();  // the test ticks it itself
  closeProgressWhenDone();
  const std::size_t opened = driver.opened().size();
  timer->tick();
  ASSERT_FALSE(timer.isNull());
  EXPECT_EQ(timer->remaining(), timer->startValue());
  EXPECT_FALSE(timer->isRunning());
  EXPECT_FALSE(countdown->isVisible());
  EXPECT_TRUE(window->iAutoRefreshMessage.isNull());
  EXPECT_EQ(WindowLockManager::instance().autoRefreshTimer(), nullptr);
  ASSERT_TRUE(within([&] { return countdown.isNull() && timer.isNull(); }));
  ASSERT_TRUE(within([&] {
    return driver.opened().size() > opened &&
           driver.opened().back().className == "kovra::discoverProgressWindow" &&
           driver.depth() == 0 && !window->iDiscoveryRunning;
  }));
}

// Closing the set, and ending the program, while a poll waits for an agent that does not answer:
// both wait at most for the call's time-out and leave no poll running.
TEST_F(Monitoring, ClosingTheSetOrTheProgramEndsAPollThatWaitsOnADeadAgent) {
  for (const bool program : {false, true}) {
    SCOPED_TRACE(program ? "the program" : "the set");
    setRpcTimeoutBase(1);
    ASSERT_NO_FATAL_FAILURE(openDemo());
    EventServices& polling = services();
    server->hold();  // every call from now on waits unanswered
    ASSERT_TRUE(within([&] { return polling.pollRunning(); }));
    if (program) {
      window.reset();
    } else {
      driver.then(answer(QMessageBox::Yes));
      window->command(130);
      EXPECT_FALSE(window->managementSet().isOpened());
      EXPECT_FALSE(polling.pollRunning());
      EXPECT_EQ(polling.watchedCount(), 0u);
      window.reset();
    }
    server->release();
    server.reset();
    setRpcTimeoutBase(5);
  }
}

// The polling time of the profile reaches the running services when the set is closed and when
// a new one starts.
TEST_F(Monitoring, TheProfilesPollingTimeReachesTheRunningServices) {
  window = std::make_unique<AppWindow>(std::vector<std::string>{"-L"}, demoProfile(0));
  EventServices& polling = services();
  window->settings().iDefaultPollingTime = resourceText(12531);  // 60 seconds
  window->command(105);                                          // New
  EXPECT_EQ(polling.interval(), 60000);
  EXPECT_TRUE(polling.isPolling());
  window->settings().iDefaultPollingTime = resourceText(12535);  // off
  driver.then(answer(QMessageBox::Yes));                         // closed without saving
  window->command(130);
  ASSERT_FALSE(window->managementSet().isOpened());
  EXPECT_FALSE(polling.isPolling());
  window->settings().iDefaultPollingTime = resourceText(12532);  // 180 seconds
  window->command(105);
  EXPECT_EQ(polling.interval(), 180000);
  EXPECT_TRUE(polling.isPolling());
}

}  // namespace
}  // namespace kovra
