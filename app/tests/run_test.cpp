// scripts/run, the README's way to start kovra, under a virtual X display.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/tests/apptest.h"
#include "app/tests/program.h"
#include "platform/restext.h"

namespace kovra {
namespace {

// The pids of the processes descended from `root`, with their command names.
std::map<pid_t, std::string> descendantsOf(pid_t root) {
  std::map<pid_t, std::pair<pid_t, std::string>> all;  // pid -> parent, name
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t parent;
    rest >> state >> parent;
    all[std::stoi(name)] = {parent, line.substr(open + 1, close - open - 1)};
  }
  std::map<pid_t, std::string> found;
  for (const auto& [pid, info] : all) {
    for (pid_t up = info.first; up > 1 && all.count(up); up = all[up].first) {
      if (up == root) {
        found[pid] = info.second;
        break;
      }
    }
  }
  return found;
}

bool alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

TEST(RunScript, StartsTheSimulatedAgentAndKovraAndStopsBothWhenTheWindowCloses) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run") || !std::filesystem::exists("/usr/bin/Xvfb"))
    GTEST_SKIP() << "no virtual X display here (scripts/setup installs one)";
  auto folder = test::testFolder();
  // The script builds into (and runs from) this test's own build, which is up to date.
  test::Program run(folder,
                    {"-a", "-s", "-screen 0 1280x1024x24", KOVRA_SOURCE_DIR "/scripts/run"},
                    {{"KOVRA_RUN_BUILD", KOVRA_BINARY_DIR}, {"QT_QPA_PLATFORM", "xcb"}},
                    "/usr/bin/xvfb-run");
  ASSERT_TRUE(run.started());
  // The script first checks that the build is up to date; on a loaded machine that takes a while.
  ASSERT_TRUE(run.waitForTrace(" AppWindow - started: " + resourceText(16602) + "\n",
                               std::chrono::seconds(240)))
      << run.outText() << run.errText();
  std::map<pid_t, std::string> children = descendantsOf(run.pid());
  pid_t kovra = 0, agent = 0;
  for (const auto& [pid, name] : children) {
    if (name == "kovra") kovra = pid;
    if (name == "agentsim") agent = pid;
  }
  ASSERT_NE(kovra, 0) << testing::PrintToString(children);
  ASSERT_NE(agent, 0) << testing::PrintToString(children);
  EXPECT_NE(run.outText().find("run: simulated agents on 127.0.0.2 127.0.0.3"), std::string::npos)
      << run.outText();

  ::kill(kovra, SIGTERM);  // the window closes as when the user closes it
  EXPECT_GE(run.wait(), 0) << run.errText();
  // xvfb-run signals its X server without waiting for it: give what is going a bounded while.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto anyAlive = [&] {
    for (const auto& [pid, name] : children)
      if (alive(pid)) return true;
    return false;
  };
  while (anyAlive() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (const auto& [pid, name] : children) EXPECT_FALSE(alive(pid)) << name << " " << pid;
}

}  // namespace
}  // namespace kovra
