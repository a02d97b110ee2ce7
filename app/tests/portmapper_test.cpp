// A live set opened through the real main window while the port mapper stops answering (its
// process stopped with kill -STOP), in a network of the test's own whose rpcbind is the test's:
// the connection tests of every host wait side by side.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/tests/apptest.h"
#include "app/tests/ownnetwork.h"
#include "app/tests/resolverns.h"
#include "core/eventlog.h"
#include "dialogs/testing/modaldriver.h"
#include "model/host/host.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

// The two-host live set the many-host set is made from.
constexpr const char* kSetOfTwoHosts = KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS";

// The rpcbind of the test's own network: the one process of that name there. 0 when none.
pid_t rpcbindOfTheNetwork() {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string name;
    std::ifstream(entry.path() / "comm") >> name;
    if (name == "rpcbind") return static_cast<pid_t>(std::stoi(pid));
  }
  return 0;
}

// Whether the process is stopped, as the system says.
bool stoppedNow(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'T';
}

class StoppedPortMapper : public testing::Test {
 protected:
  void TearDown() override {
    window.reset();
    if (rpcbind > 0) kill(rpcbind, SIGCONT);
    setRpcTimeoutBase(30);
    eventLog::instance().clear();
  }

  std::filesystem::path folder = test::testFolder();
  test::ModalDriver driver;
  std::unique_ptr<AppWindow> window;
  pid_t rpcbind = 0;
};

// The 250-host set opened with the port mapper stopped: every host is logged lost, once, within
// one call's time-out and five seconds of the window's coming up with the set open (the tests
// begin before). Eight tests at a time, each waiting its time-out, would lose eight hosts per
// time-out, the last after fifty of them.
TEST_F(StoppedPortMapper, EveryHostOfALargeSetIsLostWithinOneTimeOutOfTheOpening) {
  if (!test::inOwnNetwork()) {
    ASSERT_NO_FATAL_FAILURE(test::runAgainInOwnNetwork());
    return;
  }
  const std::string set = test::manyHostSet(folder, kSetOfTwoHosts);
  const std::string profile = test::profileWithRules(folder);
  {
    DefaultSettings settings(profile);
    settings.iDefaultForwardEvents = 0;                  // no discovery at the opening
    settings.iDefaultPollingTime = resourceText(12534);  // nor a poll meanwhile
    settings.save();
  }
  constexpr std::uint32_t kTimeOut = 5;
  setRpcTimeoutBase(kTimeOut);
  rpcbind = rpcbindOfTheNetwork();
  ASSERT_GT(rpcbind, 0);
  ASSERT_EQ(kill(rpcbind, SIGSTOP), 0);
  while (!stoppedNow(rpcbind)) usleep(1000);
  eventLog::instance().clear();

  window = std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", set}, profile);
  ASSERT_TRUE(window->managementSet().isOpened());
  const auto opened = std::chrono::steady_clock::now();
  const std::vector<Host*> hosts = window->managementSet().hosts().elements();
  ASSERT_EQ(hosts.size(), 250u);
  const auto allLost = [&] {
    return std::all_of(hosts.begin(), hosts.end(), [](Host* host) { return host->isMissing(); });
  };
  while (!allLost() &&
         std::chrono::steady_clock::now() < opened + std::chrono::seconds(kTimeOut + 5))
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  std::size_t lostCount = 0;
  for (Host* host : hosts) lostCount += host->isMissing() ? 1 : 0;
  EXPECT_EQ(lostCount, hosts.size());

  // One loss logged for each, naming the port mapper's silence, and nothing else of the hosts.
  std::map<std::string, std::vector<std::string>> logged;
  for (const LoggedEvent& entry : eventLog::instance().entries()) {
    const std::string text = entry.text();
    const std::size_t colon = text.find(": ");
    if (colon != std::string::npos) logged[text.substr(0, colon)].push_back(text);
  }
  const std::string loss = " " + resourceText(12270) + " (rpc: port mapper failure - timed out)";
  for (Host* host : hosts) {
    const std::string name = host->nameOr("");
    ASSERT_EQ(logged[name].size(), 1u) << name;
    const std::string& text = logged[name].front();
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), loss.size())), loss) << text;
  }
}

}  // namespace
}  // namespace kovra
