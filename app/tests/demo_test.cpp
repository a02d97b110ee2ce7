// The demo that scripts/run starts: the shipped live set of the demo scenario's hosts and the
// profile it runs with. Both files are written by the program itself; run this test program with
// KOVRA_WRITE_DEMO=1 to write them again into resources/demo after the file formats change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "app/appwin.h"
#include "app/tests/apptest.h"
#include "app/tests/program.h"
#include "app/tests/resolverns.h"
#include "app/tests/scripted.h"
#include "canvas/canvas.h"
#include "canvas/vnetwork.h"
#include "core/eventlog.h"
#include "dialogs/events/discprog.h"
#include "dialogs/events/evmsg.h"
#include "dialogs/tests/uitest.h"
#include "model/host/host.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "snmpagent/sharedmem.h"
#include "tools/agentsim/server.h"

namespace kovra {
namespace {

namespace fs = std::filesystem;

const fs::path kDemoFolder = KOVRA_SOURCE_DIR "/resources/demo";
const fs::path kDemoSet = kDemoFolder / "demo.kls";
const fs::path kDemoProfile = kDemoFolder / "kovra.ini";
const fs::path kDemoScenario = KOVRA_SOURCE_DIR "/resources/scenarios/shared-loop.scn";

// The hosts the scenario's agent answers for, in the scenario's order.
std::vector<std::string> scenarioHosts() {
  std::ifstream in(kDemoScenario);
  std::vector<std::string> hosts;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("host ", 0) == 0) hosts.push_back(line.substr(5));
  return hosts;
}

std::set<std::string> hostsOf(AppWindow& window) {
  const StringColl& names = window.managementSet().hostNames();
  return {names.begin(), names.end()};
}

// The lines of a management-set file without its checksum and its time of saving.
std::vector<std::string> withoutSaveTime(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("checksum: ", 0) != 0 && line.rfind("iLastSaveTime: ", 0) != 0)
      lines.push_back(line);
  return lines;
}

bool writeWanted() {
  const char* wanted = std::getenv("KOVRA_WRITE_DEMO");
  return wanted != nullptr && *wanted != '\0' && std::string(wanted) != "0";
}

class DemoSet : public test::ScriptedWindow {
 protected:
  // The demo's profile forwards events: an SNMP agent has the ring enabled, as on a machine set up
  // for forwarding, so that the start has nothing to warn of.
  void SetUp() override {
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
    snmp::enableSNMP();
  }
  void TearDown() override {
    window.reset();
    snmp::disableSNMP();
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
    server.reset();
    setRpcTimeoutBase(30);
    eventLog::instance().clear();
  }

  // A profile in the test folder as the demo's, with the rules folder this build ships.
  std::string demoProfile() {
    const std::string profile = (folder / "demo.ini").string();
    fs::copy_file(kDemoProfile, profile, fs::copy_options::overwrite_existing);
    writeRulesDirectory(profile, fs::path(test::kShippedRules).parent_path().string());
    return profile;
  }

  void serveScenario() {
    ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed";
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;  // holds the registration for the server's life
    server = std::make_unique<agentsim::Server>(agentsim::Scenario::load(kDemoScenario.string()),
                                                options);
    server->start();
  }

  std::unique_ptr<agentsim::Server> server;
};

// The set is made as a user makes it (New, the scenario's hosts, Save As, their agents running)
// and the shipped one holds the same hosts, none of them missing; the profile is the program's
// own with events forwarded.
TEST_F(DemoSet, TheShippedFilesAreTheOnesTheProgramWritesForTheScenario) {
  const std::vector<std::string> hosts = scenarioHosts();
  ASSERT_EQ(hosts.size(), 2u);
  ASSERT_NO_FATAL_FAILURE(serveScenario());
  start({"-L"});
  window->command(105);  // New: the hosts window it opens is closed at once
  for (const std::string& host : hosts) ASSERT_NE(window->managementSet().addHost(host), nullptr);
  // The log of adding the hosts is not part of the demo (the user clears it before saving).
  eventLog::instance().clear();
  picks = {(folder / "demo").string()};
  window->command(140);
  const fs::path written = folder / "demo.KLS";
  ASSERT_TRUE(fs::exists(written));

  DefaultSettings demoSettings((folder / "written.ini").string());
  demoSettings.iDefaultForwardEvents = 1;
  demoSettings.save();

  if (writeWanted()) {
    fs::create_directories(kDemoFolder);
    fs::copy_file(written, kDemoSet, fs::copy_options::overwrite_existing);
    fs::copy_file(folder / "written.ini", kDemoProfile, fs::copy_options::overwrite_existing);
  }

  // The shipped set is the written one but for when it was written (and so its checksum): it
  // holds no state of another moment, such as hosts missing then.
  EXPECT_EQ(withoutSaveTime(kDemoSet), withoutSaveTime(written));

  // The shipped set opens from the command line in live mode with exactly those hosts.
  window.reset();
  const std::size_t before = driver.opened().size();
  start({"-L", "-F", kDemoSet.string()});
  EXPECT_TRUE(window->managementSet().isOpened());
  EXPECT_EQ(hostsOf(*window), std::set<std::string>(hosts.begin(), hosts.end()));
  EXPECT_EQ(driver.opened().size(), before) << driver.opened().back().text;

  // The shipped profile forwards events and names no rules folder of any one machine.
  DefaultSettings shipped(kDemoProfile.string());
  EXPECT_EQ(shipped.iDefaultForwardEvents, 1);
  EXPECT_EQ(readRulesDirectory(kDemoProfile.string()), "");
}

// With events forwarded, a live set opened from the command line is discovered at once and
// drawn; without, it is only opened.
TEST_F(DemoSet, ALiveSetOpenedAtStartIsDiscoveredWhenEventsAreForwarded) {
  setRpcTimeoutBase(5);
  eventLog::instance().clear();
  serveScenario();
  struct Case {
    int forward;
    bool discovered;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.forward);
    const std::string profile = demoProfile();
    {
      DefaultSettings settings(profile);
      settings.iDefaultForwardEvents = c.forward;
      settings.save();
    }
    const std::size_t before = driver.opened().size();
    bool progressDone = false;
    if (c.discovered) {
      // The progress window is closed once the discovery and its processing have ended.
      driver.then([&](QDialog& dialog) {
        auto* progress = qobject_cast<discoverProgressWindow*>(&dialog);
        ASSERT_NE(progress, nullptr);
        auto* poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, &dialog, [&, progress, poll] {
          if (!progress->complete() || window->iDiscoveryRunning) return;
          poll->stop();
          progressDone = true;
          progress->findControl<QPushButton>(6004)->click();
        });
        poll->start(5);
      });
    }
    window = std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", kDemoSet.string()},
                                         profile);
    EXPECT_EQ(window->iDiscoveryRunning.load(), c.discovered);
    if (c.discovered) {
      ASSERT_TRUE(test::eventuallyGui([&] { return progressDone && driver.depth() == 0; }));
      ASSERT_GT(driver.opened().size(), before);
      EXPECT_EQ(driver.opened()[before].className, "kovra::discoverProgressWindow");
      std::size_t adapters = 0;
      for (const Network* network : window->managementSet().allNetworks())
        adapters += network->controllers().size();
      EXPECT_EQ(adapters, 2u);
      // The scenario's two adapters and eight disks are on the drawing.
      EXPECT_EQ(window->canvas().visibleStore().bitmaps().size(), 10u);
    } else {
      QApplication::processEvents();
      EXPECT_EQ(driver.opened().size(), before);
      EXPECT_TRUE(window->canvas().visibleStore().bitmaps().empty());
    }
    window.reset();
  }
}

// The demo as a program: a stop signal (the desktop closing the window) ends it while the
// finished discovery's window still waits for its OK.
TEST_F(DemoSet, AStopSignalEndsTheProgramWhileTheDiscoverysWindowIsOpen) {
  serveScenario();
  test::Program kovra(folder, {"-L", "-F", kDemoSet.string()}, {{"KOVRA_INI", demoProfile()}});
  ASSERT_TRUE(kovra.started());
  ASSERT_TRUE(kovra.waitForTrace(" AppWindow - discover Complete - returned from process Discover"))
      << kovra.errText() << kovra.traceText();
  EXPECT_EQ(kovra.stop(), 0) << kovra.errText();
}

// In the child of a death test, in a network of its own where no agent answers: the shipped demo
// set opened in live mode with a fresh profile (events not forwarded). Once both hosts are known
// lost, no window claims that an agent reported a change, and the drawing says what to do. Ends
// the process: status 0 when all held, else 1 with what did not on standard error.
[[noreturn]] void theDemoWithoutAgentsSaysWhatToDo(const char* folderName) {
  std::string problems;
  const auto expect = [&problems](bool held, const std::string& what) {
    if (!held) problems += what + "\n";
  };
  const fs::path folder(folderName);
  const std::string resolvConf = (folder / "resolv.conf").string();
  std::ofstream(resolvConf) << "nameserver 127.0.0.1\n";
  if (!test::ownNetwork(resolvConf.c_str(), false)) {
    std::cerr << "no network of the test's own\n";
    ::_exit(1);
  }
  {
    test::ModalDriver driver;
    AppWindow window({"-L", "-F", kDemoSet.string()}, test::profileWithRules(folder));
    window.show();
    const std::vector<Host*>& hosts = window.managementSet().hosts().elements();
    expect(test::eventuallyGui([&] {
             return std::all_of(hosts.begin(), hosts.end(),
                                [](const Host* host) { return host->isMissing(); });
           }),
           "the demo's hosts were not found lost");
    // What the loss posted has been handled.
    for (int i = 0; i < 50; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    expect(window.iEventMessage.isNull() || !window.iEventMessage->isVisible(),
           "a window says the agents reported a change");
    for (const auto& opened : driver.opened())
      problems += "a box opened: " + opened.className + " " + opened.text + "\n";
    QLabel* hint = window.emptySetHint();
    expect(hint != nullptr && hint->isVisible(), "the drawing does not say what to do");
    if (hint != nullptr)
      expect(hint->text().toStdString() == resourceText(16672),
             "the drawing says: " + hint->text().toStdString());
  }
  std::cerr << problems;
  ::_exit(problems.empty() ? 0 : 1);
}

// The shipped demo opened with a fresh profile and no agent running: nothing claims a change no
// agent reported, and the window says what to do (discover, or start the simulated agent).
TEST(DemoWithoutAgents, SaysWhatToDoAndClaimsNoChange) {
  if (!test::namespacesCanBeMade())
    GTEST_SKIP() << "no network and mount namespaces can be made here";
  auto folder = test::testFolder();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(theDemoWithoutAgentsSaysWhatToDo(folder.c_str()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kovra
