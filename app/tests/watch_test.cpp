// Watching the agents as an administrator leaves the program running, through the real main
// window against the simulated agent at a one-second polling interval: a host that stays down is
// logged once when it goes and once when it comes back, and the large scenario stays watched,
// every adapter asked every pass, while its agents stop, change and return on a schedule. Events
// are forwarded as the user has them forwarded, through a real snmpd running the built module to a
// real snmptrapd, and the traps received carry the log's entries, in the log's order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/tests/livewindow.h"
#include "app/tests/ownnetwork.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "core/attrvocab.h"
#include "events/forward/snmpprox.h"
#include "events/services/evntsvcs.h"
#include "model/disk/physdisk.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "platform/restext.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/tests/snmpsvc.h"

namespace kovra {
namespace {

using agentsim::Scenario;

// The texts of the log's entries from `from` on, without their time stamps.
std::vector<std::string> entriesFrom(std::size_t from) {
  std::vector<std::string> texts;
  const std::vector<LoggedEvent> entries = eventLog::instance().entries();
  for (std::size_t i = from; i < entries.size(); ++i) texts.push_back(entries[i].text());
  return texts;
}

std::size_t countWith(const std::vector<std::string>& texts, const std::string& part) {
  std::size_t count = 0;
  for (const std::string& text : texts) count += text.find(part) != std::string::npos ? 1 : 0;
  return count;
}

std::size_t countEnding(const std::vector<std::string>& texts, const std::string& end) {
  std::size_t count = 0;
  for (const std::string& text : texts)
    count +=
        text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0
            ? 1
            : 0;
  return count;
}

// The scenario with every adapter's topology version given, so that a reload of it (which
// closes a refusing host's open connections) changes no counter by itself.
Scenario withTopologyVersions(Scenario s) {
  for (agentsim::Resource& r : s.resources)
    if (r.major == agentsim::kAdapter && r.base.count(43) == 0)
      r.base[43] = {agentsim::parseValue("uint", "0")};
  return s;
}

Scenario loadWithTopologyVersions(const std::string& file) {
  return withTopologyVersions(
      Scenario::load(std::string(KOVRA_SOURCE_DIR) + "/resources/scenarios/" + file));
}

// The agent of the host at that address stops (refusing every call, its connections closed) or
// answers again.
void setRefused(agentsim::Server& server, const std::string& address, bool refused) {
  Scenario s = server.scenario();
  for (agentsim::Host& host : s.hosts) {
    if (host.address != address) continue;
    host.faults.clear();
    if (refused) host.faults.push_back(agentsim::Fault{});  // refuse every call
  }
  server.reload(std::move(s));
}

// The texts of the traps snmptrapd has received, as the program's events carry them.
std::vector<std::string> trapTexts(const snmp::test::SnmpServices& snmpd) {
  std::vector<std::string> texts;
  for (const snmp::test::ReceivedTrap& trap : snmpd.traps()) {
    std::string text = trap.bindings.size() > 7 ? trap.bindings[7].second : std::string();
    // snmptrapd escapes a quote inside a string.
    for (std::size_t at = text.find("\\\""); at != std::string::npos; at = text.find("\\\"", at))
      text.erase(at, 1);
    texts.push_back(text);
  }
  return texts;
}

class Watching : public test::LiveWindow {
 protected:
  void SetUp() override {
    LiveWindow::SetUp();
    forgetRing();
  }
  void TearDown() override {
    LiveWindow::TearDown();
    snmpd.reset();
    SNMPproxy::deleteInstance();
    forgetRing();
  }
  static void forgetRing() {
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
  }

  // The set of these hosts discovered in a new live window, its events forwarded (when asked)
  // through snmpd to snmptrapd as the Events menu's switch turns it on, then polled every second.
  void watch(const std::vector<std::string>& hosts, bool forward = true) {
    if (forward) {
      snmpd = std::make_unique<snmp::test::SnmpServices>(folder / "snmp");
      ASSERT_TRUE(snmpd->startTrapReceiver());
      ASSERT_TRUE(snmpd->startAgent());
    }
    start({"-L"});
    newLiveSet(hosts);
    discover();
    if (forward) {
      window->commandAction(510)->trigger();
      ASSERT_TRUE(window->iForwardEvents);
    }
    services().setPollingInterval(1);
    ASSERT_TRUE(services().isPolling());
  }

  // The traps received carry the texts given (as much of each as a record holds), in their order,
  // and no other event. Forwarding began before the first of them was logged.
  void expectForwarded(const std::vector<std::string>& texts) {
    EXPECT_TRUE(snmp::test::waitUntil([&] { return trapTexts(*snmpd).size() >= texts.size(); },
                                      std::chrono::seconds(60)));
    std::vector<std::string> carried;  // an event's record holds 199 bytes of its text
    for (const std::string& text : texts) carried.push_back(text.substr(0, 199));
    EXPECT_EQ(trapTexts(*snmpd), carried);
  }

  EventServices& services() const {
    auto* services = dynamic_cast<EventServices*>(window->managementSet().eventServices());
    EXPECT_NE(services, nullptr);
    return *services;
  }

  // Waits until `count` more passes have ended (at most ten a call).
  bool passes(std::uint64_t count) {
    const std::uint64_t target = services().passCount() + count;
    return test::eventuallyGui(
        [&] { return services().passCount() >= target && !services().pollRunning(); });
  }

  std::vector<IntController*> adapters() const {
    std::vector<IntController*> all;
    for (const Network* network : window->managementSet().allNetworks())
      for (Controller* adapter : network->controllers())
        all.push_back(static_cast<IntController*>(adapter));
    return all;
  }

  // The next discovery's progress window: each step is tried at every turn of its event loop until
  // it has done what it does (it answers true), in order; OK is pressed once the discovery and its
  // processing have ended and every step is done.
  void whileDiscovering(std::vector<std::function<bool()>> steps) {
    driver.then([this, steps = std::move(steps)](QDialog& dialog) {
      auto* progress = qobject_cast<discoverProgressWindow*>(&dialog);
      ASSERT_NE(progress, nullptr) << dialog.windowTitle().toStdString();
      auto* poll = new QTimer(&dialog);
      auto next = std::make_shared<std::size_t>(0);
      QObject::connect(poll, &QTimer::timeout, &dialog, [this, progress, poll, steps, next] {
        while (*next < steps.size() && steps[*next]()) ++*next;
        if (*next < steps.size() || !progress->complete() || window->iDiscoveryRunning) return;
        poll->stop();
        progress->findControl<QPushButton>(6004)->click();
      });
      poll->start(5);
    });
  }

  std::unique_ptr<snmp::test::SnmpServices> snmpd;
};

// How a host's entries of its loss and its return end, and begin to.
std::string loss() { return " " + resourceText(12270); }
std::string comeBack() { return " " + resourceText(12272); }

// The entries of a host's loss: they end with the missing state, or with it and why in brackets.
std::size_t countLosses(const std::vector<std::string>& texts) {
  std::size_t count = countEnding(texts, loss());
  for (const std::string& text : texts)
    count += text.find(loss() + " (") != std::string::npos && text.ends_with(")") ? 1 : 0;
  return count;
}

TEST_F(Watching, AHostDownForFortyPollsIsLoggedOnceWhenItGoesAndOnceWhenItComesBack) {
  serve(loadWithTopologyVersions("one-loop.scn"));
  ASSERT_NO_FATAL_FAILURE(watch({"127.0.0.2"}));
  Host* host = window->managementSet().host("127.0.0.2");
  ASSERT_NE(host, nullptr);
  const std::size_t logged = eventLog::instance().size();

  setRefused(*server, "127.0.0.2", true);
  ASSERT_TRUE(test::eventuallyGui([&] { return host->isMissing(); }));
  for (int tens = 0; tens < 4; ++tens) ASSERT_TRUE(passes(10));
  setRefused(*server, "127.0.0.2", false);
  ASSERT_TRUE(test::eventuallyGui([&] { return !host->isMissing(); }));
  ASSERT_TRUE(passes(2));

  const std::vector<std::string> texts = entriesFrom(logged);
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  EXPECT_EQ(countLosses(texts), 1u) << all;
  EXPECT_EQ(countWith(texts, comeBack()), 1u) << all;
  EXPECT_EQ(texts.size(), 2u) << all;  // no failure entry of the calls besides
  // The return comes last and tells how many polls found the host missing meanwhile.
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts.back().find(comeBack() + " ("), std::string::npos) << all;
  const std::size_t count = texts.back().rfind('(');
  ASSERT_NE(count, std::string::npos);
  EXPECT_GE(std::stoi(texts.back().substr(count + 1)), 40) << texts.back();
  EXPECT_NE(texts.back().find(" polls found it missing)"), std::string::npos) << texts.back();
  expectForwarded(texts);
}

// Hosts 127.0.0.2 onwards, each with an adapter and a loop of two disks of its own.
Scenario hostsWithLoopsOfTheirOwn(int count) {
  std::string text;
  for (int h = 2; h < 2 + count; ++h) {
    const std::string host = "127.0.0." + std::to_string(h);
    const std::string n = std::to_string(h);
    text += "host " + host + "\nadapter a" + n + " host=" + host + " rid=a" + n + ".0\nattr a" + n +
            " RDE_VPD vpd \"SKERRY-LA4 SN10000" + n + "\"\ndisk d" + n + "x\ndisk d" + n +
            "y\nattr d" + n + "x RDE_VPD vpd \"FJELL-D9100 SN2000" + n + "1\"\nattr d" + n +
            "y RDE_VPD vpd \"FJELL-D9100 SN2000" + n + "2\"\ncable a" + n + ".1 d" + n +
            "x.1\ncable d" + n + "x.2 d" + n + "y.1\ncable d" + n + "y.2 a" + n + ".2\n";
  }
  return withTopologyVersions(Scenario::parse(text));
}

agentsim::Fault faultOf(agentsim::FaultKind kind, int status = 0, const std::string& text = "") {
  agentsim::Fault fault;
  fault.kind = kind;
  fault.status = status;
  fault.text = text;
  return fault;
}

// How often the agent at that address was asked for attributes (the change counters) in calls.
std::size_t askedAt(const std::vector<agentsim::RecordedCall>& calls, const std::string& address) {
  std::size_t count = 0;
  for (const agentsim::RecordedCall& call : calls)
    count += call.address == address && call.procedure == 15 ? 1 : 0;
  return count;
}

// However a host's calls fail, each outage is one loss and one return, in order, and nothing
// else is logged of it, in the log and at snmptrapd: the second outage as the first. The loss
// names why, as the call that lost the host met it. The host that answers all along is not named
// at all.
TEST_F(Watching, EachOutageIsLostOnceAndFoundOnceHoweverItsCallsFail) {
  struct Way {
    const char* what;
    const char* address;
    agentsim::Fault fault;
    const char* why;
  };
  const std::vector<Way> ways = {
      {"refused", "127.0.0.3", faultOf(agentsim::FaultKind::refuse),
       "The storage network agents are not active for the host"},
      {"timed out", "127.0.0.4", faultOf(agentsim::FaultKind::hang),
       "the call failed: RPC: Timed out"},
      {"closed without a reply", "127.0.0.5", faultOf(agentsim::FaultKind::drop),
       "the call failed: RPC: Unable to receive"},
      {"the agent's own trouble", "127.0.0.6", faultOf(agentsim::FaultKind::status, 5, "busy"),
       "the agent answered: busy"},
      {"a reply no decoder reads", "127.0.0.7", faultOf(agentsim::FaultKind::malformed),
       "the call failed: RPC: Can't decode result"},
  };
  serve(hostsWithLoopsOfTheirOwn(6));
  std::vector<std::string> hosts = {"127.0.0.2"};
  for (const Way& way : ways) hosts.push_back(way.address);
  ASSERT_NO_FATAL_FAILURE(watch(hosts));
  setRpcTimeoutBase(2);  // a hung agent's call gives up after two seconds
  const std::size_t logged = eventLog::instance().size();

  auto faults = [&](bool on) {
    Scenario s = server->scenario();
    for (agentsim::Host& host : s.hosts)
      for (const Way& way : ways)
        if (host.address == way.address) {
          host.faults.clear();
          if (on) host.faults.push_back(way.fault);
        }
    server->reload(std::move(s));
  };
  auto missing = [&](const Way& way) {
    return window->managementSet().host(way.address)->isMissing();
  };
  for (int outage = 0; outage < 2; ++outage) {
    faults(true);
    ASSERT_TRUE(test::eventuallyGui([&] {
      return std::all_of(ways.begin(), ways.end(), [&](const Way& way) { return missing(way); });
    }));
    ASSERT_TRUE(passes(outage == 0 ? 10 : 3));
    faults(false);
    ASSERT_TRUE(test::eventuallyGui([&] {
      return std::none_of(ways.begin(), ways.end(), [&](const Way& way) { return missing(way); });
    }));
    ASSERT_TRUE(passes(2));
  }

  const std::vector<std::string> texts = entriesFrom(logged);
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    const std::string address = way.address;
    std::vector<std::string> ofTheHost;
    for (const std::string& text : texts)
      if (text.rfind(address + ": ", 0) == 0) ofTheHost.push_back(text);
    ASSERT_EQ(ofTheHost.size(), 4u) << all;
    for (std::size_t change = 0; change < ofTheHost.size(); change += 2) {
      EXPECT_TRUE(ofTheHost[change].ends_with(loss() + " (" + way.why + ")")) << all;
      EXPECT_NE(ofTheHost[change + 1].find(comeBack() + " ("), std::string::npos) << all;
    }
    EXPECT_EQ(countWith(texts, "failure for host " + address), 0u) << all;
  }
  EXPECT_EQ(countWith(texts, "127.0.0.2"), 0u) << all;
  EXPECT_EQ(texts.size(), 4 * ways.size()) << all;
  expectForwarded(texts);
}

// A host added to a watched set is tried by a connection test of its own, which loses it before
// any call asks it when no agent answers for it: the loss names why in the words a call's loss
// uses, in the log and at snmptrapd, however the connection fails. Runs in a network of its own,
// where a host can be powered off and the port mapper left with no agent registered.
TEST_F(Watching, ALossTheConnectionTestFindsNamesWhyHoweverTheConnectionFails) {
  if (!test::inOwnNetwork()) {
    ASSERT_NO_FATAL_FAILURE(test::runAgainInOwnNetwork());
    return;
  }
  if (!test::powerCanBeCut()) GTEST_SKIP() << "no host can be powered off here: see above";
  struct Way {
    const char* what;
    const char* host;
    std::function<void()> fail;
    const char* why;
  };
  const char* const notActive = "The storage network agents are not active for the host";
  const std::vector<Way> ways = {
      {"refused", "127.0.0.3", [] {}, notActive},
      {"powered off", "127.0.0.4", [] { ASSERT_TRUE(test::setPoweredOff("127.0.0.4", true)); },
       "rpc: port mapper failure - timed out"},
      {"a name no resolver knows", "absent.invalid", [] {},
       "Could not communicate with the host or Invalid host name"},
      // Last: no host has an agent any longer.
      {"not registered with the port mapper", "127.0.0.5", [&] { stopServing(); }, notActive},
  };
  Scenario served = hostsWithLoopsOfTheirOwn(4);
  for (agentsim::Host& host : served.hosts)
    if (host.address == "127.0.0.3") host.faults = {faultOf(agentsim::FaultKind::refuse)};
  serve(served);
  ASSERT_NO_FATAL_FAILURE(watch({"127.0.0.2"}));
  setRpcTimeoutBase(2);
  const std::size_t logged = eventLog::instance().size();
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ASSERT_NO_FATAL_FAILURE(way.fail());
    Host* host = window->managementSet().addHost(way.host);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(test::eventuallyGui([&] { return host->isMissing(); }));
  }
  ASSERT_TRUE(test::setPoweredOff("127.0.0.4", false));

  const std::vector<std::string> texts = entriesFrom(logged);
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    const std::string name = way.host;
    std::vector<std::string> ofTheHost;
    for (const std::string& text : texts)
      if (text.rfind(name + ": ", 0) == 0) ofTheHost.push_back(text);
    ASSERT_EQ(ofTheHost.size(), 1u) << all;
    EXPECT_TRUE(ofTheHost[0].ends_with(loss() + " (" + way.why + ")")) << all;
    EXPECT_EQ(countWith(texts, "failure for host " + name), 0u) << all;
  }
  expectForwarded(texts);
}

// Through the real main window: one host's agent hangs while the other's answers. The answering
// host is asked at every interval, while the hung host's first call waits for its time-out and
// after it; the hung host is logged and trapped as lost once and as found again once.
TEST_F(Watching, AnAgentThatHangsHoldsUpNoPollOfTheOtherHost) {
  noAgent.reset();
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  options.record = true;
  server = std::make_unique<agentsim::Server>(loadWithTopologyVersions("shared-loop.scn"), options);
  server->start();
  ASSERT_NO_FATAL_FAILURE(watch({"127.0.0.2", "127.0.0.3"}));
  Host* hung = window->managementSet().host("127.0.0.3");
  ASSERT_NE(hung, nullptr);
  const std::size_t logged = eventLog::instance().size();
  setRpcTimeoutBase(10);
  ASSERT_TRUE(test::eventuallyGui([&] { return !services().pollRunning(); }));
  server->takeRecordedCalls();
  server->update(
      [](Scenario& s) { s.hosts[1].faults.push_back(faultOf(agentsim::FaultKind::hang)); });

  std::vector<agentsim::RecordedCall> calls;
  ASSERT_TRUE(test::eventuallyGui([&] {
    std::vector<agentsim::RecordedCall> more = server->takeRecordedCalls();
    calls.insert(calls.end(), more.begin(), more.end());
    return hung->isMissing();
  }));
  const auto firstHung = std::find_if(calls.begin(), calls.end(), [](const auto& call) {
    return call.address == "127.0.0.3" && call.procedure == 15;
  });
  ASSERT_NE(firstHung, calls.end());
  // While the hung host's first call waited, the other host was asked at the intervals.
  EXPECT_GE(askedAt(std::vector<agentsim::RecordedCall>(firstHung, calls.end()), "127.0.0.2"), 3u);

  setRpcTimeoutBase(2);
  ASSERT_TRUE(test::eventuallyGui([&] { return !services().pollRunning(); }));
  server->takeRecordedCalls();
  ASSERT_TRUE(passes(5));
  EXPECT_GE(askedAt(server->takeRecordedCalls(), "127.0.0.2"), 5u);

  server->update([](Scenario& s) { s.hosts[1].faults.clear(); });
  ASSERT_TRUE(test::eventuallyGui([&] { return !hung->isMissing(); }));
  ASSERT_TRUE(passes(2));

  const std::vector<std::string> texts = entriesFrom(logged);
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  std::vector<std::string> ofTheHost;
  for (const std::string& text : texts)
    if (text.rfind("127.0.0.3: ", 0) == 0) ofTheHost.push_back(text);
  ASSERT_EQ(ofTheHost.size(), 2u) << all;
  EXPECT_EQ(countLosses({ofTheHost[0]}), 1u) << all;
  EXPECT_NE(ofTheHost[1].find(comeBack() + " ("), std::string::npos) << all;
  EXPECT_EQ(countWith(texts, "127.0.0.2"), 0u) << all;
  EXPECT_EQ(texts.size(), 2u) << all;
  expectForwarded(texts);
}

std::vector<std::string> largeHosts() {
  std::vector<std::string> hosts;
  for (int h = 2; h <= 17; ++h) hosts.push_back("127.0.0." + std::to_string(h));
  return hosts;
}

// The scenario's adapter of a model adapter: its identifier is the name and ".0".
std::string scenarioName(const Controller& adapter) {
  const std::string& rid = adapter.resourceId().Rid;
  return rid.substr(0, rid.find('.'));
}

void setCounter(Scenario& s, const std::string& adapter, int code, int value) {
  s.resources[*s.resourceByName(adapter)].base[code] = {
      agentsim::parseValue("uint", std::to_string(value))};
}

// Whether the main window rests: no discovery, countdown or window is under way.
bool settled(AppWindow& window, const test::ModalDriver& driver) {
  return driver.depth() == 0 && !window.iDiscoveryRunning && !window.iAutoRefreshPending &&
         window.iAutoRefreshMessage.isNull();
}

// A countdown that ends while every host of the set is lost starts no rediscovery: it could only
// ask those hosts again. The poll that finds the host answering brings the next countdown, and
// its rediscovery runs.
TEST_F(Watching, AnAutomaticRediscoveryOfOnlyLostHostsWaitsForThemToAnswer) {
  serve(loadWithTopologyVersions("one-loop.scn"));
  ASSERT_NO_FATAL_FAILURE(watch({"127.0.0.2"}));
  window->iAutoRefreshSeconds = 1;
  Host* host = window->managementSet().host("127.0.0.2");
  ASSERT_NE(host, nullptr);
  setRefused(*server, "127.0.0.2", true);
  ASSERT_TRUE(test::eventuallyGui([&] { return host->isMissing(); }));
  ASSERT_TRUE(passes(2));
  const std::size_t logged = eventLog::instance().size();
  const std::size_t opened = driver.opened().size();
  window->command(412);  // what the countdown's end asks for
  ASSERT_TRUE(passes(2));
  EXPECT_FALSE(window->iDiscoveryRunning);
  EXPECT_EQ(driver.opened().size(), opened);
  EXPECT_EQ(countWith(entriesFrom(logged), resourceText(12081)), 0u);
  EXPECT_TRUE(settled(*window, driver));

  setRefused(*server, "127.0.0.2", false);
  ASSERT_TRUE(test::eventuallyGui([&] {
    return !host->isMissing() && driver.opened().size() > opened && settled(*window, driver);
  }));
  EXPECT_EQ(countWith(entriesFrom(logged), resourceText(12081)), 1u);
}

// The demo's shared loop, its changes rediscovered automatically: 127.0.0.3's agent stops for
// many polls while the adapter of 127.0.0.2, whose loop that host's adapter shares, reports
// changes, each rediscovered after the countdown. The lost host is logged once when it goes and
// once when it comes back: no rediscovery logs its agent's failure again, nor its adapter, its
// cables or its records on the disks as gone, nor the adapter as an unknown device, which
// 127.0.0.2 reports it as; the rediscoveries draw what the answering host reports, and after the
// return nothing is drawn missing.
TEST_F(Watching, AHostDownWhileItsLoopChangesIsLoggedOnceWhenItGoesAndOnceWhenItComesBack) {
  serve(loadWithTopologyVersions("shared-loop.scn"));
  ASSERT_NO_FATAL_FAILURE(watch({"127.0.0.2", "127.0.0.3"}));
  window->iAutoRefreshSeconds = 1;
  Host* lost = window->managementSet().host("127.0.0.3");
  ASSERT_NE(lost, nullptr);
  const std::size_t logged = eventLog::instance().size();

  setRefused(*server, "127.0.0.3", true);
  ASSERT_TRUE(test::eventuallyGui([&] { return lost->isMissing(); }));
  for (int change = 1; change <= 3; ++change) {
    SCOPED_TRACE("change " + std::to_string(change));
    const std::size_t opened = driver.opened().size();
    server->update([&](Scenario& s) {
      setCounter(s, "ssa0", 43, change);
      // The second change breaks a disk, which the rediscovery draws.
      if (change == 2)
        s.resources[*s.resourceByName("d5")].base[agentsim::kRdeRealState] = {
            agentsim::parseValue("realstate", "0")};
    });
    ASSERT_TRUE(test::eventuallyGui(
        [&] { return driver.opened().size() > opened && settled(*window, driver); }));
    ASSERT_TRUE(passes(5));
    ASSERT_TRUE(settled(*window, driver));
  }
  VDevice* d5 = nullptr;
  for (part* p : window->canvas().visibleStore().bitmaps()) {
    auto* view = static_cast<VDevice*>(p);
    auto* device = dynamic_cast<PhysicalDevice*>(view->model());
    if (device != nullptr && device->resourceId().Rid == "d5") d5 = view;
  }
  ASSERT_NE(d5, nullptr);
  EXPECT_EQ(d5->model()->getAttribute(RDE_RealState), "0");
  EXPECT_EQ(d5->currentBitmapId(), d5->bitmapId());

  const std::size_t opened = driver.opened().size();
  setRefused(*server, "127.0.0.3", false);
  ASSERT_TRUE(test::eventuallyGui([&] {
    return !lost->isMissing() && driver.opened().size() > opened && settled(*window, driver);
  }));
  ASSERT_TRUE(passes(2));

  const std::vector<std::string> texts = entriesFrom(logged);
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  EXPECT_EQ(countWith(texts, "failure for host 127.0.0.3"), 0u) << all;  // its loss is the entry
  EXPECT_EQ(countWith(texts, resourceText(12123)), 0u) << all;           // an unknown device
  EXPECT_EQ(countWith(texts, resourceText(12124)), 0u) << all;  // the hosts that see a disk
  // Nothing goes missing but the host.
  EXPECT_EQ(countWith(texts, " " + resourceText(12133) + " " + resourceText(12270)), 1u) << all;
  for (const Network* network : window->managementSet().allNetworks()) {
    EXPECT_TRUE(network->missingDevices().empty()) << all;
    EXPECT_TRUE(network->unknowns().empty()) << all;
  }
  for (part* p : window->canvas().visibleStore().bitmaps()) {
    auto* view = static_cast<VDevice*>(p);
    EXPECT_FALSE(view->model()->isMissing()) << view->model()->displayName() << "\n" << all;
  }
  std::vector<std::string> ofTheHost;  // the entries of the host itself
  for (const std::string& text : texts)
    if (text.rfind("127.0.0.3: ", 0) == 0) ofTheHost.push_back(text);
  ASSERT_EQ(ofTheHost.size(), 2u) << all;
  EXPECT_EQ(countLosses({ofTheHost[0]}), 1u) << all;
  EXPECT_NE(ofTheHost[1].find(comeBack() + " ("), std::string::npos) << all;
  expectForwarded(texts);
}

// The device ids the change reports from `from` on name.
std::map<std::string, int> reportsFrom(std::size_t from) {
  std::map<std::string, int> reports;
  const std::vector<LoggedEvent> entries = eventLog::instance().entries();
  for (std::size_t i = from; i < entries.size(); ++i)
    if (entries[i].text().rfind(resourceText(12101) + " ", 0) == 0)
      ++reports[entries[i].deviceId()];
  return reports;
}

TEST_F(Watching, EveryAdapterOfTheLargeScenarioReportsAChange) {
  serveFile("large.scn");
  ASSERT_NO_FATAL_FAILURE(watch(largeHosts()));
  const std::vector<IntController*> all = adapters();
  ASSERT_EQ(all.size(), 64u);
  EXPECT_EQ(services().watchedCount(), 64u);
  ASSERT_TRUE(passes(1));
  const std::size_t logged = eventLog::instance().size();
  server->update([&](Scenario& s) {
    for (const IntController* adapter : all) setCounter(s, scenarioName(*adapter), 43, 1);
  });
  ASSERT_TRUE(passes(2));
  const std::map<std::string, int> reports = reportsFrom(logged);
  for (const IntController* adapter : all) {
    const auto found = reports.find(adapter->resourceId().asString());
    EXPECT_TRUE(found != reports.end() && found->second == 1) << scenarioName(*adapter);
  }
  EXPECT_EQ(reports.size(), 64u);
}

// The adapters' identifiers and how often the counter reads since the last take asked for each.
std::map<std::string, std::size_t> askedFor(const std::vector<agentsim::RecordedCall>& calls,
                                            const std::vector<IntController*>& adapters) {
  std::map<std::string, std::size_t> asked;
  for (const IntController* adapter : adapters) {
    std::size_t& count = asked[adapter->resourceId().Rid];
    for (const agentsim::RecordedCall& call : calls)
      if (call.procedure == 15 &&
          call.arguments.find(adapter->resourceId().Rid) != std::string::npos)
        ++count;
  }
  return asked;
}

// Whether a rediscovery logs the entry: its start, a host left out, its processing or its end.
bool rediscoveryEntry(const std::string& text) {
  return text == resourceText(12081) || text == resourceText(12078) ||
         text.rfind(resourceText(12085).substr(0, 39), 0) == 0 ||
         text.find(" is left out of this discovery: ") != std::string::npos;
}

// Several hundred passes at one second: every tenth pass a host stops, adapters change or the
// host returns. Every change is reported once and drawn, every outage leaves one loss and one
// return and no other failure, and every adapter of a host that answers is asked every pass.
TEST_F(Watching, TheLargeScenarioStaysWatchedWhileAgentsStopChangeAndReturn) {
  noAgent.reset();
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  options.record = true;
  server = std::make_unique<agentsim::Server>(loadWithTopologyVersions("large.scn"), options);
  server->start();
  const std::vector<std::string> hosts = largeHosts();
  // Forwarded, which also turns on the automatic rediscovery of each change.
  ASSERT_NO_FATAL_FAILURE(watch(hosts));
  const std::vector<IntController*> all = adapters();
  ASSERT_EQ(all.size(), 64u);
  std::map<std::string, std::string> hostOf;  // adapter id -> host address
  for (IntController* adapter : all) {
    const std::string name = adapter->discoverHost()->nameOr("");
    ASSERT_NE(std::find(hosts.begin(), hosts.end(), name), hosts.end()) << name;
    hostOf[adapter->resourceId().Rid] = name;
  }
  const std::size_t logged = eventLog::instance().size();

  // Takes the recorded calls at a moment no pass runs; the passes ended since the last take.
  std::uint64_t counted = services().passCount();
  auto takeAtRest = [&](std::vector<agentsim::RecordedCall>& calls) -> std::uint64_t {
    calls.clear();
    for (;;) {
      EXPECT_TRUE(test::eventuallyGui([&] { return !services().pollRunning(); }));
      const std::uint64_t now = services().passCount();
      std::vector<agentsim::RecordedCall> more = server->takeRecordedCalls();
      calls.insert(calls.end(), more.begin(), more.end());
      // A pass that began meanwhile ends first, its calls taken with these.
      if (services().pollRunning() || services().passCount() != now) continue;
      const std::uint64_t ended = now - counted;
      counted = now;
      return ended;
    }
  };
  std::vector<agentsim::RecordedCall> calls;
  takeAtRest(calls);

  std::map<std::string, int> expectedReports;  // adapter device id -> reports
  std::set<std::string> down;
  std::map<VDevice*, int> inStep;  // views of the changing adapters' devices: their picture
  int outages = 0;
  constexpr int kSteps = 20;
  for (int step = 0; step < kSteps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::string outageHost = hosts[static_cast<std::size_t>(step / 4 * 5 % 16)];
    std::set<std::string> changing;  // hosts whose state changes at this step
    std::vector<IntController*> changed;
    if (step % 4 == 0) {
      setRefused(*server, outageHost, true);
      down.insert(outageHost);
      changing.insert(outageHost);
      ++outages;
    } else if (step % 4 == 2) {
      setRefused(*server, outageHost, false);
      down.erase(outageHost);
      changing.insert(outageHost);
    } else {
      // Four adapters of hosts that answer change, their devices put back in step first.
      for (std::size_t i = static_cast<std::size_t>(step) * 7 % 64; changed.size() < 4;
           i = (i + 13) % 64)
        if (down.count(hostOf[all[i]->resourceId().Rid]) == 0) changed.push_back(all[i]);
      for (IntController* adapter : changed)
        for (Bus* bus : adapter->buses()) bus->setDevicesSync(true);
      for (IntController* adapter : changed)
        for (Bus* bus : adapter->buses())
          for (PhysicalDevice* device : bus->devices()) {
            VDevice* view = window->canvas().visibleStore().findDeviceView(device);
            if (view == nullptr) continue;
            ASSERT_TRUE(
                test::eventuallyGui([&] { return view->currentBitmapId() == view->bitmapId(); }));
            inStep[view] = view->currentBitmapId();
          }
      const int code = step % 4 == 1 ? 43 : 45;
      server->update([&](Scenario& s) {
        for (IntController* adapter : changed)
          setCounter(s, scenarioName(*adapter), code, step + 1);
      });
      for (IntController* adapter : changed) ++expectedReports[adapter->resourceId().asString()];
    }
    ASSERT_TRUE(passes(10));
    const std::uint64_t ended = takeAtRest(calls);
    const std::map<std::string, std::size_t> asked = askedFor(calls, all);
    for (const auto& [rid, count] : asked) {
      const std::string& host = hostOf[rid];
      // A rediscovery reads the counters too.
      if (down.count(host) == 0 && changing.count(host) == 0) {
        EXPECT_GE(count, ended) << rid;
      }
    }
    // Each change is drawn: every device on the changed adapters' loops is shown out of step.
    EXPECT_EQ(inStep.empty(), changed.empty());
    for (const auto& [view, picture] : inStep)
      EXPECT_TRUE(test::eventuallyGui([&, view = view, picture = picture] {
        return view->currentBitmapId() != picture && view->currentBitmapId() == view->bitmapId();
      }));
    inStep.clear();
  }

  const std::vector<std::string> texts = entriesFrom(logged);
  std::string joined;
  for (const std::string& text : texts) joined += text + "\n";
  // Each outage is its loss and its return: no failure entry of the calls besides.
  EXPECT_EQ(countWith(texts, "failure for host"), 0u) << joined;
  EXPECT_EQ(countLosses(texts), static_cast<std::size_t>(outages)) << joined;
  EXPECT_EQ(countWith(texts, comeBack() + " ("), static_cast<std::size_t>(outages)) << joined;
  EXPECT_EQ(countWith(texts, "Not monitored:"), 0u) << joined;
  // Nothing goes missing but the hosts that stop.
  EXPECT_EQ(countWith(texts, " " + resourceText(12133) + " " + resourceText(12270)),
            static_cast<std::size_t>(outages))
      << joined;
  EXPECT_EQ(reportsFrom(logged), expectedReports);
  // The topology changes are rediscovered after the countdown, while the next host is down: each
  // rediscovery logs its start, the host left out, its processing and its end, and nothing else.
  std::vector<std::string> rest;
  std::size_t rediscoveries = 0, processed = 0;
  for (const std::string& text : texts) {
    rediscoveries += text == resourceText(12081) ? 1 : 0;
    processed += text.rfind(resourceText(12085).substr(0, 39), 0) == 0 ? 1 : 0;
    if (!rediscoveryEntry(text)) rest.push_back(text);
  }
  EXPECT_GT(rediscoveries, 0u);
  EXPECT_EQ(rediscoveries, processed) << joined;
  EXPECT_EQ(
      rest.size(), 2u * static_cast<std::size_t>(outages) +
                       [&] {
                         std::size_t reports = 0;
                         for (const auto& [id, count] : expectedReports)
                           reports += static_cast<std::size_t>(count);
                         return reports;
                       }())
      << joined;
  expectForwarded(texts);
}

// The large scenario with two hosts' agents hung: every adapter of the answering hosts is asked
// at every pass; each hung host is lost once and found again once, in the log and at snmptrapd;
// the rediscovery of a change on an answering host asks each hung host once (a host known lost
// costs a call one time-out, not one an attempt), leaves it out, and closes by itself.
TEST_F(Watching, TheLargeScenarioWithTwoHostsHungStaysWatched) {
  noAgent.reset();
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  options.record = true;
  server = std::make_unique<agentsim::Server>(loadWithTopologyVersions("large.scn"), options);
  server->start();
  ASSERT_NO_FATAL_FAILURE(watch(largeHosts()));
  window->iAutoRefreshSeconds = 1;
  const std::vector<IntController*> all = adapters();
  ASSERT_EQ(all.size(), 64u);
  const std::set<std::string> hung = {"127.0.0.5", "127.0.0.11"};
  std::vector<IntController*> answering;
  for (IntController* adapter : all)
    if (hung.count(adapter->discoverHost()->nameOr("")) == 0) answering.push_back(adapter);
  ASSERT_EQ(answering.size(), 56u);
  const std::size_t logged = eventLog::instance().size();
  setRpcTimeoutBase(3);

  const auto hang = [&](bool on) {
    server->update([&](Scenario& s) {
      for (agentsim::Host& host : s.hosts)
        if (hung.count(host.address) != 0) {
          host.faults.clear();
          if (on) host.faults.push_back(faultOf(agentsim::FaultKind::hang));
        }
    });
  };
  const auto allLost = [&](bool lost) {
    return std::all_of(hung.begin(), hung.end(), [&](const std::string& address) {
      return window->managementSet().host(address)->isMissing() == lost;
    });
  };
  // The calls recorded since the last take, taken when no answering host's round runs.
  const auto takeAtRest = [&] {
    EXPECT_TRUE(test::eventuallyGui([&] { return !services().pollRunning(); }));
    return server->takeRecordedCalls();
  };

  hang(true);
  ASSERT_TRUE(test::eventuallyGui([&] { return allLost(true); }));
  takeAtRest();
  const std::uint64_t before = services().passCount();
  ASSERT_TRUE(passes(5));
  const std::vector<agentsim::RecordedCall> polled = takeAtRest();
  const std::uint64_t ended = services().passCount() - before;
  for (const auto& [rid, count] : askedFor(polled, answering)) EXPECT_GE(count + 1, ended) << rid;

  // A change on an answering host: the countdown's rediscovery asks each hung host once.
  const std::size_t opened = driver.opened().size();
  server->update([&](Scenario& s) { setCounter(s, scenarioName(*answering.front()), 43, 7); });
  ASSERT_TRUE(test::eventuallyGui(
      [&] { return driver.opened().size() > opened && settled(*window, driver); }));
  const std::vector<agentsim::RecordedCall> rediscovered = takeAtRest();
  for (const std::string& address : hung) {
    std::size_t asked = 0;
    for (const agentsim::RecordedCall& call : rediscovered)
      asked += call.address == address && call.procedure != 15 ? 1 : 0;
    EXPECT_EQ(asked, 1u) << address;
  }

  hang(false);
  ASSERT_TRUE(test::eventuallyGui([&] { return allLost(false); }));
  ASSERT_TRUE(passes(2));

  const std::vector<std::string> texts = entriesFrom(logged);
  std::string joined;
  for (const std::string& text : texts) joined += text + "\n";
  for (const std::string& address : hung) {
    SCOPED_TRACE(address);
    std::vector<std::string> ofTheHost;
    for (const std::string& text : texts)
      if (text.rfind(address + ": ", 0) == 0) ofTheHost.push_back(text);
    ASSERT_EQ(ofTheHost.size(), 2u) << joined;
    EXPECT_EQ(countLosses({ofTheHost[0]}), 1u) << joined;
    EXPECT_NE(ofTheHost[1].find(comeBack() + " ("), std::string::npos) << joined;
    EXPECT_EQ(countWith(texts, "failure for host " + address), 0u) << joined;
  }
  EXPECT_EQ(countWith(texts, resourceText(12081)),
            countWith(texts, resourceText(12085).substr(0, 39)))
      << joined;
  expectForwarded(texts);
}

// The simulated agent as a program of its own, serving one host of the large scenario on the port
// of the test's agent, which refuses that host (nothing else listens at its address): the host's
// agent can be stopped with kill -STOP and continued as a real agent's process can, and told to
// read its scenario file again. It dies with the test program.
class AgentProgram {
 public:
  AgentProgram(const std::string& scenario, std::uint16_t port) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    const std::string portText = std::to_string(port);
    const pid_t parent = getpid();
    iPid = fork();
    if (iPid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(1);
      dup2(out[1], 1);
      execl(AGENTSIM_PROGRAM, "agentsim", "--no-rpcbind", "--port", portText.c_str(),
            scenario.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    iOut = out[0];
  }
  ~AgentProgram() {
    if (iPid > 0) {
      kill(iPid, SIGCONT);
      kill(iPid, SIGTERM);
      waitpid(iPid, nullptr, 0);
    }
    if (iOut >= 0) close(iOut);
  }
  AgentProgram(const AgentProgram&) = delete;
  AgentProgram& operator=(const AgentProgram&) = delete;

  // The next line it writes ("serving ...", "reloaded ..."); empty once it has ended.
  std::string line() {
    std::string text;
    char c = 0;
    while (iOut >= 0 && read(iOut, &c, 1) == 1 && c != '\n') text += c;
    return text;
  }
  // Stopped (SIGSTOP) or continued, once the system says it is.
  void setStopped(bool stopped) {
    kill(iPid, stopped ? SIGSTOP : SIGCONT);
    int status = 0;
    waitpid(iPid, &status, stopped ? WUNTRACED : WCONTINUED);
  }
  // Reads its scenario file again; true once it has.
  bool reread() {
    kill(iPid, SIGHUP);
    return line().find(": reloaded ") != std::string::npos;
  }

 private:
  pid_t iPid = -1;
  int iOut = -1;
};

// The large scenario as a file the agent program reads: every adapter's topology version given,
// every host but `served` refused, and `served` with the fault given (none when empty).
std::string agentProgramScenario(const std::string& served, const std::string& fault) {
  std::ifstream in(std::string(KOVRA_SOURCE_DIR) + "/resources/scenarios/large.scn");
  std::string text(std::istreambuf_iterator<char>(in), {});
  const Scenario s = Scenario::parse(text);
  text += "\n";
  for (const agentsim::Resource& r : s.resources)
    if (r.major == agentsim::kAdapter) text += "attr " + r.name + " RDE_TopVersion uint 0\n";
  for (const agentsim::Host& host : s.hosts)
    if (host.address != served) text += "fault " + host.address + " refuse\n";
  if (!fault.empty()) text += "fault " + served + " " + fault + "\n";
  return text;
}

// Whether the text names the host at that address (not one whose address it begins).
bool namesHost(const std::string& text, const std::string& address) {
  for (std::size_t at = text.find(address); at != std::string::npos;
       at = text.find(address, at + 1)) {
    const std::size_t after = at + address.size();
    if (after == text.size() || text[after] < '0' || text[after] > '9') return true;
  }
  return false;
}

// The rediscovery the countdown starts, with one host of a shared loop powered off and known lost:
// it waits for that host one call's time-out (two seconds; the port mapper's own minute would
// exceed the bound), leaves it out with its reason and ends by itself. Started again with the
// time-out an hour, Cancel in its window cuts the wait off: the discovery ends, killed, and logs
// nothing of the host. Runs in a network of its own, where the host can be powered off.
TEST_F(Watching, AnAutomaticRediscoveryWithAHostPoweredOffEndsByItselfAndCancelCutsItOff) {
  if (!test::inOwnNetwork()) {
    ASSERT_NO_FATAL_FAILURE(test::runAgainInOwnNetwork());
    return;
  }
  if (!test::powerCanBeCut()) GTEST_SKIP() << "no host can be powered off here: see above";
  const std::string off = "127.0.0.3";
  serve(loadWithTopologyVersions("shared-loop.scn"));
  ASSERT_NO_FATAL_FAILURE(watch({"127.0.0.2", off}, false));
  setRpcTimeoutBase(2);
  ASSERT_TRUE(test::setPoweredOff(off, true));
  Host* host = window->managementSet().host(off);
  ASSERT_TRUE(test::eventuallyGui([&] { return host->isMissing(); }));
  ASSERT_TRUE(passes(1));
  std::size_t logged = eventLog::instance().size();

  std::size_t opened = driver.opened().size();
  closeProgressWhenDone();
  const auto start = std::chrono::steady_clock::now();
  window->command(412);  // what the countdown's end asks for
  ASSERT_TRUE(test::eventuallyGui(
      [&] { return driver.opened().size() > opened && settled(*window, driver); }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  std::vector<std::string> texts = entriesFrom(logged);
  std::string joined;
  for (const std::string& text : texts) joined += text + "\n";
  EXPECT_EQ(countWith(texts, resourceText(12081)), 1u) << joined;
  // Its reason is the port mapper's time-out, or the call's when the connection of an earlier
  // call was still kept.
  const std::string leftOut =
      "Host " + off +
      " is left out of this discovery: its agent could not be asked for its version (";
  EXPECT_EQ(countWith(texts, leftOut), 1u) << joined;
  for (const std::string& text : texts) {
    if (text.rfind(leftOut, 0) != 0) continue;
    EXPECT_TRUE(text == leftOut + "rpc: port mapper failure - timed out)." ||
                text == leftOut + "the call failed: RPC: Timed out).")
        << text;
  }
  EXPECT_EQ(countWith(texts, "failure for host"), 0u) << joined;
  EXPECT_TRUE(host->isMissing());

  setRpcTimeoutBase(3600);
  logged = eventLog::instance().size();
  opened = driver.opened().size();
  bool cancelled = false;
  driver.then([&](QDialog& dialog) {
    auto* progress = qobject_cast<discoverProgressWindow*>(&dialog);
    ASSERT_NE(progress, nullptr);
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&, progress] {
      auto* button = progress->findControl<QPushButton>(6004);
      if (!cancelled && window->managementSet().discoverRunning()) {
        cancelled = true;
        button->click();  // Cancel while the powered-off host is asked
      } else if (cancelled && progress->complete() && !window->iDiscoveryRunning) {
        button->click();  // OK once the discovery has ended
      }
    });
    poll->start(5);
  });
  window->command(412);
  ASSERT_TRUE(test::eventuallyGui(
      [&] { return driver.opened().size() > opened && settled(*window, driver); }));
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(window->managementSet().discoveryKilled());
  texts = entriesFrom(logged);
  joined.clear();
  for (const std::string& text : texts) joined += text + "\n";
  for (const std::string& text : texts) EXPECT_FALSE(namesHost(text, off)) << joined;
  EXPECT_TRUE(host->isMissing());
  setRpcTimeoutBase(2);
}

// A soak of the large scenario at one-second polls and a two-second call time-out, through the
// real main window with every event forwarded: four hosts go down three times each, each time
// another way, side by side. One of them is down when the set is saved and still when it is opened
// from its file (its first outage), so only the host is in the set, none of its adapters, and is
// then powered off; one host's agent is a process of its own that is stopped with kill -STOP. Each
// outage is one loss and one return of its host, in order, in the log and at snmptrapd (the host
// down at the opening is found again once), and nothing else is logged of those hosts but a
// rediscovery leaving them out; every adapter of the other hosts is asked at every pass
// throughout. The soak runs in a network of its own, where a host can be powered off.
TEST_F(Watching, TheLargeScenarioSoakLosesAndFindsEveryOutageOnceWhileTheOtherHostsAreAsked) {
  if (!test::inOwnNetwork()) {
    ASSERT_NO_FATAL_FAILURE(test::runAgainInOwnNetwork());
    return;
  }
  if (!test::powerCanBeCut()) GTEST_SKIP() << "no host can be powered off here: see above";
  const std::string kOwnProcess = "127.0.0.11", kDownAtOpening = "127.0.0.15";
  const std::vector<std::string> failing = {"127.0.0.3", "127.0.0.7", kOwnProcess, kDownAtOpening};
  const std::vector<std::string> hosts = largeHosts();

  noAgent.reset();
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  options.record = true;
  Scenario served = loadWithTopologyVersions("large.scn");
  for (agentsim::Host& host : served.hosts)
    if (host.address == kOwnProcess) host.faults = {faultOf(agentsim::FaultKind::refuse)};
  server = std::make_unique<agentsim::Server>(served, options);
  server->start();
  const std::filesystem::path ownScenario = folder / "own.scn";
  const auto writeOwn = [&](const std::string& fault) {
    std::ofstream(ownScenario) << agentProgramScenario(kOwnProcess, fault);
  };
  writeOwn("");
  AgentProgram own(ownScenario.string(), server->port());
  ASSERT_NE(own.line().find(": serving "), std::string::npos);

  snmpd = std::make_unique<snmp::test::SnmpServices>(folder / "snmp");
  ASSERT_TRUE(snmpd->startTrapReceiver());
  ASSERT_TRUE(snmpd->startAgent());

  // The way a host (index into `failing`) is taken down at an outage, and brought back.
  const auto mainFault = [&](const std::string& address, std::optional<agentsim::Fault> fault) {
    Scenario s = server->scenario();
    for (agentsim::Host& host : s.hosts)
      if (host.address == address) {
        host.faults.clear();
        if (fault) host.faults.push_back(*fault);
      }
    server->reload(std::move(s));
  };
  struct Way {
    const char* what;
    std::function<void(bool)> set;
  };
  const auto byMain = [&](const std::string& address, agentsim::Fault fault) {
    return [&, address, fault](bool on) {
      mainFault(address, on ? std::optional<agentsim::Fault>(fault) : std::nullopt);
    };
  };
  const auto byOwn = [&](const std::string& fault) {
    return [&, fault](bool on) {
      writeOwn(on ? fault : "");
      ASSERT_TRUE(own.reread());
    };
  };
  // Slower than the call's time-out of two seconds by as much again.
  agentsim::Fault slower = faultOf(agentsim::FaultKind::delay);
  slower.delayMs = 4000;
  const std::vector<std::vector<Way>> ways = {
      {{"refused", byMain(failing[0], faultOf(agentsim::FaultKind::refuse))},
       {"hung", byMain(failing[0], faultOf(agentsim::FaultKind::hang))},
       {"malformed replies", byMain(failing[0], faultOf(agentsim::FaultKind::malformed))}},
      {{"closed without a reply", byMain(failing[1], faultOf(agentsim::FaultKind::drop))},
       {"slower than the time-out", byMain(failing[1], slower)},
       {"the agent's own trouble", byMain(failing[1], faultOf(agentsim::FaultKind::status, 5))}},
      {{"the agent's process stopped", [&](bool on) { own.setStopped(on); }},
       {"the agent's process refuses", byOwn("refuse")},
       {"the agent's process drops its calls", byOwn("drop")}},
      {{"down when the set was saved and opened", [&](bool) {}},
       {"powered off", [&](bool on) { ASSERT_TRUE(test::setPoweredOff(kDownAtOpening, on)); }},
       {"hung", byMain(failing[3], faultOf(agentsim::FaultKind::hang))}},
  };
  // The set is discovered and saved while one host is down, which it still is when the set is
  // opened from its file: its adapters are not in the set, only the host is.
  mainFault(kDownAtOpening, faultOf(agentsim::FaultKind::refuse));
  start({"-L"});
  newLiveSet(hosts);
  discover();
  ASSERT_EQ(adapters().size(), 60u);
  const std::string saved = (folder / "soak.KLS").string();
  picks = {saved};
  window->command(140);  // Save As
  ASSERT_TRUE(std::filesystem::exists(saved));
  window.reset();

  // Opened as an unattended console starts: its events forwarded from the start, so that the set
  // is discovered as it opens.
  const std::string profile = test::profileWithRules(folder);
  {
    DefaultSettings settings(profile);
    settings.iDefaultForwardEvents = 1;
    settings.iDefaultPollingTime = resourceText(12534);
    settings.save();
  }
  setRpcTimeoutBase(2);
  const std::size_t opened = driver.opened().size();
  closeProgressWhenDone();
  window = std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", saved}, profile);
  ASSERT_TRUE(window->managementSet().isOpened());
  ASSERT_TRUE(test::eventuallyGui([&] {
    return driver.opened().size() > opened && driver.depth() == 0 && !window->iDiscoveryRunning;
  }));
  ASSERT_TRUE(window->iForwardEvents);
  // The log read from the file ends with the opening's entry, which is not forwarded; what the
  // opened set logs follows it.
  std::size_t logged = 0;
  const std::vector<LoggedEvent> read = eventLog::instance().entries();
  for (std::size_t i = 0; i < read.size(); ++i)
    if (read[i].text() == resourceText(14172)) logged = i + 1;
  ASSERT_GT(logged, 0u);
  services().setPollingInterval(1);
  ASSERT_TRUE(services().isPolling());

  std::vector<IntController*> others;  // the adapters of the hosts that answer all along
  for (IntController* adapter : adapters())
    if (std::find(failing.begin(), failing.end(), adapter->discoverHost()->nameOr("")) ==
        failing.end())
      others.push_back(adapter);
  ASSERT_EQ(others.size(), 48u);
  const auto allLost = [&](bool lost) {
    return std::all_of(failing.begin(), failing.end(), [&](const std::string& address) {
      return window->managementSet().host(address)->isMissing() == lost;
    });
  };
  const auto missing = [&] {
    std::string text = "missing:";
    for (const std::string& address : failing)
      if (window->managementSet().host(address)->isMissing()) text += " " + address;
    return text;
  };
  // The other hosts' adapters were each asked at every pass since the last look.
  std::uint64_t counted = services().passCount();
  server->takeRecordedCalls();
  std::uint64_t allPasses = 0;
  const auto everyOtherAsked = [&] {
    ASSERT_TRUE(test::eventuallyGui([&] { return !services().pollRunning(); }));
    const std::uint64_t now = services().passCount();
    const std::vector<agentsim::RecordedCall> calls = server->takeRecordedCalls();
    // A pass that began after the count reads its calls with the next look.
    const std::uint64_t ended = now - counted;
    counted = now;
    allPasses += ended;
    for (const auto& [rid, count] : askedFor(calls, others)) EXPECT_GE(count, ended) << rid;
  };

  for (std::size_t outage = 0; outage < 3; ++outage) {
    SCOPED_TRACE("outage " + std::to_string(outage + 1));
    for (const std::vector<Way>& host : ways) ASSERT_NO_FATAL_FAILURE(host[outage].set(true));
    ASSERT_TRUE(test::eventuallyGui([&] { return allLost(true); })) << missing();
    for (int tens = 0; tens < 2; ++tens) ASSERT_TRUE(passes(10));
    everyOtherAsked();
    for (const std::vector<Way>& host : ways) ASSERT_NO_FATAL_FAILURE(host[outage].set(false));
    if (outage == 0) mainFault(kDownAtOpening, std::nullopt);
    ASSERT_TRUE(test::eventuallyGui([&] { return allLost(false); })) << missing();
    ASSERT_TRUE(passes(5));
    everyOtherAsked();
  }
  EXPECT_GE(allPasses, 75u);

  const std::vector<std::string> texts = entriesFrom(logged);
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  // A host found again brings a countdown whose rediscovery may run during the next outage. The
  // first one that hears the host down at the opening finds its adapters, and its processing logs
  // what that changes on their loops (cables, the hosts that see each disk); a host's own entries
  // logged meanwhile are the polls'.
  std::vector<std::string> named;
  std::size_t rediscoveries = 0, processed = 0;
  bool processing = false;
  for (const std::string& text : texts) {
    rediscoveries += text == resourceText(12081) ? 1 : 0;
    const bool ending = text.rfind(resourceText(12085).substr(0, 39), 0) == 0;
    processed += ending ? 1 : 0;
    processing = (processing || text == resourceText(12078)) && !ending;
    const bool hostEntry = std::any_of(hosts.begin(), hosts.end(), [&](const std::string& host) {
      return text.rfind(host + ": ", 0) == 0;
    });
    if (!rediscoveryEntry(text) && (!processing || hostEntry)) named.push_back(text);
  }
  EXPECT_EQ(rediscoveries, processed) << all;
  for (const std::string& address : failing) {
    SCOPED_TRACE(address);
    std::vector<std::string> ofTheHost;  // what names the host, but a rediscovery leaving it out
    for (const std::string& text : named)
      if (namesHost(text, address)) ofTheHost.push_back(text);
    // Each outage is its loss and its return; the host down at the opening was lost already.
    std::vector<std::string> changes, expected;
    for (const std::string& text : ofTheHost)
      changes.push_back(text.rfind(address + ": ", 0) != 0                  ? text
                        : countLosses({text}) == 1                          ? "lost"
                        : text.find(comeBack() + " (") != std::string::npos ? "found"
                                                                            : text);
    for (int outage = 0; outage < 3; ++outage) {
      if (address != kDownAtOpening || outage > 0) expected.push_back("lost");
      expected.push_back("found");
    }
    EXPECT_EQ(changes, expected) << all;
  }
  for (const std::string& address : hosts) {
    if (std::find(failing.begin(), failing.end(), address) != failing.end()) continue;
    EXPECT_EQ(std::count_if(named.begin(), named.end(),
                            [&](const std::string& text) { return namesHost(text, address); }),
              0)
        << all;
  }
  expectForwarded(texts);
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

// A discovered set saved while its hosts were lost, and opened again once they answer as an
// unattended console opens it, its events forwarded from the start through snmpd to snmptrapd, so
// that it is discovered as it opens: each host is found again by the opening's own calls while
// that discovery asks it, which is no change for it to repeat. The opening runs one discovery,
// which ends processed with no agent events arrived, and no countdown for a second one follows.
TEST_F(Watching, OpeningASetWithForwardingOnDiscoversItOnce) {
  const std::vector<std::string> hosts = {"127.0.0.2", "127.0.0.3"};
  serve(loadWithTopologyVersions("shared-loop.scn"));
  start({"-L"});
  newLiveSet(hosts);
  discover();
  for (const std::string& address : hosts) {
    setRefused(*server, address, true);
    Host* host = window->managementSet().host(address);
    try {
      host->askAgent();
    } catch (const IException&) {
    }
    ASSERT_TRUE(host->isMissing()) << address;
  }
  const std::string saved = (folder / "opened.KLS").string();
  picks = {saved};
  window->command(140);  // Save As
  ASSERT_TRUE(std::filesystem::exists(saved));
  window.reset();
  for (const std::string& address : hosts) setRefused(*server, address, false);

  snmpd = std::make_unique<snmp::test::SnmpServices>(folder / "snmp");
  ASSERT_TRUE(snmpd->startTrapReceiver());
  ASSERT_TRUE(snmpd->startAgent());
  const std::string profile = test::profileWithRules(folder);
  {
    DefaultSettings settings(profile);
    settings.iDefaultForwardEvents = 1;
    settings.iDefaultPollingTime = resourceText(12534);
    settings.save();
  }
  const std::size_t opened = driver.opened().size();
  closeProgressWhenDone();
  window = std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", saved}, profile);
  ASSERT_TRUE(test::eventuallyGui([&] {
    return driver.opened().size() > opened && driver.depth() == 0 && !window->iDiscoveryRunning;
  }));
  ASSERT_TRUE(window->iForwardEvents);
  const std::vector<std::string> texts = entriesFrom(0);
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  EXPECT_EQ(countWith(texts, comeBack()), hosts.size()) << all;
  EXPECT_EQ(countWith(texts, resourceText(12081)), 1u) << all;
  EXPECT_EQ(countWith(texts, resourceText(12083)), 0u) << all;
  EXPECT_EQ(countWith(texts, resourceText(12085)), 1u) << all;
  EXPECT_TRUE(settled(*window, driver)) << all;
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

// Through the real main window in a network of the test's own: the set is opened (its events
// forwarded, so that it is discovered as it opens) with one host powered off, whose power comes
// back just before, as and just after the calls waiting on it time out (four seconds). Each time
// the host is lost once and found again once; the other hosts are asked at every interval of the
// one-second polls meanwhile; and the opening discovery ends within one time-out and five seconds
// of the open, however late the host answers.
TEST_F(Watching, AHostPoweredOffAtOpeningIsLostAndFoundOnceWhileTheOthersAreAsked) {
  if (!test::inOwnNetwork()) {
    ASSERT_NO_FATAL_FAILURE(test::runAgainInOwnNetwork());
    return;
  }
  if (!test::powerCanBeCut()) GTEST_SKIP() << "no host can be powered off here: see above";
  const std::string off = "127.0.0.3";
  const std::vector<std::string> hosts = {"127.0.0.2", off, "127.0.0.4"};
  noAgent.reset();
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  options.record = true;
  server = std::make_unique<agentsim::Server>(hostsWithLoopsOfTheirOwn(3), options);
  server->start();
  start({"-L"});
  newLiveSet(hosts);
  discover();
  const std::string saved = (folder / "opened.KLS").string();
  picks = {saved};
  window->command(140);  // Save As
  ASSERT_TRUE(std::filesystem::exists(saved));
  window.reset();

  snmpd = std::make_unique<snmp::test::SnmpServices>(folder / "snmp");
  ASSERT_TRUE(snmpd->startTrapReceiver());
  ASSERT_TRUE(snmpd->startAgent());
  const std::string profile = test::profileWithRules(folder);
  {
    DefaultSettings settings(profile);
    settings.iDefaultForwardEvents = 1;
    settings.iDefaultPollingTime = resourceText(12534);
    settings.save();
  }
  constexpr int kTimeOut = 4;
  setRpcTimeoutBase(kTimeOut);
  for (const int back : {kTimeOut - 1, kTimeOut, kTimeOut + 1}) {
    SCOPED_TRACE("back after " + std::to_string(back) + " s");
    ASSERT_TRUE(test::setPoweredOff(off, true));
    eventLog::instance().clear();
    server->takeRecordedCalls();
    const std::size_t opened = driver.opened().size();
    closeProgressWhenDone();
    const auto start = std::chrono::steady_clock::now();
    window = std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", saved}, profile);
    window->iAutoRefreshSeconds = 1;  // the return's rediscovery follows at once
    services().setPollingInterval(1);
    const std::uint64_t firstPass = services().passCount();
    std::optional<std::chrono::steady_clock::duration> discovered;
    bool powered = false;
    Host* host = window->managementSet().host(off);
    ASSERT_TRUE(test::eventuallyGui([&] {
      const auto now = std::chrono::steady_clock::now();
      if (!powered && now - start >= std::chrono::seconds(back)) {
        powered = test::setPoweredOff(off, false);
      }
      if (!discovered && driver.opened().size() > opened && !window->iDiscoveryRunning)
        discovered = now - start;
      return powered && discovered && !host->isMissing() && settled(*window, driver);
    }));
    EXPECT_LT(*discovered, std::chrono::seconds(kTimeOut + 5));
    ASSERT_TRUE(passes(2));
    const std::uint64_t ended = services().passCount() - firstPass;
    const std::vector<agentsim::RecordedCall> calls = server->takeRecordedCalls();
    for (const std::string& address : {hosts[0], hosts[2]})
      EXPECT_GE(askedAt(calls, address) + 1, ended) << address;

    const std::vector<std::string> texts = entriesFrom(0);
    std::string all;
    for (const std::string& text : texts) all += text + "\n";
    std::vector<std::string> ofTheHost;
    for (const std::string& text : texts)
      if (text.rfind(off + ": ", 0) == 0) ofTheHost.push_back(text);
    ASSERT_EQ(ofTheHost.size(), 2u) << all;
    EXPECT_EQ(countLosses({ofTheHost[0]}), 1u) << all;
    EXPECT_NE(ofTheHost[1].find(comeBack()), std::string::npos) << all;
    for (const std::string& text : texts)
      EXPECT_FALSE(text.find("Missing") != std::string::npos && text.rfind(off + ": ", 0) != 0)
          << all;
    window.reset();
  }
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

// Whether the entry tells of a device (an adapter, a disk, a cable, a record on a disk) rather
// than of a host, a discovery or a change an agent reported.
bool deviceEntry(const LoggedEvent& entry, const std::vector<std::string>& hosts) {
  const std::string text = entry.text();
  for (const std::string& host : hosts)
    if (text.rfind(host + ": ", 0) == 0) return false;
  return !rediscoveryEntry(text) && text.rfind(resourceText(12101) + " ", 0) != 0 &&
         (!entry.deviceId().empty() || text.find(resourceText(12270)) != std::string::npos ||
          text.find(resourceText(12146)) != std::string::npos);
}

// A soak through the real main window in a network of the test's own, every event forwarded
// through snmpd to snmptrapd, four hosts each with a loop of its own and discoveries of every
// kind running while hosts are lost and found again: the set opened (and so discovered) with one
// host powered off, which comes back once lost; Discover > Full with one host refusing and one
// powered off, the refusal lifted once that host is lost; a change on an answering host
// rediscovered by itself while another host refuses. Each outage is one loss and one return of
// its host, in order, in the log and at snmptrapd; no device is logged at all, neither of a host
// that answered nor of one left out, since none changed.
TEST_F(Watching, HostsLostAndFoundWhileDiscoveriesRunAreOneLossAndOneReturnEachAndNoDevice) {
  if (!test::inOwnNetwork()) {
    ASSERT_NO_FATAL_FAILURE(test::runAgainInOwnNetwork());
    return;
  }
  if (!test::powerCanBeCut()) GTEST_SKIP() << "no host can be powered off here: see above";
  const std::vector<std::string> hosts = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
  serve(hostsWithLoopsOfTheirOwn(4));
  start({"-L"});
  newLiveSet(hosts);
  discover();
  ASSERT_EQ(adapters().size(), 4u);
  const std::string saved = (folder / "soak.KLS").string();
  picks = {saved};
  window->command(140);  // Save As
  ASSERT_TRUE(std::filesystem::exists(saved));
  window.reset();

  snmpd = std::make_unique<snmp::test::SnmpServices>(folder / "snmp");
  ASSERT_TRUE(snmpd->startTrapReceiver());
  ASSERT_TRUE(snmpd->startAgent());
  const std::string profile = test::profileWithRules(folder);
  {
    DefaultSettings settings(profile);
    settings.iDefaultForwardEvents = 1;
    settings.iDefaultPollingTime = resourceText(12534);
    settings.save();
  }
  setRpcTimeoutBase(4);
  const auto host = [&](const std::string& address) {
    return window->managementSet().host(address);
  };
  const auto lost = [&](const std::string& address) { return host(address)->isMissing(); };
  const auto atRest = [&] { return settled(*window, driver); };

  // The opening: its discovery waits on the powered-off host, which is powered on again once it
  // is lost.
  ASSERT_TRUE(test::setPoweredOff(hosts[1], true));
  std::size_t opened = driver.opened().size();
  whileDiscovering({[&] { return lost(hosts[1]) && test::setPoweredOff(hosts[1], false); }});
  window = std::make_unique<AppWindow>(std::vector<std::string>{"-L", "-F", saved}, profile);
  ASSERT_TRUE(window->managementSet().isOpened());
  ASSERT_TRUE(window->iForwardEvents);
  window->iAutoRefreshSeconds = 1;
  services().setPollingInterval(1);
  std::size_t logged = 0;  // the log read from the file ends with the opening's entry
  const std::vector<LoggedEvent> read = eventLog::instance().entries();
  for (std::size_t i = 0; i < read.size(); ++i)
    if (read[i].text() == resourceText(14172)) logged = i + 1;
  ASSERT_GT(logged, 0u);
  ASSERT_TRUE(test::eventuallyGui(
      [&] { return !lost(hosts[1]) && driver.opened().size() > opened && atRest(); }));

  // Discover > Full: one host refuses, another is off; the refusal is lifted once its host is
  // lost, and the polls find it again while the discovery waits on the other (a time-out longer
  // than a few polls). The other is powered on once the discovery has left it out.
  setRpcTimeoutBase(8);
  setRefused(*server, hosts[2], true);
  ASSERT_TRUE(test::setPoweredOff(hosts[3], true));
  opened = driver.opened().size();
  whileDiscovering({[&] {
                      if (!lost(hosts[2])) return false;
                      setRefused(*server, hosts[2], false);
                      return true;
                    },
                    [&] { return !lost(hosts[2]); }});
  window->command(410);
  ASSERT_TRUE(test::eventuallyGui([&] { return driver.opened().size() > opened && atRest(); }));
  EXPECT_TRUE(lost(hosts[3]));
  ASSERT_TRUE(test::setPoweredOff(hosts[3], false));
  ASSERT_TRUE(test::eventuallyGui([&] { return !lost(hosts[3]) && atRest(); }));
  ASSERT_TRUE(passes(2));
  ASSERT_TRUE(test::eventuallyGui(atRest));

  // A change on an answering host, rediscovered by itself while another host refuses.
  setRefused(*server, hosts[0], true);
  ASSERT_TRUE(test::eventuallyGui([&] { return lost(hosts[0]); }));
  opened = driver.opened().size();
  server->update([&](Scenario& s) { setCounter(s, "a4", 43, 1); });
  ASSERT_TRUE(test::eventuallyGui([&] { return driver.opened().size() > opened && atRest(); }));
  EXPECT_TRUE(lost(hosts[0]));
  setRefused(*server, hosts[0], false);
  ASSERT_TRUE(test::eventuallyGui([&] { return !lost(hosts[0]); }));
  ASSERT_TRUE(passes(2));
  ASSERT_TRUE(test::eventuallyGui(atRest));

  const std::vector<LoggedEvent> entries = eventLog::instance().entries();
  std::vector<std::string> texts;
  std::string all;
  for (std::size_t i = logged; i < entries.size(); ++i) {
    texts.push_back(entries[i].text());
    all += entries[i].text() + "\n";
  }
  for (const std::string& address : hosts) {
    SCOPED_TRACE(address);
    std::vector<std::string> changes;
    for (const std::string& text : texts)
      if (text.rfind(address + ": ", 0) == 0)
        changes.push_back(countLosses({text}) == 1                     ? "lost"
                          : text.find(comeBack()) != std::string::npos ? "found"
                                                                       : text);
    EXPECT_EQ(changes, (std::vector<std::string>{"lost", "found"})) << all;
    EXPECT_EQ(countWith(texts, "failure for host " + address), 0u) << all;
  }
  for (std::size_t i = logged; i < entries.size(); ++i)
    EXPECT_FALSE(deviceEntry(entries[i], hosts)) << entries[i].text() << "\n" << all;
  EXPECT_GT(countWith(texts, resourceText(12081)), 2u) << all;
  expectForwarded(texts);
}

}  // namespace
}  // namespace kovra
