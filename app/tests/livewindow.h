#pragma once
// A live-mode main window with a scripted file dialog that discovers from the simulated agent:
// `serve` starts a short-lived agent registered with the port mapper (it holds the registration
// lock while it runs), `discover` runs a discovery command from the window to its end.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "app/appwin.h"
#include "app/tests/scripted.h"
#include "core/eventlog.h"
#include "dialogs/events/discprog.h"
#include "dialogs/tests/uitest.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "tools/agentsim/server.h"

namespace kovra::test {

// The two-loop scenario with its second adapter taken away: that loop is no longer found.
inline agentsim::Scenario withoutSecondLoop() {
  std::ifstream in(std::string(KOVRA_SOURCE_DIR) + "/resources/scenarios/two-loops-drawer.scn");
  std::ostringstream kept;
  for (std::string line; std::getline(in, line);) {
    if (line.find("ssa1") != std::string::npos || line.rfind("cable b", 0) == 0) continue;
    kept << line << '\n';
  }
  return agentsim::Scenario::parse(kept.str(), "two-loops-drawer without ssa1");
}

inline std::size_t adaptersIn(const NetworkImages& set) {
  std::size_t count = 0;
  for (const Network* network : set.allNetworks()) count += network->controllers().size();
  return count;
}

class LiveWindow : public ScriptedWindow {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed"; }
  void SetUp() override {
    setRpcTimeoutBase(5);
    setRpcTimeout(0);
    eventLog::instance().clear();
  }
  void TearDown() override {
    window.reset();
    server.reset();
    noAgent.reset();
    setRpcTimeoutBase(30);
    eventLog::instance().clear();
  }

  // The live window of ScriptedWindow, which polls its sets' agents only at the longest choice
  // of polling time: the tests of other things never meet a poll they did not ask for.
  void start(const std::vector<std::string>& args) {
    ScriptedWindow::start(args);
    window->settings().iDefaultPollingTime = resourceText(12534);
  }

  void serve(agentsim::Scenario scenario) {
    server.reset();
    noAgent.reset();  // the server takes the registration itself
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    server = std::make_unique<agentsim::Server>(std::move(scenario), options);
    server->start();
  }
  void serveFile(const std::string& file) {
    serve(agentsim::Scenario::load(std::string(KOVRA_SOURCE_DIR) + "/resources/scenarios/" + file));
  }
  // Stops the agent. Until the next serve() the port mapper's registration stays held, so no other
  // test program's simulated agent answers for these hosts either: they really have none.
  void stopServing() {
    server.reset();
    if (!noAgent) noAgent = std::make_unique<agentsim::RegistrationLock>();
  }

  // New in live mode with the hosts given (the hosts window New opens is closed at once). A set
  // that is open must have been let go: the caller queues the answer to the question first.
  void newLiveSet(const std::vector<std::string>& hosts) {
    window->command(105);
    for (const std::string& host : hosts)
      ASSERT_NE(window->managementSet().addHost(host), nullptr) << host;
  }

  // Runs the discovery command; its progress window is closed once the discovery and its
  // processing have ended.
  void discover(int command = 410) {
    const std::size_t before = driver.opened().size();
    closeProgressWhenDone();
    window->command(command);
    ASSERT_TRUE(eventuallyGui([&] {
      return driver.opened().size() > before && driver.depth() == 0 && !window->iDiscoveryRunning;
    }));
  }

  // The progress window's step: OK once the discovery and its processing have ended. With
  // `heldTurns`, the agent holds its answers until the event loop has turned that often with the
  // discovery running, which it can only do when the discovery does not block the window.
  void closeProgressWhenDone(int heldTurns = 0) {
    if (heldTurns > 0) server->hold();
    driver.then([this, heldTurns](QDialog& dialog) {
      auto* progress = qobject_cast<discoverProgressWindow*>(&dialog);
      const auto* box = qobject_cast<QMessageBox*>(&dialog);
      ASSERT_NE(progress, nullptr) << "a window other than the discovery's came: "
                                   << dialog.windowTitle().toStdString() << ": "
                                   << (box != nullptr ? box->text().toStdString() : "");
      auto* poll = new QTimer(&dialog);
      QObject::connect(poll, &QTimer::timeout, &dialog, [this, progress, poll, heldTurns] {
        if (turnsWhileOpen < heldTurns) {
          if (window->iDiscoveryRunning && ++turnsWhileOpen == heldTurns) server->release();
          return;
        }
        if (!progress->complete() || window->iDiscoveryRunning) return;
        poll->stop();
        progress->findControl<QPushButton>(6004)->click();
      });
      poll->start(5);
    });
  }

  std::unique_ptr<agentsim::Server> server;
  std::unique_ptr<agentsim::RegistrationLock> noAgent;
  int turnsWhileOpen = 0;
};

}  // namespace kovra::test
