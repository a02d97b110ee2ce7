// The program where the resolver takes every question and never answers, as when a site's DNS
// server is down or behind a firewall: kovra runs in a network and mount namespace of its own,
// whose /etc/resolv.conf names a UDP socket that nobody reads. Nothing answers there: no host's
// port mapper either. Needs the right to make namespaces (root, as CI runs); skipped otherwise.

#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/appwin.h"
#include "app/tests/apptest.h"
#include "app/tests/program.h"
#include "dialogs/hostswin.h"
#include "dialogs/testing/modaldriver.h"
#include "dialogs/tests/uitest.h"
#include "mset/netimage.h"

namespace kovra {
namespace {

using test::Program;

// In the new process: its own namespaces, the loopback up, a silent server on 127.0.0.1:53 (left
// open for the program to keep: it takes the questions and never reads them) and the given file
// over /etc/resolv.conf. System calls only.
bool silentResolver(const char* resolvConf) {
  if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const int control = ::socket(AF_INET, SOCK_DGRAM, 0);
  ifreq loopback{};
  std::strcpy(loopback.ifr_name, "lo");
  if (control < 0 || ::ioctl(control, SIOCGIFFLAGS, &loopback) != 0) return false;
  loopback.ifr_flags |= IFF_UP;
  if (::ioctl(control, SIOCSIFFLAGS, &loopback) != 0) return false;
  const int silent = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (silent < 0 || ::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return false;
  return ::mount(resolvConf, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
}

bool namespacesCanBeMade() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(::unshare(CLONE_NEWNS | CLONE_NEWNET) == 0 ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The window comes up while every host's name look-up and connection test still waits, and a
// stop signal then ends the program at once with status 0, the set's file as it was. A window
// that waited for the resolver would take a minute per host.
TEST(SilentResolver, ALiveSetOpensAtOnceAndASignalEndsItWhileEveryLookUpWaits) {
  if (!namespacesCanBeMade()) GTEST_SKIP() << "no network and mount namespaces can be made here";
  auto folder = test::testFolder();
  const std::string resolvConf = (folder / "resolv.conf").string();
  std::ofstream(resolvConf) << "nameserver 127.0.0.1\noptions timeout:60 attempts:1\n";
  // Two hosts named by address, whose domains the file does not hold: opening the set asks the
  // resolver for each host's name.
  const std::string set = (folder / "shared-loop.KLS").string();
  std::filesystem::copy_file(KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS", set);
  const std::string written = test::readAll(set);
  Program kovra(folder, {"-L", "-F", set}, {}, test::kProgram, silentResolver, resolvConf.c_str());
  ASSERT_TRUE(kovra.started());
  // The set is open when the window comes up: its title names the file.
  ASSERT_TRUE(kovra.waitForTrace(" AppWindow - started: ", std::chrono::seconds(50)))
      << kovra.errText();
  const std::string trace = kovra.traceText();
  const std::string started = trace.substr(trace.find(" AppWindow - started: "));
  EXPECT_NE(started.substr(0, started.find('\n')).find(set), std::string::npos) << started;
  EXPECT_EQ(kovra.stop(), 0) << kovra.errText();
  EXPECT_EQ(test::readAll(set), written);
}

// Posts an event, does what may wait, and runs the event loop until the event has been handled:
// the state `during` reads then, and how long the event took to be handled.
struct Posted {
  bool during = false;
  qint64 took = 0;
};
Posted postAround(const std::function<void()>& act, const std::function<bool()>& during) {
  Posted posted;
  bool handled = false;
  QElapsedTimer clock;
  clock.start();
  QTimer::singleShot(0, [&] {
    posted.took = clock.elapsed();
    posted.during = during();
    handled = true;
  });
  act();
  test::eventuallyGui([&] { return handled; });
  return posted;
}

// Under the silent resolver, in the child of a death test: the hosts window's Add of a name no
// look-up answers, and the adding of a host with a discovery started, each with an event posted
// before it. The window handles the event while the look-up, or the discovery, still waits.
// Ends the process: status 0 when all held, else 1 with what did not on standard error.
[[noreturn]] void addAndDiscoverWhileLookUpsWait(const char* resolvConf) {
  std::string problems;
  const auto expect = [&problems](bool held, const std::string& what) {
    if (!held) problems += what + "\n";
  };
  if (!silentResolver(resolvConf)) {
    std::cerr << "no silent resolver\n";
    ::_exit(1);
  }
  auto folder = test::testFolder();
  AppWindow window({"-L"}, test::profileWithRules(folder));
  test::ModalDriver driver;
  driver.then([&](QDialog& d) {
    auto& hosts = static_cast<MSHostsWin&>(d);
    QTest::keyClicks(findControl<QLineEdit>(&d, MSHostsWin::kNameField), "alpha.example");
    const Posted add = postAround(
        [&] {
          QTest::mouseClick(findControl<QPushButton>(&d, MSHostsWin::kAddButton), Qt::LeftButton);
        },
        [&] { return hosts.checking(); });
    expect(add.during, "the event waited for the added host's look-up");
    expect(add.took < 2000, "the event waited " + std::to_string(add.took) + " ms after Add");
    // Cancel while the check waits: its answer goes to no one.
    QTest::mouseClick(findControl<QPushButton>(&d, MSHostsWin::kCancelButton), Qt::LeftButton);
  });
  window.command(105);
  expect(driver.opened().size() == 1 && driver.opened()[0].className == "kovra::MSHostsWin",
         "the hosts window was not the one window opened");
  NetworkImages& set = window.managementSet();
  expect(set.hostNames().empty(), "Cancel left a host in the set");
  const Posted discover = postAround(
      [&] {
        expect(set.addHost("beta.example") != nullptr, "beta.example was not added");
        set.discover(true, false);
      },
      [&] { return set.discoverRunning(); });
  expect(discover.during, "the event waited for the discovery");
  expect(discover.took < 2000,
         "the event waited " + std::to_string(discover.took) + " ms after the host and discovery");
  std::cerr << problems;
  ::_exit(problems.empty() ? 0 : 1);
}

// Adding a host and starting a discovery leave the window handling its events at once while
// every look-up waits: the host's check and connection test and the discovery run elsewhere.
// A window that waited would handle the posted event only when the resolver gave up.
TEST(SilentResolver, AddingAHostAndStartingADiscoveryLeaveTheWindowResponsive) {
  if (!namespacesCanBeMade()) GTEST_SKIP() << "no network and mount namespaces can be made here";
  auto folder = test::testFolder();
  const std::string resolvConf = (folder / "resolv.conf").string();
  std::ofstream(resolvConf) << "nameserver 127.0.0.1\noptions timeout:20 attempts:1\n";
  // The namespaces are the child's alone; it starts afresh, with no thread of this test's.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(addAndDiscoverWhileLookUpsWait(resolvConf.c_str()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kovra
