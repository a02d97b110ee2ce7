// The event services against the simulated agent on loopback: a discovered set is watched, a
// change of the running scenario comes back as a logged change report with the set's
// notification, and closing the set ends a pass that waits on a slow agent.
#include "events/services/evntsvcs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "agent/agentowner.h"
#include "agent/llaccess.h"
#include "agent/tests/fakeowner.h"
#include "core/eventlog.h"
#include "discover/tests/hostpainter.h"
#include "discover/tests/simfixture.h"
#include "model/disk/physdisk.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "model/network/network.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using agentsim::Scenario;
using agentsim::Value;

constexpr auto kLiveness = std::chrono::seconds(60);  // only a hang ever reaches it

// Waits until the condition holds; false when it never did within kLiveness.
bool eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + kLiveness;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Sets one of an adapter's change counters (attribute 43, 44 or 45) in the running scenario.
void setCounter(Scenario& s, const std::string& adapter, int code, int value) {
  auto index = s.resourceByName(adapter);
  ASSERT_TRUE(index.has_value()) << adapter;
  s.resources[*index].base[code] = {agentsim::parseValue("uint", std::to_string(value))};
}

// Takes a disk out of the one-loop scenario's loop: its two cables go, its neighbours are joined.
void removeDisk(Scenario& s, const std::string& disk) {
  const std::size_t gone = *s.resourceByName(disk);
  std::vector<std::pair<std::size_t, std::uint32_t>> ends;
  std::vector<agentsim::Cable> kept;
  for (const agentsim::Cable& c : s.cables) {
    if (c.end1 == gone)
      ends.emplace_back(c.end2, c.port2);
    else if (c.end2 == gone)
      ends.emplace_back(c.end1, c.port1);
    else
      kept.push_back(c);
  }
  ASSERT_EQ(ends.size(), 2u);
  kept.push_back(
      agentsim::Cable{ends[0].first, ends[0].second, 0, ends[1].first, ends[1].second, 0});
  s.cables = kept;
}

// This program's simulated agents serve 127.0.67.x, where no other test program asks: a client of
// another program that reaches them (they hold the rpcbind registration while a test runs) finds
// no listener, so the calls a test counts are its own set's.
constexpr const char* kHost = "127.0.67.2";

class WatchedSet : public discovertest::SimulatedHosts {
 protected:
  // Serves a scenario file whose one host is moved to kHost.
  void serveOwn(const std::string& file, bool record = false) {
    Scenario scenario = Scenario::load(discovertest::scenarioPath(file));
    scenario.moveHost("127.0.0.2", kHost);
    serve(scenario, record);
  }

  // An open live set with the event services, discovered and merged.
  void discoverWithServices(const std::vector<std::string>& hosts) {
    openSet(hosts);
    auto owned = std::make_unique<EventServices>();
    services = owned.get();
    set->setEventServices(std::move(owned));
    ASSERT_NE(discover(), nullptr);
    set->processDiscoverResults();
  }

  std::vector<IntController*> adapters() const {
    std::vector<IntController*> all;
    for (Network* network : set->allNetworks())
      for (Controller* adapter : network->controllers())
        all.push_back(static_cast<IntController*>(adapter));
    return all;
  }

  std::size_t notified(const std::string& id) const {
    std::size_t count = 0;
    for (const std::string& seen : funnel.ids()) count += seen == id ? 1 : 0;
    return count;
  }

  EventServices* services = nullptr;
};

TEST_F(WatchedSet, ChangesOfTheRunningAgentAreLoggedReportedAndMarkTheDevices) {
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  ASSERT_EQ(services->watchedCount(), 1u);
  IntController* adapter = adapters().at(0);
  EXPECT_TRUE(adapter->eventCountersRead());
  const std::string rid = adapter->resourceId().asString();

  // Every device the canvas draws hears when it falls out of sync.
  std::mutex lock;
  std::vector<std::string> outOfSync;
  IFunctionObserver marks([&](const INotificationEvent& e) {
    if (e.notificationId() != NetworkResource::syncChangedId) return;
    auto& resource = static_cast<NetworkResource&>(e.notifier());
    std::lock_guard<std::mutex> guard(lock);
    if (!resource.inSync()) outOfSync.push_back(resource.displayName());
  });
  std::set<NetworkResource*> observed;  // an adapter's two ports reach one loop
  for (Bus* bus : adapter->buses())
    for (PhysicalDevice* device : bus->devices()) {
      device->addObserver(marks);
      observed.insert(device);
    }
  ASSERT_FALSE(observed.empty());

  struct Step {
    const char* what;
    std::function<void(Scenario&)> change;
    INotificationId notification;
    const char* kindWord;
  };
  const std::vector<Step> steps = {
      {"a disk removed",
       [](Scenario& s) {
         removeDisk(s, "d5");
         setCounter(s, "ssa0", 43, 1);
       },
       NetworkImages::topologyEventId, "topology"},
      {"a disk's state changed",
       [](Scenario& s) {
         s.resources[*s.resourceByName("d3")].base[10] = {agentsim::parseValue("realstate", "5")};
         setCounter(s, "ssa0", 43, 2);
       },
       NetworkImages::topologyEventId, "topology"},
      {"an error-log entry added", [](Scenario& s) { setCounter(s, "ssa0", 45, 7); },
       NetworkImages::errorLogEventId, "error log"},
      {"a logical disk changed", [](Scenario& s) { setCounter(s, "ssa0", 44, 1); },
       NetworkImages::logicalDiskEventId, "logical disk"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::size_t before = notified(step.notification);
    const std::size_t logged = eventLog::instance().size();
    {
      std::lock_guard<std::mutex> guard(lock);
      outOfSync.clear();
    }
    // The devices are put back in sync while no pass can run.
    services->setPollingInterval(EventServices::kPollingOff);
    for (NetworkResource* device : observed) device->setSync(true);
    services->setPollingInterval(1);
    server->update(step.change);
    ASSERT_TRUE(eventually([&] { return notified(step.notification) > before; }));
    ASSERT_TRUE(services->waitForPollEnd(kLiveness));
    const std::vector<LoggedEvent> events = eventLog::instance().entries();
    ASSERT_EQ(eventLog::instance().size(), logged + 1);
    const LoggedEvent& event = events.back();
    EXPECT_EQ(event.type(), 121);
    EXPECT_EQ(event.category(), 21);
    EXPECT_EQ(event.deviceId(), rid);
    EXPECT_EQ(event.text(), "Change reported by " + std::string(kHost) + ":" +
                                adapter->nameForHost(adapter->discoverHost()) + " - " +
                                step.kindWord + " change on the adapter");
    std::lock_guard<std::mutex> guard(lock);
    if (step.notification == NetworkImages::logicalDiskEventId)
      EXPECT_TRUE(outOfSync.empty());  // the adapter has no logical disks to mark
    else
      EXPECT_EQ(outOfSync.size(), observed.size());
  }
  for (NetworkResource* device : observed) device->removeObserver(marks);

  // Off: the timer stops and no agent is asked any more.
  services->setPollingInterval(EventServices::kPollingOff);
  EXPECT_FALSE(services->isPolling());
  const std::uint64_t passes = services->passCount();
  const std::uint64_t calls = server->calls();
  server->update([](Scenario& s) { setCounter(s, "ssa0", 43, 9); });
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(services->passCount(), passes);
  EXPECT_EQ(server->calls(), calls);
}

TEST_F(WatchedSet, ThePassComparesEachCounterOnItsOwnAndStoresOnlyWhatChanged) {
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  IntController* adapter = adapters().at(0);
  ITrace::Capture trace;
  // A counter that goes down is a change too; all three of one resource are reported in order.
  server->update([](Scenario& s) {
    setCounter(s, "ssa0", 43, 4);
    setCounter(s, "ssa0", 44, 4);
    setCounter(s, "ssa0", 45, 4);
  });
  services->pollAgents();
  server->update([](Scenario& s) { setCounter(s, "ssa0", 44, 2); });
  services->pollAgents();
  services->pollAgents();  // the same values again: nothing
  std::vector<std::string> reports;
  for (const LoggedEvent& e : eventLog::instance().entries())
    if (e.type() == 121) reports.push_back(e.text().substr(e.text().find(" - ") + 3));
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "topology change on the adapter", "logical disk change on the adapter",
                         "error log change on the adapter", "logical disk change on the adapter"}));
  EXPECT_TRUE(trace.contains("Ld A new  2"));
  EXPECT_TRUE(trace.contains("Ld A old  4"));
  EXPECT_EQ(adapter->eventCounters(), (EventCounters{4, 2, 4}));
  EXPECT_EQ(adapter->companionEventCounters(), (EventCounters{0, 0, 0}));
}

TEST_F(WatchedSet, AReportDuringADiscoveryIsLoggedButNeitherNotifiedNorMarked) {
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  IntController* adapter = adapters().at(0);
  for (Bus* bus : adapter->buses()) bus->setDevicesSync(true);
  server->update([](Scenario& s) { setCounter(s, "ssa0", 43, 3); });
  set->setDiscoverRunning(true);
  set->setEventsArrived(false);
  services->pollAgents();
  set->setDiscoverRunning(false);
  EXPECT_TRUE(set->eventsArrived());
  EXPECT_EQ(notified(NetworkImages::topologyEventId), 0u);
  EXPECT_EQ(eventLog::instance().entries().back().type(), 121);
  for (Bus* bus : adapter->buses())
    for (PhysicalDevice* device : bus->devices()) EXPECT_TRUE(device->inSync());
}

// The poll thread meets an agent that has gone: on that thread the host goes missing and the
// devices behind its adapter fall out of sync, while a window paints the host on its own.
TEST_F(WatchedSet, AnAgentGoneDuringAPassTakesItsHostOutWhileAWindowPaintsIt) {
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  IntController* adapter = adapters().at(0);
  const Host* host = set->host(kHost);
  ASSERT_NE(host, nullptr);
  ASSERT_FALSE(host->isMissing());
  server.reset();  // nothing listens on kHost any more
  // Nor does another test's agent, which would take the registration and answer for kHost (this
  // program's other shard serves it too).
  agentsim::RegistrationLock noAgent;

  discovertest::HostPainter painter(*host);
  services->pollTick();
  ASSERT_TRUE(services->waitForPollEnd(kLiveness));
  const discovertest::HostPicture& window = painter.stop();

  EXPECT_TRUE(window.missing);
  EXPECT_TRUE(window.agentMissing);
  EXPECT_EQ(window.state, resourceText(12270));
  EXPECT_EQ(window.address, kHost);
  ASSERT_FALSE(adapter->buses().empty());
  for (Bus* bus : adapter->buses())
    for (PhysicalDevice* device : bus->devices()) EXPECT_FALSE(device->inSync());
}

// The host is lost on another thread than the poll's (a connection test of the host ending in
// the background): the round that meets it missing ends at once, and what that pass leaves shows
// the loss while the losing thread is still inside it, held in the host's change notification.
TEST_F(WatchedSet, APollThatMeetsItsHostLostByAnotherThreadEndsWithTheHostsDevicesOutOfStep) {
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  IntController* adapter = adapters().at(0);
  Host* host = set->host(kHost);
  ASSERT_NE(host, nullptr);
  ASSERT_FALSE(host->isMissing());
  server.reset();
  agentsim::RegistrationLock noAgent;  // no other test's agent answers for kHost meanwhile

  discovertest::HoldAt loss(NetworkResource::stateChangedId);
  host->addObserver(loss);
  host->testConnectionLater();
  const bool held = loss.waitUntilHeld(kLiveness);
  bool ended = false;
  bool missing = false;
  std::vector<bool> inStep;
  if (held) {
    services->pollTick();
    ended = services->waitForPollEnd(kLiveness);
    missing = host->isMissing();
    for (Bus* bus : adapter->buses())
      for (PhysicalDevice* device : bus->devices()) inStep.push_back(device->inSync());
  }
  loss.release();
  host->removeObserver(loss);

  ASSERT_TRUE(held);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(missing);
  ASSERT_FALSE(inStep.empty());
  for (bool device : inStep) EXPECT_FALSE(device);
}

agentsim::Fault delay3s() {
  agentsim::Fault fault;
  fault.kind = agentsim::FaultKind::delay;
  fault.procedure = 15;
  fault.delayMs = 3000;
  return fault;
}

// Three hosts with an adapter and two disks each.
Scenario threeHosts() {
  std::string text;
  for (int h = 2; h <= 4; ++h) {
    const std::string host = "127.0.67." + std::to_string(h);
    const std::string n = std::to_string(h);
    text += "host " + host + "\nadapter a" + n + " host=" + host + "\nattr a" + n +
            " RDE_VPD vpd \"SKERRY-LA4 SN10000" + n + "\"\ndisk d" + n + "x\ndisk d" + n +
            "y\nattr d" + n + "x RDE_VPD vpd \"FJELL-D9100 SN2000" + n + "1\"\nattr d" + n +
            "y RDE_VPD vpd \"FJELL-D9100 SN2000" + n + "2\"\ncable a" + n + ".1 d" + n +
            "x.1\ncable d" + n + "x.2 d" + n + "y.1\ncable d" + n + "y.2 a" + n + ".2\n";
  }
  return Scenario::parse(text);
}

TEST_F(WatchedSet, ClosingTheSetEndsAPassThatWaitsOnASlowAgentAndLeavesNoThread) {
  serve(threeHosts());
  discoverWithServices({"127.0.67.2", "127.0.67.3", "127.0.67.4"});
  ASSERT_EQ(services->watchedCount(), 3u);
  services->setPollingInterval(EventServices::kPollingOff);
  // Every agent now answers the counters only after a long delay.
  server->update([](Scenario& s) {
    for (agentsim::Host& host : s.hosts) host.faults.push_back(delay3s());
  });
  const std::uint64_t before = server->calls();
  services->pollTick();
  ASSERT_TRUE(services->pollRunning());
  ASSERT_TRUE(eventually([&] { return server->calls() > before; }));
  set->close();
  EXPECT_FALSE(services->pollRunning());
  EXPECT_FALSE(services->isPolling());
  EXPECT_EQ(services->watchedCount(), 0u);
  // Each host's round (they wait side by side) went no further than the call it was waiting for.
  EXPECT_LE(server->calls(), before + 3);
}

// A host whose agent hangs costs its own round only: while its first call waits for its
// time-out, the other hosts are asked at every tick; then it is lost, and the others' passes
// no longer wait for it at all.
TEST_F(WatchedSet, AHungAgentHoldsUpNoOtherHostsPolls) {
  serve(threeHosts(), true);
  discoverWithServices({"127.0.67.2", "127.0.67.3", "127.0.67.4"});
  services->setPollingInterval(EventServices::kPollingOff);
  Host* hung = set->host("127.0.67.3");
  ASSERT_NE(hung, nullptr);
  setRpcTimeoutBase(10);
  server->update([](Scenario& s) {
    agentsim::Fault hang;
    hang.kind = agentsim::FaultKind::hang;
    s.hosts[1].faults.push_back(hang);
  });
  server->takeRecordedCalls();
  auto askedAt = [](const std::vector<agentsim::RecordedCall>& calls, const std::string& host) {
    std::size_t count = 0;
    for (const agentsim::RecordedCall& call : calls)
      count += call.address == host && call.procedure == 15 ? 1 : 0;
    return count;
  };
  std::vector<agentsim::RecordedCall> calls;
  for (int tick = 0; tick < 4; ++tick) {
    services->pollTick();
    ASSERT_TRUE(eventually([&] {
      std::vector<agentsim::RecordedCall> more = server->takeRecordedCalls();
      calls.insert(calls.end(), more.begin(), more.end());
      return askedAt(calls, "127.0.67.2") > std::size_t(tick) &&
             askedAt(calls, "127.0.67.4") > std::size_t(tick);
    }));
  }
  // Four rounds of each answering host, while the hung host's first call still waits.
  EXPECT_FALSE(hung->isMissing());
  EXPECT_EQ(askedAt(calls, "127.0.67.3"), 1u);
  setRpcTimeoutBase(5);
  ASSERT_TRUE(eventually([&] { return hung->isMissing(); }));
  // Lost: a pass ends with the answering hosts, whatever the lost one's recheck does.
  services->pollTick();
  ASSERT_TRUE(services->waitForPollEnd(kLiveness));
  EXPECT_FALSE(services->pollRunning());
  server->update([](Scenario& s) { s.hosts[1].faults.clear(); });
  ASSERT_TRUE(eventually([&] {
    services->pollTick();
    services->waitForPollEnd(kLiveness);
    return !hung->isMissing();
  }));
}

// An adapter registered while a host's round waits on its hung agent (a discovery registers the
// adapters it finds) is watched at once, and the answering hosts are still asked at every tick:
// the registration waits for no round.
TEST_F(WatchedSet, AnAdapterRegisteredWhileAHungAgentsRoundWaitsHoldsUpNoPoll) {
  serve(threeHosts(), true);
  discoverWithServices({"127.0.67.2", "127.0.67.3", "127.0.67.4"});
  services->setPollingInterval(EventServices::kPollingOff);
  IntController* later = nullptr;
  for (IntController* adapter : adapters())
    if (adapter->discoverHost() == set->host("127.0.67.4")) later = adapter;
  ASSERT_NE(later, nullptr);
  services->deregisterCont(*later);
  ASSERT_FALSE(services->isRegistered(later->resourceId()));
  setRpcTimeoutBase(3600);
  server->update([](Scenario& s) {
    agentsim::Fault hang;
    hang.kind = agentsim::FaultKind::hang;
    s.hosts[1].faults.push_back(hang);
  });
  server->takeRecordedCalls();
  auto askedAt = [](const std::vector<agentsim::RecordedCall>& calls, const std::string& host) {
    std::size_t count = 0;
    for (const agentsim::RecordedCall& call : calls)
      count += call.address == host && call.procedure == 15 ? 1 : 0;
    return count;
  };
  std::vector<agentsim::RecordedCall> calls;
  const auto take = [&] {
    std::vector<agentsim::RecordedCall> more = server->takeRecordedCalls();
    calls.insert(calls.end(), more.begin(), more.end());
  };
  services->pollTick();
  ASSERT_TRUE(eventually([&] {
    take();
    return askedAt(calls, "127.0.67.3") > 0;
  }));
  std::atomic<bool> registered{false};
  std::thread registering([&] {
    services->registerCont(*later);
    registered = true;
  });
  const bool returned = eventually([&] { return registered.load(); });
  EXPECT_TRUE(returned) << "the registration waited for the hung agent's round";
  if (returned) {
    for (int tick = 1; tick <= 3; ++tick) {
      services->pollTick();
      ASSERT_TRUE(eventually([&] {
        take();
        return askedAt(calls, "127.0.67.2") > std::size_t(tick) &&
               askedAt(calls, "127.0.67.4") >= std::size_t(tick);
      }));
    }
  }
  set->close();  // cuts off the hung call
  registering.join();
  EXPECT_EQ(askedAt(calls, "127.0.67.3"), 1u);
}

// Closing while a host's agent hangs cuts off the call its round waits for. The time-out is an
// hour: a close that waited it out would hold the test until its program's time-out stops it.
// The call cut off is no failure of its host: it is not made again, nothing is logged of it, and
// the host is not lost.
TEST_F(WatchedSet, ClosingCutsOffTheCallAHungAgentHoldsAndLogsNothingOfIt) {
  struct Case {
    const char* what;
    bool wholeSet;  // the set closes (its services with it), else only its services
  };
  for (const Case& c : {Case{"the services close", false}, Case{"the set closes", true}}) {
    SCOPED_TRACE(c.what);
    serve(threeHosts(), true);
    discoverWithServices({"127.0.67.2", "127.0.67.3", "127.0.67.4"});
    services->setPollingInterval(EventServices::kPollingOff);
    Host* hung = set->host("127.0.67.3");
    ASSERT_NE(hung, nullptr);
    setRpcTimeoutBase(3600);
    server->update([](Scenario& s) {
      agentsim::Fault hang;
      hang.kind = agentsim::FaultKind::hang;
      s.hosts[1].faults.push_back(hang);
    });
    server->takeRecordedCalls();
    auto askedAt = [](const std::vector<agentsim::RecordedCall>& calls, const std::string& host) {
      std::size_t count = 0;
      for (const agentsim::RecordedCall& call : calls) count += call.address == host ? 1 : 0;
      return count;
    };
    agenttest::EventCapture agentLog;
    // The first pass may log an answering host's adapter as not monitored; nothing names the
    // hung host.
    const std::size_t logged = eventLog::instance().size();
    services->pollTick();
    std::vector<agentsim::RecordedCall> calls;
    ASSERT_TRUE(eventually([&] {
      std::vector<agentsim::RecordedCall> more = server->takeRecordedCalls();
      calls.insert(calls.end(), more.begin(), more.end());
      return askedAt(calls, "127.0.67.3") > 0;
    }));
    ASSERT_TRUE(services->pollRunning());
    if (c.wholeSet)
      set->close();
    else
      services->close();
    EXPECT_FALSE(services->pollRunning());
    std::vector<agentsim::RecordedCall> more = server->takeRecordedCalls();
    calls.insert(calls.end(), more.begin(), more.end());
    EXPECT_EQ(askedAt(calls, "127.0.67.3"), 1u);
    EXPECT_EQ(agentLog.texts(), std::vector<std::string>());
    if (!c.wholeSet) {
      EXPECT_FALSE(hung->isMissing());
      const std::vector<LoggedEvent> entries = eventLog::instance().entries();
      for (std::size_t i = logged; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].text().find("127.0.67.3"), std::string::npos) << entries[i].text();
    }
    set->waitForDiscovery();
    set->removeObserver(funnel);
    set.reset();
    server.reset();
    setRpcTimeoutBase(5);
  }
}

// A host lost and found again says in its return how many polls found it missing meanwhile;
// one lost by another call and found by the first poll says nothing of polls.
TEST_F(WatchedSet, TheReturnCountsOnlyThePollsThatFoundTheHostMissing) {
  struct Case {
    const char* what;
    bool lostByAnotherCall;
    int failedPolls;
    std::string ending;
  };
  const std::string back = resourceText(12272);
  const std::vector<Case> cases = {
      {"lost by another call, no poll between", true, 0, back},
      {"lost by another call, one poll between", true, 1, back + " (1 poll found it missing)"},
      {"lost by the polls", false, 2, back + " (2 polls found it missing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serveOwn("one-loop.scn");
    discoverWithServices({kHost});
    services->setPollingInterval(EventServices::kPollingOff);
    Host* host = set->host(kHost);
    ASSERT_NE(host, nullptr);
    const std::size_t logged = eventLog::instance().size();
    Scenario refusing = server->scenario();
    refusing.hosts[0].faults.push_back(agentsim::Fault{});
    server->reload(refusing);
    if (c.lostByAnotherCall) {
      EXPECT_THROW(host->agentAccess().testConnection(), IAccessError);
      ASSERT_TRUE(host->isMissing());
    }
    for (int poll = 0; poll < c.failedPolls; ++poll) services->pollAgents();
    ASSERT_TRUE(host->isMissing());
    refusing.hosts[0].faults.clear();
    server->reload(refusing);
    services->pollAgents();
    EXPECT_FALSE(host->isMissing());
    std::vector<std::string> ofTheHost;
    const std::vector<LoggedEvent> entries = eventLog::instance().entries();
    for (std::size_t i = logged; i < entries.size(); ++i)
      if (entries[i].text().rfind(std::string(kHost) + ": ", 0) == 0)
        ofTheHost.push_back(entries[i].text());
    ASSERT_EQ(ofTheHost.size(), 2u);
    const std::string& found = ofTheHost[1];
    ASSERT_GE(found.size(), c.ending.size()) << found;
    EXPECT_EQ(found.substr(found.size() - c.ending.size()), c.ending) << found;
    EXPECT_EQ(found.find(" (", found.find(back)) == std::string::npos, c.failedPolls == 0) << found;
    set->waitForDiscovery();
    set->removeObserver(funnel);
    set.reset();
    server.reset();
  }
}

// The host's changes of state in the log from entry `from` on: "lost" for a change to the missing
// text, "found" for a return.
std::vector<std::string> stateChanges(std::size_t from, const std::string& host) {
  const std::string lost = " " + resourceText(12133) + " " + resourceText(12270);
  const std::string found = " " + resourceText(12133) + " " + resourceText(12272);
  std::vector<std::string> changes;
  const std::vector<LoggedEvent> entries = eventLog::instance().entries();
  for (std::size_t i = from; i < entries.size(); ++i) {
    const std::string& text = entries[i].text();
    if (text.rfind(host + ": ", 0) != 0) continue;
    // A loss may name why after the state.
    const bool isLost = text.ends_with(lost) || text.find(lost + " (") != std::string::npos;
    changes.push_back(isLost ? "lost" : text.find(found) != std::string::npos ? "found" : text);
  }
  return changes;
}

agentsim::Fault faultOf(agentsim::FaultKind kind, int status = 0, std::uint32_t delayMs = 0) {
  agentsim::Fault fault;
  fault.kind = kind;
  fault.status = status;
  fault.text = status != 0 ? "agent trouble" : "";
  fault.delayMs = delayMs;
  return fault;
}

// However the agent fails, every outage of the host's life is one loss and one return in the
// log, and no failure entry of the calls besides: the second outage as the first. A poll while
// the host is down finds it no less lost (a connection the agent takes is no answer), and a
// reply slower than the call's time-out is none either.
TEST_F(WatchedSet, EachOutageIsOneLossAndOneReturnHoweverTheAgentFails) {
  using agentsim::FaultKind;
  constexpr std::uint32_t kTimeout = 3;  // seconds; the slow agent answers after 1.5 of them
  struct Case {
    const char* what;
    agentsim::Fault fault;
  };
  const std::vector<Case> cases = {
      {"refused", faultOf(FaultKind::refuse)},
      {"connection dropped", faultOf(FaultKind::drop)},
      {"malformed replies", faultOf(FaultKind::malformed)},
      {"the agent's own trouble", faultOf(FaultKind::status, 5)},
      {"hung", faultOf(FaultKind::hang)},
      {"slower than the time-out", faultOf(FaultKind::delay, 0, kTimeout * 1500)},
  };
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  Host* host = set->host(kHost);
  ASSERT_NE(host, nullptr);
  setRpcTimeoutBase(kTimeout);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    agenttest::EventCapture agentLog;
    const std::size_t logged = eventLog::instance().size();
    for (int outage = 0; outage < 2; ++outage) {
      Scenario failing = server->scenario();
      failing.hosts[0].faults = {c.fault};
      server->reload(failing);
      services->pollAgents();
      ASSERT_TRUE(host->isMissing()) << "outage " << outage;
      services->pollAgents();
      ASSERT_TRUE(host->isMissing()) << "outage " << outage;
      failing.hosts[0].faults.clear();
      server->reload(failing);
      services->pollAgents();
      ASSERT_FALSE(host->isMissing()) << "outage " << outage;
    }
    EXPECT_EQ(stateChanges(logged, kHost),
              (std::vector<std::string>{"lost", "found", "lost", "found"}));
    EXPECT_EQ(agentLog.texts(), std::vector<std::string>());
  }
}

// An adapter taken out of its host (another one put in its place) is missing after the next
// discovery and stays watched; its agent answers that it knows no such device. That is an
// answer, not a failure to reach the host: no poll logs a communications failure for it.
TEST_F(WatchedSet, AnAdapterGoneFromItsHostIsNoCommunicationsFailureAtAnyPoll) {
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  Scenario replaced = server->scenario();
  replaced.resources[*replaced.resourceByName("ssa0")].rid = "REPLACED";
  server->reload(replaced);
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  std::size_t missingAdapters = 0;
  for (Network* network : set->allNetworks())
    for (NetworkResource* device : network->missingDevices())
      missingAdapters += device->whatClassAmI() == CT_IntController ? 1 : 0;
  ASSERT_EQ(missingAdapters, 1u);
  agenttest::EventCapture agentLog;
  for (int pass = 0; pass < 3; ++pass) services->pollAgents();
  EXPECT_EQ(agentLog.texts(), std::vector<std::string>());
  EXPECT_FALSE(set->host(kHost)->isMissing());
}

// The calls for change counters among the recorded ones.
std::size_t countersAsked(const std::vector<agentsim::RecordedCall>& calls) {
  std::size_t count = 0;
  for (const agentsim::RecordedCall& call : calls) count += call.procedure == 15 ? 1 : 0;
  return count;
}

// A missing host with two watched adapters: each poll that finds it missing asks its first
// adapter only and counts once, and its return says how many polls found it missing.
TEST_F(WatchedSet, AMissingHostsRoundStopsAtItsFirstAdapterAndItsReturnCountsThePolls) {
  serveOwn("two-loops-drawer.scn", true);
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  ASSERT_EQ(services->watchedCount(), 2u);
  Host* host = set->host(kHost);
  ASSERT_NE(host, nullptr);
  const std::size_t logged = eventLog::instance().size();
  Scenario failing = server->scenario();
  failing.hosts[0].faults = {faultOf(agentsim::FaultKind::status, 5)};
  server->reload(failing);
  server->takeRecordedCalls();
  for (int poll = 0; poll < 3; ++poll) {
    services->pollAgents();
    ASSERT_TRUE(host->isMissing()) << "poll " << poll;
    EXPECT_EQ(countersAsked(server->takeRecordedCalls()), 1u) << "poll " << poll;
  }
  failing.hosts[0].faults.clear();
  server->reload(failing);
  services->pollAgents();
  EXPECT_FALSE(host->isMissing());
  EXPECT_EQ(countersAsked(server->takeRecordedCalls()), 2u);  // found: both adapters asked
  ASSERT_EQ(stateChanges(logged, kHost), (std::vector<std::string>{"lost", "found"}));
  std::string found;
  for (const LoggedEvent& e : eventLog::instance().entries())
    if (e.text().rfind(std::string(kHost) + ": ", 0) == 0) found = e.text();
  EXPECT_TRUE(found.ends_with(resourceText(12272) + " (3 polls found it missing)")) << found;
}

// A host whose round outlived several intervals, waiting on a reply slower than the call's
// time-out, and that the round found missing is asked once more afterwards, not once for each
// interval the round missed.
TEST_F(WatchedSet, ALostHostWhoseRoundOutlivedSeveralIntervalsIsNotAskedForEachOfThem) {
  serveOwn("one-loop.scn", true);
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  Host* host = set->host(kHost);
  ASSERT_NE(host, nullptr);
  setRpcTimeoutBase(2);
  Scenario slow = server->scenario();
  slow.hosts[0].faults = {faultOf(agentsim::FaultKind::delay, 0, 5000)};
  server->reload(slow);
  server->takeRecordedCalls();
  std::vector<agentsim::RecordedCall> calls;
  auto record = [&] {
    std::vector<agentsim::RecordedCall> more = server->takeRecordedCalls();
    calls.insert(calls.end(), more.begin(), more.end());
  };
  services->pollTick();
  ASSERT_TRUE(eventually([&] {
    record();
    return countersAsked(calls) > 0;
  }));
  // Three more intervals pass while the round waits for its reply.
  for (int tick = 0; tick < 3; ++tick) services->pollTick();
  ASSERT_TRUE(services->pollRunning());
  services->waitForPollThread();
  record();
  EXPECT_TRUE(host->isMissing());
  EXPECT_EQ(countersAsked(calls), 2u);
  setRpcTimeoutBase(5);
}

// A host whose agent does not answer when it is added has no adapter to poll: it is watched all
// the same, asked at every interval, and found again once, by the first answer.
TEST_F(WatchedSet, AHostDownWhenAddedIsAskedEveryIntervalAndFoundAgainByItsAnswer) {
  Scenario scenario = Scenario::load(discovertest::scenarioPath("one-loop.scn"));
  scenario.moveHost("127.0.0.2", kHost);
  serve(scenario);
  scenario.hosts[0].faults.push_back(faultOf(agentsim::FaultKind::refuse));
  server->reload(scenario);
  openSet({kHost});
  set->setEventServices(std::make_unique<EventServices>());
  services = static_cast<EventServices*>(set->eventServices());
  services->setPollingInterval(EventServices::kPollingOff);
  Host* host = set->host(kHost);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->controllers().empty());
  // The host's agent is tried in the background as the host is added: it is lost once refused.
  ASSERT_TRUE(eventually([&] { return host->isMissing(); }));
  const std::size_t logged = eventLog::instance().size();
  services->pollAgents();
  services->pollAgents();
  EXPECT_TRUE(host->isMissing());
  EXPECT_EQ(host->failedPolls(), 2);
  // An agent that takes the connection and closes it unanswered leaves the host lost; the first
  // call it answers finds the host.
  scenario.hosts[0].faults = {faultOf(agentsim::FaultKind::drop)};
  server->reload(scenario);
  services->pollAgents();
  EXPECT_TRUE(host->isMissing());
  scenario.hosts[0].faults.clear();
  server->reload(scenario);
  services->pollAgents();
  EXPECT_FALSE(host->isMissing());
  services->pollAgents();
  EXPECT_EQ(stateChanges(logged, kHost), std::vector<std::string>{"found"});
}

// A change report that does not go out (here the set's observer throws while it is told) leaves
// the counters as they were, so the next pass reports the same change.
TEST_F(WatchedSet, AChangeWhoseReportFailedIsReportedAgainByTheNextPass) {
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  IntController* adapter = adapters().at(0);
  int failures = 1;
  IFunctionObserver failOnce([&](const INotificationEvent& e) {
    if (e.notificationId() == NetworkImages::topologyEventId && failures-- > 0)
      throw IException("the report could not be delivered");
  });
  set->addObserver(failOnce);
  auto reports = [] {
    std::size_t count = 0;
    for (const LoggedEvent& e : eventLog::instance().entries()) count += e.type() == 121 ? 1 : 0;
    return count;
  };
  server->update([](Scenario& s) { setCounter(s, "ssa0", 43, 5); });
  services->pollAgents();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(adapter->eventCounters(), (EventCounters{0, 0, 0}));
  services->pollAgents();
  set->removeObserver(failOnce);
  EXPECT_EQ(reports(), 2u);
  EXPECT_EQ(adapter->eventCounters(), (EventCounters{5, 0, 0}));
  services->pollAgents();  // reported: nothing more
  EXPECT_EQ(reports(), 2u);
}

// A shorter interval given while the timer runs with a long one takes over at once.
TEST_F(WatchedSet, AShorterIntervalGivenWhilePollingRunsTakesOver) {
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  services->setPollingInterval(EventServices::kPollingOff);
  services->setPollingInterval(3600);  // started afresh: the long interval is the timer's
  ASSERT_TRUE(services->isPolling());
  const std::uint64_t passes = services->passCount();
  services->setPollingInterval(1);
  EXPECT_EQ(services->interval(), 1000);
  EXPECT_TRUE(eventually([&] { return services->passCount() >= passes + 2; }));
}

// An adapter whose second resource is another adapter that its host does not see gets no
// counters from its agent: the user is told once which adapter is not monitored and why.
TEST_F(WatchedSet, AnAdapterThatCannotBeWatchedIsLoggedOnce) {
  serve(
      Scenario::parse("host 127.0.67.2\nhost 127.0.67.3\n"
                      "adapter ssa0 host=127.0.67.2\nadapter ssa1 host=127.0.67.3\n"
                      "disk d1\ndisk d2\ncable ssa0.1 d1.1\ncable d1.2 ssa0.2\n"
                      "cable ssa1.1 d2.1\ncable d2.2 ssa1.2\n"));
  discoverWithServices({"127.0.67.2", "127.0.67.3"});
  services->setPollingInterval(EventServices::kPollingOff);
  ASSERT_EQ(services->watchedCount(), 2u);
  auto notMonitored = [] {
    std::vector<std::string> texts;
    for (const LoggedEvent& e : eventLog::instance().entries())
      if (e.text().rfind("Not monitored: ", 0) == 0) texts.push_back(e.text());
    return texts;
  };
  for (int pass = 0; pass < 3; ++pass) services->pollAgents();
  const std::vector<std::string> told = notMonitored();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0],
            "Not monitored: 127.0.67.2:ssa0 - its agent gives no change counters for the "
            "adapter's second resource (" +
                ResourceId(1, 3, 2, "ssa1").asString() + ")");
  EXPECT_EQ(eventLog::instance().entries().back().deviceId(),
            ResourceId(1, 3, 2, "ssa0").asString());
}

// An adapter that loses its counters, gets them back and loses them again is told as not
// monitored once for each loss.
TEST_F(WatchedSet, AnAdapterNotMonitoredAgainIsLoggedAgain) {
  serve(
      Scenario::parse("host 127.0.67.2\nhost 127.0.67.3\n"
                      "adapter ssa0 host=127.0.67.2\nadapter ssa1 host=127.0.67.3\n"
                      "disk d1\ndisk d2\ncable ssa0.1 d1.1\ncable d1.2 ssa0.2\n"
                      "cable ssa1.1 d2.1\ncable d2.2 ssa1.2\n"));
  discoverWithServices({"127.0.67.2", "127.0.67.3"});
  services->setPollingInterval(EventServices::kPollingOff);
  auto notMonitored = [] {
    std::size_t count = 0;
    for (const LoggedEvent& e : eventLog::instance().entries())
      count += e.text().rfind("Not monitored: 127.0.67.2:ssa0", 0) == 0 ? 1 : 0;
    return count;
  };
  // ssa0's second resource is ssa1, which 127.0.67.2 answers for only while it holds it.
  auto ssa1At = [this](const char* host) {
    server->update([host](Scenario& s) { s.resources[*s.resourceByName("ssa1")].host = host; });
  };
  services->pollAgents();
  EXPECT_EQ(notMonitored(), 1u);
  ssa1At("127.0.67.2");
  services->pollAgents();
  services->pollAgents();
  EXPECT_EQ(notMonitored(), 1u);
  ssa1At("127.0.67.3");
  services->pollAgents();
  services->pollAgents();
  EXPECT_EQ(notMonitored(), 2u);
}

TEST_F(WatchedSet, EachServicesInstanceKeepsItsOwnRegistry) {
  serveOwn("one-loop.scn");
  discoverWithServices({kHost});
  IntController* adapter = adapters().at(0);
  {
    // A second set (say the source of a merge) starts and closes its own services.
    EventServices other;
    NetworkImages source(NetworkImages::liveMode);
    source.open();
    other.start(source);
    other.close();
  }
  EXPECT_TRUE(services->isRegistered(adapter->resourceId()));
  // Registering the watched adapter again attaches nothing twice; deregistering detaches it.
  services->registerCont(*adapter);
  EXPECT_EQ(services->watchedCount(), 1u);
  services->deregisterCont(*adapter);
  EXPECT_EQ(services->watchedCount(), 0u);
  EXPECT_TRUE(services->isPolling());  // its host is watched still
  services->forgetHost(*set->host(kHost));
  EXPECT_FALSE(services->isPolling());  // the last adapter and host gone stop the timer
  services->registerCont(*adapter);
  EXPECT_EQ(services->watchedCount(), 1u);
  EXPECT_TRUE(services->isPolling());
}

}  // namespace
}  // namespace kovra
