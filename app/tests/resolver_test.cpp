// The program where the resolver takes every question and never answers, as when a site's DNS
// server is down or behind a firewall: kovra runs in a network and mount namespace of its own,
// whose /etc/resolv.conf names a UDP socket that nobody reads. Nothing answers there: no host's
// port mapper either. Or the resolver answers late, when the test lets it: a name server of the
// test's own, named by a resolv.conf bound over in a mount namespace, beside the machine's port
// mapper and the simulated agent. Needs the right to make namespaces (root, as CI runs); skipped
// otherwise.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstring>
#include <fstream>
#include <iostream>
#include <thread>

#include "agent/namecache.h"
#include "app/appwin.h"
#include "app/tests/apptest.h"
#include "app/tests/program.h"
#include "app/tests/resolverns.h"
#include "dialogs/hostswin.h"
#include "dialogs/props/hostprop.h"
#include "dialogs/testing/modaldriver.h"
#include "dialogs/tests/uitest.h"
#include "mset/netimage.h"
#include "tools/agentsim/server.h"

namespace kovra {
namespace {

using test::kSilentResolvConf;
using test::namespacesCanBeMade;
using test::Program;
using test::silentResolver;

// The two-host live set the many-host set is made from.
constexpr const char* kTwoHostSet = KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS";

// The window of the program comes up with the 250-host set open while every host's name look-up
// and connection test still waits, and a stop signal then ends the program with status 0, the
// set's file as it was. A window that waited for one look-up would come up only once the
// resolver gave up on it, minutes later.
TEST(SilentResolver, ALiveSetOpensAtOnceAndASignalEndsItWhileEveryLookUpWaits) {
  if (!namespacesCanBeMade()) GTEST_SKIP() << "no network and mount namespaces can be made here";
  auto folder = test::testFolder();
  const std::string resolvConf = (folder / "resolv.conf").string();
  std::ofstream(resolvConf) << kSilentResolvConf;
  const std::string set = test::manyHostSet(folder, kTwoHostSet);
  const std::string written = test::readAll(set);
  Program kovra(folder, {"-L", "-F", set}, {}, test::kProgram, silentResolver, resolvConf.c_str());
  ASSERT_TRUE(kovra.started());
  // The set is open when the window comes up: its title names the file.
  ASSERT_TRUE(kovra.waitForTrace(" AppWindow - started: ", std::chrono::seconds(100)))
      << kovra.errText();
  const std::string trace = kovra.traceText();
  const std::string started = trace.substr(trace.find(" AppWindow - started: "));
  EXPECT_NE(started.substr(0, started.find('\n')).find(set), std::string::npos) << started;
  EXPECT_EQ(kovra.stop(), 0) << kovra.errText();
  EXPECT_EQ(test::readAll(set), written);
}

// Under the silent resolver, in the child of a death test: the 250-host set opened by the main
// window, as the command line opens it, and an event posted then. The event is handled with every
// host in the set while the look-up of the names of the hosts is still waiting.
[[noreturn]] void openManyHostsWhileLookUpsWait(const char* folderName) {
  // A window that waited for the look-ups would take hours: the alarm ends the child long before.
  ::alarm(120);
  const std::filesystem::path folder(folderName);
  const std::string resolvConf = (folder / "resolv.conf").string();
  const std::string set = test::manyHostSet(folder, kTwoHostSet);
  std::ofstream(resolvConf) << kSilentResolvConf;
  if (!silentResolver(resolvConf.c_str())) {
    std::cerr << "no silent resolver\n";
    ::_exit(1);
  }
  AppWindow window({"-L", "-F", set}, test::profileWithRules(folder));
  bool pending = false;
  std::size_t hosts = 0;
  bool handled = false;
  QTimer::singleShot(0, [&] {
    hosts = window.managementSet().hosts().size();
    pending = !namecache::kept(namecache::Question::OfficialName, "127.1.0.1").has_value() &&
              !namecache::kept(namecache::Question::OfficialName, "127.1.1.48").has_value();
    handled = true;
  });
  test::eventuallyGui([&] { return handled; });
  std::string problems;
  if (hosts != 250) problems += "hosts open: " + std::to_string(hosts) + "\n";
  if (!pending) problems += "the event was handled only once the look-ups had ended\n";
  std::cerr << problems;
  ::_exit(problems.empty() ? 0 : 1);
}

TEST(SilentResolver, AnEventIsHandledWithAManyHostSetOpenWhileItsLookUpsWait) {
  if (!namespacesCanBeMade()) GTEST_SKIP() << "no network and mount namespaces can be made here";
  auto folder = test::testFolder();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(openManyHostsWhileLookUpsWait(folder.c_str()), testing::ExitedWithCode(0), "");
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

// A name server on a loopback address of its own (UDP port 53). It answers every question at once
// that there is no such name, but for the reverse question of `held`: that one it keeps, unread by
// the resolver, until answer(), and then gives `name` as the address's official name.
class LateNameServer {
 public:
  LateNameServer(const std::string& address, const std::string& held, std::string name)
      : iHeld(reverseName(held)), iName(std::move(name)) {
    iSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    if (iSocket < 0 || ::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1 ||
        ::bind(iSocket, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::pipe2(iWake, O_CLOEXEC) != 0)
      return;
    iThread = std::thread([this] { serve(); });
  }
  ~LateNameServer() {
    if (iThread.joinable()) {
      tell('s');
      iThread.join();
    }
    for (int fd : {iSocket, iWake[0], iWake[1]})
      if (fd >= 0) ::close(fd);
  }
  LateNameServer(const LateNameServer&) = delete;
  LateNameServer& operator=(const LateNameServer&) = delete;

  bool ready() const { return iThread.joinable(); }
  // The held question is answered now, and any that comes later at once.
  void answer() { tell('a'); }

 private:
  struct Question {
    std::string bytes;  // the whole message as it came
    sockaddr_in from{};
  };

  static std::string reverseName(const std::string& address) {
    std::string reversed;
    for (std::size_t end = address.size(); end != std::string::npos;) {
      const std::size_t dot = address.rfind('.', end - 1);
      const std::size_t start = dot == std::string::npos ? 0 : dot + 1;
      reversed += address.substr(start, end - start) + ".";
      end = dot;
    }
    return reversed + "in-addr.arpa";
  }

  void tell(char what) { [[maybe_unused]] ssize_t n = ::write(iWake[1], &what, 1); }

  void serve() {
    std::vector<Question> held;
    bool answering = false;
    for (;;) {
      std::array<pollfd, 2> ready{{{iSocket, POLLIN, 0}, {iWake[0], POLLIN, 0}}};
      if (::poll(ready.data(), ready.size(), -1) < 0) continue;
      if (ready[1].revents != 0) {
        char what = 0;
        if (::read(iWake[0], &what, 1) != 1 || what == 's') return;
        answering = true;
        for (const Question& q : held) reply(q);
        held.clear();
      }
      if (ready[0].revents == 0) continue;
      Question q;
      std::array<char, 512> buffer{};
      socklen_t length = sizeof q.from;
      const ssize_t got = ::recvfrom(iSocket, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&q.from), &length);
      if (got < 12) continue;
      q.bytes.assign(buffer.data(), static_cast<std::size_t>(got));
      if (!answering && isHeld(q.bytes))
        held.push_back(q);
      else
        reply(q);
    }
  }

  // The question's name and where its type ends, or an empty name.
  static std::pair<std::string, std::size_t> questionOf(const std::string& m) {
    std::string name;
    std::size_t at = 12;
    while (at < m.size() && m[at] != 0) {
      const std::size_t label = static_cast<unsigned char>(m[at]);
      if (at + 1 + label > m.size()) return {};
      if (!name.empty()) name += '.';
      name += m.substr(at + 1, label);
      at += 1 + label;
    }
    if (at + 5 > m.size()) return {};
    return {name, at + 5};
  }

  bool isHeld(const std::string& m) const {
    const auto [name, end] = questionOf(m);
    const bool reverse = end > 0 && m[end - 4] == 0 && m[end - 3] == 12;  // type PTR
    return reverse && strcasecmp(name.c_str(), iHeld.c_str()) == 0;
  }

  void reply(const Question& q) {
    const auto [name, end] = questionOf(q.bytes);
    if (end == 0) return;
    const bool known = isHeld(q.bytes);
    std::string r = q.bytes.substr(0, end);
    r[2] = static_cast<char>(0x84 | (q.bytes[2] & 0x01));  // an authoritative answer
    r[3] = static_cast<char>(known ? 0x80 : 0x83);         // or no such name
    const char counts[] = {0, 1, 0, static_cast<char>(known ? 1 : 0), 0, 0, 0, 0};
    r.replace(4, 8, counts, 8);
    if (known) {
      std::string data;
      for (std::size_t from = 0; from <= iName.size();) {
        std::size_t dot = iName.find('.', from);
        if (dot == std::string::npos) dot = iName.size();
        data += static_cast<char>(dot - from);
        data += iName.substr(from, dot - from);
        from = dot + 1;
      }
      data += '\0';
      // The question's name by its offset, PTR, IN, sixty seconds, the official name.
      const char record[] = {static_cast<char>(0xC0),       12, 0, 12, 0, 1, 0, 0, 0, 60, 0,
                             static_cast<char>(data.size())};
      r.append(record, sizeof record);
      r += data;
    }
    ::sendto(iSocket, r.data(), r.size(), 0, reinterpret_cast<const sockaddr*>(&q.from),
             sizeof q.from);
  }

  std::string iHeld, iName;
  int iSocket = -1;
  int iWake[2] = {-1, -1};
  std::thread iThread;
};

// In the child of a death test: a live set of one host whose agent answers, its reverse name held
// back by the name server until the host's properties window is open. The window shows the domain
// once the name comes. Ends the process: status 0 when all held, else 1 with what did not on
// standard error.
[[noreturn]] void namesComeToAnOpenHostWindow(const char* folderName) {
  std::string problems;
  const auto expect = [&problems](bool held, const std::string& what) {
    if (!held) problems += what + "\n";
  };
  const std::filesystem::path folder(folderName);
  // An address of this process's own: test programs running side by side each have theirs.
  const unsigned pid = static_cast<unsigned>(::getpid());
  const std::string server =
      "127.53." + std::to_string((pid >> 8) & 0xff) + "." + std::to_string(pid & 0xff);
  const std::string resolvConf = (folder / "resolv.conf").string();
  const std::string hosts = (folder / "hosts").string();
  std::ofstream(resolvConf) << "nameserver " << server << "\noptions timeout:30 attempts:1\n";
  std::ofstream(hosts) << "127.0.0.1 localhost\n";
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
    std::cerr << "no resolver of the test's own\n";
    ::_exit(1);
  }
  LateNameServer names(server, "127.0.0.2", "alpha.example.com");
  if (!names.ready()) {
    std::cerr << "no name server at " << server << "\n";
    ::_exit(1);
  }
  // The agent registers with the machine's port mapper: it is stopped, and so unregistered, before
  // the process ends.
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  agentsim::Server agent(
      agentsim::Scenario::load(KOVRA_SOURCE_DIR "/resources/scenarios/shared-loop.scn"), options);
  agent.start();
  {
    AppWindow window({"-L"}, test::profileWithRules(folder));
    test::ModalDriver driver;
    window.command(105);  // the hosts window that New opens is closed at once
    NetworkImages& set = window.managementSet();
    expect(set.addHost("127.0.0.2") != nullptr, "127.0.0.2 was not added");
    driver.then([&](QDialog& d) {
      auto* domain = findControl<QLabel>(&d, HostPropertiesWindow::kDomain);
      auto* address = findControl<QLabel>(&d, HostPropertiesWindow::kAddress);
      expect(domain->text().isEmpty(),
             "a domain was shown before the resolver answered: " + domain->text().toStdString());
      expect(address->text() == "127.0.0.2", "the address shown: " + address->text().toStdString());
      names.answer();
      expect(test::eventuallyGui([&] { return domain->text() == "example.com"; }),
             "the domain that came while the window was open is not shown: " +
                 domain->text().toStdString());
      expect(address->text() == "127.0.0.2", "the address shown: " + address->text().toStdString());
      d.accept();
    });
    showHostProperties(set, "127.0.0.2", &window);
    expect(driver.opened().size() == 2 &&
               driver.opened()[1].className == "kovra::HostPropertiesWindow",
           "the host's properties window was not opened");
  }
  agent.stop();
  std::cerr << problems;
  ::_exit(problems.empty() ? 0 : 1);
}

// A host's names that the resolver gives while its properties window is open fill in its fields:
// the window does not wait for the names, and does not keep what it read before they came.
TEST(LateResolver, AHostsNamesThatComeWhileItsWindowIsOpenAreShown) {
  if (!namespacesCanBeMade()) GTEST_SKIP() << "no network and mount namespaces can be made here";
  ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed";
  auto folder = test::testFolder();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(namesComeToAnOpenHostWindow(folder.c_str()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kovra
