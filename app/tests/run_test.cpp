// scripts/run, the README's way to start kovra, under a virtual X display, driven by key presses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "app/settings.h"
#include "app/tests/apptest.h"
#include "app/tests/program.h"
#include "app/tests/resolverns.h"
#include "canvas/base/pictures.h"
#include "platform/restext.h"
#include "platform/startup.h"
#include "snmpagent/sharedmem.h"

namespace kovra {
namespace {

namespace fs = std::filesystem;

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

// The last argument of a running process's command line.
std::string lastArgumentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string last;
  for (std::string argument; std::getline(in, argument, '\0');) last = argument;
  return last;
}

bool alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Whether a child of this process has ended (gone, or a zombie not yet waited for).
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

// One variable of a running process's environment; empty when it has none.
std::string environmentOf(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  for (std::string entry; std::getline(in, entry, '\0');)
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
  return std::string();
}

// The user's keyboard on the display the program runs on: xdotool sends real key presses
// (XTEST), as a user typing does.
class Keyboard {
 public:
  Keyboard(std::filesystem::path folder, pid_t program)
      : iFolder(std::move(folder)),
        iProgram(program),
        iEnvironment{{"DISPLAY", environmentOf(program, "DISPLAY")},
                     {"XAUTHORITY", environmentOf(program, "XAUTHORITY")}} {}

  bool hasDisplay() const { return !iEnvironment.at("DISPLAY").empty(); }

  // Runs xdotool with the arguments; its standard output, or nullopt when it failed.
  std::optional<std::string> run(const std::vector<std::string>& arguments) {
    std::filesystem::path folder = iFolder / ("xdotool-" + std::to_string(++iRuns));
    std::filesystem::create_directories(folder);
    test::Program xdotool(folder, arguments, iEnvironment, "/usr/bin/xdotool");
    if (!xdotool.started() || xdotool.wait(std::chrono::seconds(120)) != 0) return std::nullopt;
    return xdotool.outText();
  }

  // The program's visible window whose title matches the pattern, when there is one now.
  std::optional<std::string> window(const std::string& titlePattern) {
    std::optional<std::string> found = run({"search", "--all", "--onlyvisible", "--pid",
                                            std::to_string(iProgram), "--name", titlePattern});
    if (!found || found->empty()) return std::nullopt;
    return found->substr(0, found->find('\n'));
  }

  // Until such a window is there (or gone), for a bounded while.
  bool waitFor(const std::string& titlePattern, bool there = true) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window(titlePattern).has_value() != there) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  }

  // Gives the keyboard to the program's visible window whose title matches the pattern.
  bool focus(const std::string& titlePattern) {
    std::optional<std::string> found = window(titlePattern);
    return found && run({"windowfocus", "--sync", *found}).has_value();
  }

  // Repeats a gesture until it has shown (or closed) the window it is for: on a loaded machine a
  // key can come before the menu it is meant for has opened, and then it does nothing.
  bool untilWindow(const std::function<bool()>& gesture, const std::string& titlePattern,
                   bool there = true) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      if (window(titlePattern).has_value() == there) return true;
      if (gesture() && waitFor(titlePattern, there)) return true;
    }
    return false;
  }

  bool keys(const std::vector<std::string>& names) {
    std::vector<std::string> arguments = {"key", "--delay", "200"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    return run(arguments).has_value();
  }

  bool type(const std::string& text) { return run({"type", "--delay", "20", text}).has_value(); }

  // The window that has the keyboard now, with its title (for a failure's message).
  std::string focused() {
    std::optional<std::string> found = run({"getwindowfocus", "getwindowname"});
    std::optional<std::string> id = run({"getwindowfocus"});
    auto line = [](const std::optional<std::string>& s) {
      return s ? s->substr(0, s->find('\n')) : std::string("?");
    };
    return line(id) + " " + line(found);
  }

  // Return in the window whose title matches the pattern once the window manager has given it
  // the keyboard, until the window has closed.
  bool returnOnceFocused(const std::string& titlePattern) {
    return untilWindow(
        [&] {
          const std::optional<std::string> box = window(titlePattern);
          return box && waitForFocus(*box) && keys({"Return"});
        },
        titlePattern, false);
  }

  // Until the keyboard is on the window, for a bounded while.
  bool waitForFocus(const std::string& window) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      std::optional<std::string> id = run({"getwindowfocus"});
      if (id && id->substr(0, id->find('\n')) == window) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

 private:
  std::filesystem::path iFolder;
  pid_t iProgram;
  std::map<std::string, std::string> iEnvironment;
  int iRuns = 0;
};

// How many lines of the scenario describe a thing of this kind ("adapter", "disk", ...).
std::size_t scenarioCount(const std::string& kind) {
  std::ifstream in(KOVRA_SOURCE_DIR "/resources/scenarios/shared-loop.scn");
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(kind + " ", 0) == 0) ++count;
  return count;
}

// The regions of one colour in the picture that are at least `least` pixels large (4-connected).
std::size_t regionsOf(const QImage& picture, QRgb colour, int least) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  std::vector<bool> seen(static_cast<std::size_t>(image.width()) * image.height(), false);
  auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * image.width() + x; };
  std::size_t regions = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (seen[at(x, y)] || (image.pixel(x, y) & 0xffffff) != (colour & 0xffffff)) continue;
      int size = 0;
      std::vector<std::pair<int, int>> todo = {{x, y}};
      seen[at(x, y)] = true;
      while (!todo.empty()) {
        auto [px, py] = todo.back();
        todo.pop_back();
        ++size;
        const std::pair<int, int> next[] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
        for (auto [nx, ny] : next) {
          if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height()) continue;
          if (seen[at(nx, ny)] || (image.pixel(nx, ny) & 0xffffff) != (colour & 0xffffff)) continue;
          seen[at(nx, ny)] = true;
          todo.push_back({nx, ny});
        }
      }
      if (size >= least) ++regions;
    }
  }
  return regions;
}

// The colour that fills most of a device picture of the program's own (its body), and how many
// pixels of it the picture holds.
std::pair<QRgb, int> bodyOf(int pictureId) {
  const QImage picture = PictureSet().image(pictureId).convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y) & 0xffffff];
  counts.erase(qRgb(0, 255, 255) & 0xffffff);  // the key colour around the device
  auto most = std::max_element(counts.begin(), counts.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  return *most;
}

// The README's way to run kovra, as a user runs it: the demo set's hosts are discovered, the
// picture of the drawing is saved through the File menu, the window is closed and nothing the
// script started is left running.
TEST(RunScript, DiscoversTheDemoSavesItsPictureAndStopsEverythingWhenTheWindowCloses) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run") || !std::filesystem::exists("/usr/bin/Xvfb"))
    GTEST_SKIP() << "no virtual X display here (scripts/setup installs one)";
  if (!std::filesystem::exists("/usr/bin/xdotool"))
    GTEST_SKIP() << "no xdotool to type with (scripts/setup installs it)";
  auto folder = test::testFolder();
  // The script builds into (and runs from) this test's own build, which is up to date. With no
  // profile named it runs the demo with the demo's own profile.
  test::Program run(
      folder, {"-a", "-s", "-screen 0 1280x1024x24", KOVRA_SOURCE_DIR "/scripts/run"},
      {{"KOVRA_RUN_BUILD", KOVRA_BINARY_DIR}, {"QT_QPA_PLATFORM", "xcb"}, {"KOVRA_INI", ""}},
      "/usr/bin/xvfb-run");
  ASSERT_TRUE(run.started());
  // The script first checks that the build is up to date; on a loaded machine that takes a while.
  ASSERT_TRUE(run.waitForTrace(" AppWindow - discover Complete - returned from process Discover",
                               std::chrono::seconds(900)))
      << run.outText() << run.errText() << run.traceText();
  std::map<pid_t, std::string> children = descendantsOf(run.pid());
  pid_t kovra = 0, agent = 0;
  for (const auto& [pid, name] : children) {
    if (name == "kovra") kovra = pid;
    if (name == "agentsim") agent = pid;
  }
  ASSERT_NE(kovra, 0) << testing::PrintToString(children);
  ASSERT_NE(agent, 0) << testing::PrintToString(children);
  // Where the system gives large pages on request, the program started again asking for them.
  if (largePageMode() == "madvise") {
    EXPECT_NE(environmentOf(kovra, "GLIBC_TUNABLES").find("glibc.malloc.hugetlb=1"),
              std::string::npos);
  }
  EXPECT_NE(run.outText().find("run: simulated agents on 127.0.0.2 127.0.0.3"), std::string::npos)
      << run.outText();
  // The build tool's own output reaches the user (here it has nothing to do).
  EXPECT_NE(run.outText().find("ninja: "), std::string::npos) << run.outText();
  // kovra opens a copy of the demo set that the script names, never the checkout's file, which a
  // save would change.
  const std::string opened = lastArgumentOf(kovra);
  EXPECT_NE(fs::weakly_canonical(opened),
            fs::weakly_canonical(KOVRA_SOURCE_DIR "/resources/demo/demo.kls"));
  EXPECT_EQ(fs::path(opened).filename(), "demo.kls");
  EXPECT_TRUE(fs::exists(opened)) << opened;
  EXPECT_NE(run.outText().find(opened), std::string::npos) << run.outText();

  // The user closes the finished discovery's window and saves the picture: File, Picture, BMP
  // Picture, a name typed into the file dialog.
  Keyboard keyboard(folder, kovra);
  ASSERT_TRUE(keyboard.hasDisplay());
  const std::string progress = "^" + resourceText(14189) + "$";
  const std::string main = "^" + resourceText(16627) + ".*demo\\.kls";
  const std::string saveDialog = "^" + resourceText(16640) + "$";
  ASSERT_TRUE(keyboard.waitFor(progress));
  ASSERT_TRUE(keyboard.untilWindow(
      [&] { return keyboard.focus(progress) && keyboard.keys({"Return"}); }, progress, false));
  ASSERT_TRUE(keyboard.untilWindow(
      [&] {
        return keyboard.focus(main) && keyboard.keys({"Escape", "Escape"}) &&
               keyboard.keys({"alt+f"}) && keyboard.keys({"i"}) && keyboard.keys({"b"});
      },
      saveDialog));
  const std::string picture = (folder / "demo.BMP").string();
  ASSERT_TRUE(keyboard.untilWindow(
      [&] {
        return keyboard.focus(saveDialog) && keyboard.keys({"ctrl+a"}) && keyboard.type(picture) &&
               keyboard.keys({"Return"});
      },
      saveDialog, false));
  // The name is taken (an empty file) before the picture is written beside it and put in its
  // place: wait for the picture itself.
  QImage drawn;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!drawn.load(QString::fromStdString(picture), "BMP") &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(drawn.isNull()) << run.traceText();

  // The picture shows the scenario's devices: the body of an adapter's card for each adapter,
  // the body of a disk's drum for each disk.
  const auto [disk, diskPixels] = bodyOf(9000);
  const auto [adapter, adapterPixels] = bodyOf(9050);
  ASSERT_NE(disk, adapter);
  EXPECT_EQ(regionsOf(drawn, adapter, adapterPixels / 2), scenarioCount("adapter"));
  EXPECT_EQ(regionsOf(drawn, disk, diskPixels / 2), scenarioCount("disk"));

  ::kill(kovra, SIGTERM);  // the window closes as when the user closes it
  EXPECT_GE(run.wait(), 0) << run.errText();
  // xvfb-run signals its X server without waiting for it: give what is going a bounded while.
  until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto anyAlive = [&] {
    for (const auto& [pid, name] : children)
      if (alive(pid)) return true;
    return false;
  };
  while (anyAlive() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (const auto& [pid, name] : children) EXPECT_FALSE(alive(pid)) << name << " " << pid;
}

// In the child, before scripts/run replaces it: a network and mount namespace of its own, as a
// fresh machine without a display has: the loopback up, an empty /run (no port mapper runs
// there: the script starts one), and no xvfb-run to call (the empty file `empty` bound over it,
// which runs nothing). System calls only: the test runs threads.
bool freshMachineWithoutXvfbRun(const char* empty) {
  if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (::mount("none", "/run", "tmpfs", 0, "mode=755") != 0) return false;
  const int control = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq loopback{};
  std::strcpy(loopback.ifr_name, "lo");
  if (control < 0 || ::ioctl(control, SIOCGIFFLAGS, &loopback) != 0) return false;
  loopback.ifr_flags |= IFF_UP;
  if (::ioctl(control, SIOCSIFFLAGS, &loopback) != 0) return false;
  ::close(control);
  struct stat there {};
  return ::stat("/usr/bin/xvfb-run", &there) != 0 ||
         ::mount(empty, "/usr/bin/xvfb-run", nullptr, MS_BIND, nullptr) == 0;
}

// The README's first command on a machine without a display and without xvfb-run: the script
// runs the demo on a virtual display of its own, says so and how to end it, saves a picture of
// kovra's window showing the drawn loop, and Ctrl+C (SIGINT to its process group, as a terminal
// sends it) ends it with nothing it started left running and its scratch folder gone.
TEST(RunScript, WithoutADisplayRunsTheDemoOnADisplayOfItsOwnAndSavesAPictureOfTheLoop) {
  for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xwdtopnm"})
    if (!fs::exists(program))
      GTEST_SKIP() << "no " << program << " here (scripts/setup installs it)";
  if (::geteuid() != 0 || !test::namespacesCanBeMade())
    GTEST_SKIP() << "no network and mount namespaces can be made here (the script starts rpcbind)";
  auto folder = test::testFolder();
  const std::string empty = (folder / "no-xvfb-run").string();
  std::ofstream(empty).close();
  const fs::path picture = folder / "window.png";
  test::Program run(folder, {},
                    {{"DISPLAY", ""},
                     {"WAYLAND_DISPLAY", ""},
                     {"QT_QPA_PLATFORM", ""},
                     {"XAUTHORITY", ""},
                     {"KOVRA_INI", ""},
                     {"KOVRA_RUN_BUILD", KOVRA_BINARY_DIR},
                     {"KOVRA_RUN_PICTURE", picture.string()}},
                    KOVRA_SOURCE_DIR "/scripts/run", freshMachineWithoutXvfbRun, empty.c_str());
  ASSERT_TRUE(run.started());
  const std::string told =
      "run: a picture of kovra's window with the drawn loop: " + picture.string();
  // The script checks the build first; on a loaded machine that takes a while.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(900);
  while (run.outText().find(told) == std::string::npos &&
         std::chrono::steady_clock::now() < until && !ended(run.pid()) &&
         run.errText().find("run: no picture") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_NE(run.outText().find(told), std::string::npos) << run.outText() << run.errText();
  EXPECT_NE(run.outText().find("run: no display here (DISPLAY is not set): kovra runs on a virtual "
                               "display of its own,"),
            std::string::npos)
      << run.outText();
  EXPECT_NE(run.outText().find("run: end it with Ctrl+C (or: kill -INT " +
                               std::to_string(run.pid()) + ")."),
            std::string::npos)
      << run.outText();
  std::map<pid_t, std::string> children = descendantsOf(run.pid());
  pid_t kovra = 0;
  for (const auto& [pid, name] : children)
    if (name == "kovra") kovra = pid;
  ASSERT_NE(kovra, 0) << testing::PrintToString(children);
  const fs::path scratch = fs::path(lastArgumentOf(kovra)).parent_path();
  ASSERT_TRUE(fs::is_directory(scratch)) << scratch;

  // The picture shows the scenario's devices, as the demo draws them: the body of an adapter's
  // card for each adapter, the body of a disk's drum for each disk.
  QImage drawn;
  ASSERT_TRUE(drawn.load(QString::fromStdString(picture.string()), "PNG")) << picture;
  const auto [disk, diskPixels] = bodyOf(9000);
  const auto [adapter, adapterPixels] = bodyOf(9050);
  EXPECT_EQ(regionsOf(drawn, adapter, adapterPixels / 2), scenarioCount("adapter"));
  EXPECT_EQ(regionsOf(drawn, disk, diskPixels / 2), scenarioCount("disk"));

  ASSERT_EQ(::kill(-run.pid(), SIGINT), 0);
  EXPECT_EQ(run.wait(), 130) << run.errText();
  until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto anyAlive = [&] {
    for (const auto& [pid, name] : children)
      if (alive(pid)) return true;
    return false;
  };
  while (anyAlive() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (const auto& [pid, name] : children) EXPECT_FALSE(alive(pid)) << name << " " << pid;
  EXPECT_FALSE(fs::exists(scratch)) << scratch;
}

// A display of the test's own with a window manager on it, as a user's desktop has: Xvfb on a
// free display number it chooses itself, openbox managing its windows. Both stop when it goes.
class DesktopDisplay {
 public:
  explicit DesktopDisplay(const fs::path& folder)
      : iServer(madeFolder(folder / "xvfb"),
                {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {},
                "/usr/bin/Xvfb") {
    // The server writes its display number once it takes connections.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (iServer.started() && std::chrono::steady_clock::now() < until) {
      const std::string out = iServer.outText();
      if (out.find('\n') != std::string::npos) {
        iDisplay = ":" + out.substr(0, out.find('\n'));
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (iDisplay.empty()) return;
    // Its settings and cache in the test's folder, not the user's; it says when it has taken
    // over the screen by making the file.
    const fs::path ready = folder / "openbox" / "ready";
    iManager.emplace(
        madeFolder(folder / "openbox"),
        std::vector<std::string>{"--sm-disable", "--startup", "touch '" + ready.string() + "'"},
        std::map<std::string, std::string>{
            {"DISPLAY", iDisplay},
            {"XDG_CONFIG_HOME", (folder / "openbox" / "config").string()},
            {"XDG_CACHE_HOME", (folder / "openbox" / "cache").string()},
            {"XDG_DATA_HOME", (folder / "openbox" / "data").string()}},
        "/usr/bin/openbox");
    until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (iManager->started() && !fs::exists(ready) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    iReady = fs::exists(ready);
  }
  ~DesktopDisplay() {
    if (iManager) iManager->stop();
    iServer.stop();
  }

  bool ready() const { return iReady; }
  const std::string& display() const { return iDisplay; }
  std::string logs() const {
    return iServer.errText() + (iManager ? iManager->outText() + iManager->errText() : "");
  }

 private:
  static fs::path madeFolder(const fs::path& folder) {
    fs::create_directories(folder);
    return folder;
  }

  test::Program iServer;
  std::optional<test::Program> iManager;
  std::string iDisplay;
  bool iReady = false;
};

// On a desktop with a window manager, the OK of the finished discovery's window gives the
// keyboard back to the main window, which owns it: the user's next key reaches the main window
// (Exit's Ctrl+Q asks its question) without a click on it first.
TEST(RunScript, TheKeyboardIsBackOnTheMainWindowOnceTheDiscoveryWindowIsClosed) {
  for (const char* program : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/openbox"})
    if (!fs::exists(program))
      GTEST_SKIP() << "no " << program << " here (scripts/setup installs it)";
  auto folder = test::testFolder();
  DesktopDisplay desktop(folder);
  ASSERT_TRUE(desktop.ready()) << desktop.logs();
  test::Program run(folder, {},
                    {{"DISPLAY", desktop.display()},
                     {"XAUTHORITY", ""},
                     {"KOVRA_RUN_BUILD", KOVRA_BINARY_DIR},
                     {"QT_QPA_PLATFORM", "xcb"},
                     {"KOVRA_INI", ""}},
                    KOVRA_SOURCE_DIR "/scripts/run");
  ASSERT_TRUE(run.started());
  // However the test ends, kovra closes as when the user closes it, and the script stops what it
  // started.
  pid_t kovra = 0;
  struct Closing {
    pid_t& program;
    test::Program& script;
    ~Closing() {
      if (program != 0 && alive(program))
        ::kill(program, SIGTERM);
      else
        script.stop();
      script.wait();
    }
  } closing{kovra, run};
  // The script checks the build first and may wait for another simulated agent on this machine.
  ASSERT_TRUE(run.waitForTrace(" AppWindow - discover Complete - returned from process Discover",
                               std::chrono::seconds(900)))
      << run.outText() << run.errText() << run.traceText();
  for (const auto& [pid, name] : descendantsOf(run.pid()))
    if (name == "kovra") kovra = pid;
  ASSERT_NE(kovra, 0);
  Keyboard keyboard(folder, kovra);
  ASSERT_EQ(environmentOf(kovra, "DISPLAY"), desktop.display());
  const std::string progress = "^" + resourceText(14189) + "$";
  const std::string main = "^" + resourceText(16627) + ".*demo\\.kls";
  const std::string question = "^" + resourceText(14176) + "$";
  ASSERT_TRUE(keyboard.waitFor(progress));
  const std::optional<std::string> mainWindow = keyboard.window(main);
  ASSERT_TRUE(mainWindow.has_value());
  // The window manager gives the new window the keyboard; the user presses Return in it.
  ASSERT_TRUE(keyboard.returnOnceFocused(progress)) << keyboard.focused();
  ASSERT_TRUE(keyboard.waitForFocus(*mainWindow))
      << "the keyboard is on " << keyboard.focused() << ", not on the main window " << *mainWindow;
  // The next key reaches the main window: Exit asks its question, and Return answers it.
  ASSERT_TRUE(keyboard.untilWindow([&] { return keyboard.keys({"ctrl+q"}); }, question))
      << keyboard.focused();
  ASSERT_TRUE(keyboard.returnOnceFocused(question)) << keyboard.focused();
  EXPECT_EQ(run.wait(), 0) << run.errText() << run.traceText();
}

// A stop signal while the start's box about an SNMP ring that cannot be used is open (as a
// logout sends) closes the set without a question and ends the program with status 0: the
// discovery of the opened set that waited for the box is not started on the closed set.
TEST(StopSignal, EndsTheProgramWhileTheStartUpBoxIsOpen) {
  if (!std::filesystem::exists("/usr/bin/xvfb-run") || !std::filesystem::exists("/usr/bin/Xvfb"))
    GTEST_SKIP() << "no virtual X display here (scripts/setup installs one)";
  if (!std::filesystem::exists("/usr/bin/xdotool"))
    GTEST_SKIP() << "no xdotool to look for windows with (scripts/setup installs it)";
  auto folder = test::testFolder();
  {
    const std::string profile = test::profileWithRules(folder);
    test::LoadedRules rules;
    DefaultSettings settings(profile);
    settings.iDefaultForwardEvents = 1;
    settings.save();
  }
  // A ring of this test's own that others may reach: the program will not use it, and says so.
  const std::string ring = "/kovra-stop-" + std::to_string(::getpid());
  const std::string ringFile = snmp::ringPath(ring);
  {
    const int fd = ::open(ringFile.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << ringFile;
    ASSERT_EQ(::fchmod(fd, 0606), 0);
    ASSERT_EQ(::ftruncate(fd, sizeof(snmp::SharedBlock)), 0);
    ::close(fd);
  }
  const std::string set = (folder / "shared-loop.KLS").string();
  fs::copy_file(KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS", set);
  const std::string written = test::readAll(set);
  test::Program run(folder, {"-a", "-s", "-screen 0 1280x1024x24", test::kProgram, "-L", "-F", set},
                    {{"QT_QPA_PLATFORM", "xcb"}, {"KOVRASNMP_RING", ring}}, "/usr/bin/xvfb-run");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForTrace(" AppWindow - started: ")) << run.errText();
  pid_t kovra = 0;
  for (const auto& [pid, name] : descendantsOf(run.pid()))
    if (name == "kovra") kovra = pid;
  ASSERT_NE(kovra, 0);
  Keyboard keyboard(folder, kovra);
  ASSERT_TRUE(keyboard.waitFor("^" + resourceText(14205) + "$")) << run.errText();
  ::kill(kovra, SIGTERM);
  EXPECT_EQ(run.wait(), 0) << run.errText();
  EXPECT_EQ(run.errText().find("true == iOpened"), std::string::npos) << run.errText();
  EXPECT_EQ(test::readAll(set), written);
  ::unlink(ringFile.c_str());
}

}  // namespace
}  // namespace kovra
