// The management-set object: construction, open and close, modes, counters and the names of new
// resources, networks and drawers.
#include "mset/netimage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "agent/llaccess.h"
#include "core/eventlog.h"
#include "core/infile.h"
#include "model/disk/physdisk.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "mset/tests/helpers.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using test::countNotifications;
using test::kAssert;
using test::raisedText;

TEST(NetworkImagesObject, ANewSetIsClosedAndOpensWithOneDefaultNetworkAndOneNotification) {
  NetworkImages set(nullptr, NetworkImages::planMode, "plan", 0);
  EXPECT_FALSE(set.isOpened());
  EXPECT_EQ(set.defaultNetwork(), nullptr);
  EXPECT_EQ(set.lastSaveTime(), resourceText(12052));
  EXPECT_EQ(set.pollingTime(), resourceText(12528));
  EXPECT_EQ(set.lastGatheredFullAttrs(), 1);
  EXPECT_EQ(countNotifications(set, NetworkImages::networkChangedId, [&] { set.open(); }), 1);
  ASSERT_EQ(set.allNetworks().size(), 1u);
  EXPECT_EQ(set.allNetworks().front(), set.defaultNetwork());
  EXPECT_EQ(set.defaultNetwork()->name(), "<Default>");
  EXPECT_EQ(set.network("<Default>"), set.defaultNetwork());
  EXPECT_EQ(set.name(), "plan");
}

TEST(NetworkImagesObject, OpenAndCloseRefuseTheWrongState) {
  NetworkImages set;
  EXPECT_EQ(raisedText([&] { set.close(); }), kAssert + "true == iOpened");
  set.open();
  EXPECT_EQ(raisedText([&] { set.open(); }), kAssert + "!iOpened");
  EXPECT_EQ(set.allNetworks().size(), 1u);
}

TEST(NetworkImagesObject, CloseStopsTheEventServicesBeforeAnythingIsDeleted) {
  std::vector<std::string> log;
  NetworkImages set(NetworkImages::liveMode);
  set.setEventServices(std::make_unique<test::RecordingServices>(log));
  set.open();
  set.addHost("alpha");
  EXPECT_EQ(countNotifications(set, NetworkImages::networkChangedId, [&] { set.close(); }), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"start 30", "close 1 1"}));
  EXPECT_TRUE(set.allNetworks().empty());
  EXPECT_TRUE(set.hosts().empty());
  EXPECT_TRUE(set.hostNames().empty());
  EXPECT_EQ(set.defaultNetwork(), nullptr);
}

TEST(NetworkImagesObject, CloseClearsTheEventLog) {
  NetworkImages set;
  set.open();
  eventLog::instance().add(LoggedEvent(41, "something happened", ""));
  set.close();
  EXPECT_EQ(eventLog::instance().size(), 0u);
}

TEST(NetworkImagesObject, CloseEmptiesTheDrawersOfAllThreeKinds) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  new DumbDrawer(set);
  auto* smart = new SmartDrawer(ResourceId(1, 15, 0, "S1"), set);
  auto* aside = new SmartDrawer(ResourceId(1, 15, 0, "S2"), set);
  set.addSmartDrawer(smart);
  set.addSmartDrawer(aside);
  set.setAsideSmartDrawer(aside);
  EXPECT_EQ(set.drawers(), (std::vector<Drawer*>{set.dumbDrawers().at(1), smart}));
  EXPECT_EQ(set.setAsideDrawers().elements(), std::vector<Drawer*>{aside});
  set.close();
  EXPECT_TRUE(set.allDrawers().empty());
  set.open();
  EXPECT_TRUE(set.allDrawers().empty());
}

TEST(NetworkImagesObject, ReopeningStartsTheNamesAgainAndContinuesTheIdentifiers) {
  NetworkImages set;
  set.open();
  auto* first = new IntController(set);
  EXPECT_EQ(first->resourceId().Rid, "ADAPTER1");
  EXPECT_EQ(first->uniqueId(), resourceText(12538) + "1");
  set.counters().nextConnectionName();
  set.close();
  set.open();
  auto* second = new IntController(set);
  EXPECT_EQ(second->resourceId().Rid, "ADAPTER2");
  EXPECT_EQ(second->uniqueId(), resourceText(12538) + "1");
  EXPECT_EQ(set.counters().nextConnectionName(), resourceText(12547) + "1");
}

TEST(NetworkImagesObject, ModeSetsThePlannedFlagOfEveryNetwork) {
  NetworkImages set;
  set.open();
  EXPECT_TRUE(set.defaultNetwork()->isPlanned());
  set.setMode(NetworkImages::liveMode);
  EXPECT_FALSE(set.defaultNetwork()->isPlanned());
  set.setMode(7);
  EXPECT_TRUE(set.defaultNetwork()->isPlanned());
}

TEST(NetworkImagesObject, TheRulesOfTheSetBuiltLastServeEverySet) {
  NetworkImages first(nullptr, 0, "", 0);
  const auto* marker = reinterpret_cast<const RuleSet*>(&first);
  NetworkImages second(marker, 0, "", 0);
  EXPECT_EQ(NetworkImages::rules(), marker);
  NetworkImages::setRules(nullptr);
}

TEST(NetworkImagesObject, DestroyingAMergeSourceDoesNotCloseIt) {
  std::vector<std::string> log;
  {
    NetworkImages source(nullptr, NetworkImages::planMode, "", 1);
    source.setEventServices(std::make_unique<test::RecordingServices>(log));
    source.open();
    new IntController(source);
  }
  EXPECT_EQ(log, std::vector<std::string>{"start 2000"});
}

TEST(Counters, NamesAndPlannedIdentifiersStartAtOneForEveryKind) {
  NetworkImages set;
  ResourceCounters& c = set.counters();
  struct Case {
    std::function<std::string()> next;
    std::string first;
  };
  auto id = [&](void (ResourceCounters::*op)(ResourceId&)) {
    return [&c, op] {
      ResourceId rid(9, 9, 9, "x");
      (c.*op)(rid);
      EXPECT_EQ(rid.TechCode + rid.MajorType, 0u);
      EXPECT_EQ(rid.MinorType, 0);
      return rid.Rid;
    };
  };
  const std::vector<Case> cases{
      {[&] { return c.nextAdapterName(); }, resourceText(12538) + "1"},
      {[&] { return c.nextDiskName(); }, resourceText(12539) + "1"},
      {[&] { return c.nextHostBusName(); }, resourceText(12540) + "1"},
      {[&] { return c.nextHostName(); }, resourceText(12541) + "1"},
      {[&] { return c.nextUnknownName(); }, resourceText(12542) + "1"},
      {[&] { return c.nextLogicalDiskName(); }, resourceText(12543) + "1"},
      {[&] { return c.nextDeviceBusName(); }, resourceText(12544) + "1"},
      {[&] { return c.nextSwitchName(); }, resourceText(12545) + "1"},
      {[&] { return c.nextControllerName(); }, resourceText(12546) + "1"},
      {[&] { return c.nextConnectionName(); }, resourceText(12547) + "1"},
      {[&] { return c.nextDrawerName(); }, resourceText(12537) + "1"},
      {[&] { return c.nextSpareHostName(); }, resourceText(12548) + "2"},  // shares the drawers'
      {id(&ResourceCounters::nextAdapterId), "ADAPTER1"},
      {id(&ResourceCounters::nextDiskId), "DISK1"},
      {id(&ResourceCounters::nextHostBusId), "HOST_BUS1"},
      {id(&ResourceCounters::nextHostId), "HOST_SYSTEM1"},
      {id(&ResourceCounters::nextUnknownId), "UNKNOWN1"},
      {id(&ResourceCounters::nextLogicalDiskId), "LOGICAL_DISK1"},
      {id(&ResourceCounters::nextDeviceBusId), "DEVICE_BUS1"},
      {id(&ResourceCounters::nextSwitchId), "SWITCH1"},
      {id(&ResourceCounters::nextControllerId), "CONTROLLER1"},
      {id(&ResourceCounters::nextDrawerId), resourceText(12537) + "1"},
      {id(&ResourceCounters::nextEmptyId), resourceText(12562) + "1"},
      {id(&ResourceCounters::nextBlankId), resourceText(12563) + "1"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].next(), cases[i].first) << i;
  ResourceId disk;
  c.nextDiskId(disk);
  c.nextDiskId(disk);
  EXPECT_EQ(disk.Rid, "DISK3");
}

TEST(Counters, UniqueNameFollowsTheClassCode) {
  NetworkImages set;
  set.open();
  auto* adapter = new IntController(set);
  auto* disk = new PhysicalDisk(set);
  Host* host = set.addHost("h1");
  EXPECT_EQ(set.uniqueName(*adapter), resourceText(12546) + "1");
  EXPECT_EQ(set.uniqueName(*disk), resourceText(12539) + "2");
  EXPECT_EQ(set.uniqueName(*host), resourceText(12541) + "2");
  EXPECT_EQ(set.counters().nextDrawerName(), resourceText(12537) + "1");
  auto* drawer = new DumbDrawer(set);
  EXPECT_EQ(set.uniqueName(*drawer), resourceText(12549));
}

TEST(Counters, ThreadsNeverReceiveTheSameNumber) {
  NetworkImages set;
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) names[t].push_back(set.counters().nextDiskName());
    });
  for (std::thread& t : threads) t.join();
  std::set<std::string> all;
  for (const auto& list : names) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), std::size_t(kThreads * kEach));
}

TEST(Networks, TheDefaultNetworkIsListedOnlyOnceItHoldsSomething) {
  NetworkImages set;
  set.open();
  EXPECT_TRUE(set.networks().empty());
  EXPECT_TRUE(set.networksAsString().empty());
  new PhysicalDisk(set);
  EXPECT_EQ(set.networks(), std::vector<Network*>{set.defaultNetwork()});
  EXPECT_EQ(set.networksAsString(), StringColl{"<Default>"});
}

TEST(Networks, AnUnknownNameRaisesAndIsTraced) {
  NetworkImages set;
  set.open();
  ITrace::Capture capture;
  EXPECT_THROW(set.network("nowhere"), INotContainsKeyException);
  EXPECT_TRUE(capture.contains(" Searching for network \"nowhere\""));
}

// This program installs no discovery engine, as a program that only plans: asking a set to
// discover fails loudly, before anything of a run is started, and the set goes on as before.
TEST(NetworkImagesObject, DiscoveringWithNoEngineInstalledFailsAndStartsNothing) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  EXPECT_EQ(raisedText([&] { set.discover(true, false); }),
            kAssert + "a discovery engine maker is installed (NetworkImages::setEngineMaker)");
  EXPECT_FALSE(set.discoverRunning());
  EXPECT_EQ(set.killDiscover(), 0);
  set.waitForDiscovery();
  EXPECT_NO_THROW(set.close());
}

TEST(Resources, AddFilesByClassAndRefusesHosts) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  ResourceId rid(1, 3, 0, "A1");
  auto* adapter = new IntController(rid, set);
  EXPECT_TRUE(set.add(adapter));
  EXPECT_EQ(adapter->network(), set.defaultNetwork());
  auto* drawer = new SmartDrawer(ResourceId(1, 15, 0, "S"), set);
  EXPECT_TRUE(set.add(drawer));
  EXPECT_EQ(set.smartDrawers().elements(), std::vector<Drawer*>{drawer});
  Host* host = set.addHost("h");
  EXPECT_EQ(raisedText([&] { set.add(host); }), kAssert + "false");
}

TEST(Resources, SetAsideAndRestoreMoveASmartDrawer) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  auto* drawer = new SmartDrawer(ResourceId(1, 15, 0, "S"), set);
  set.addSmartDrawer(drawer);
  set.setAsideSmartDrawer(drawer);
  EXPECT_TRUE(set.drawers().empty());
  EXPECT_EQ(set.allDrawers(), std::vector<Drawer*>{drawer});
  set.restoreSmartDrawer(drawer);
  EXPECT_EQ(set.drawers(), std::vector<Drawer*>{drawer});
  EXPECT_TRUE(set.setAsideDrawers().empty());
}

// A live set tests its hosts' connections in the background once it is read. In a program
// without a window the answer is taken where it comes, and one that comes while the set closes
// is taken whole before the host's adapters and cables go, or not at all: here the answer (the
// host is not reached) is held up just after the set stopped being open, while the close goes on.
TEST(NetworkImagesObject, AConnectionTestAnsweringWhileTheSetClosesReachesNothingFreed) {
  setWindowPoster({});
  std::mutex lock;
  std::condition_variable changed;
  bool watched = false;
  bool answering = false;
  // No agent is ever reached. The background test (a facade with no owner) answers only once
  // the test watches the hosts.
  LLAccess::setFactory([&](const std::string& name, bool, AgentOwner* owner) {
    if (owner == nullptr) {
      std::unique_lock<std::mutex> guard(lock);
      changed.wait(guard, [&] { return watched; });
    }
    return std::make_unique<LLAccess>(name, false, owner);
  });
  struct Restore {
    ~Restore() {
      LLAccess::setFactory({});
      test::WindowThread::instance().SetUp();
    }
  } restore;
  // The live one-loop set the loader's fuzz target starts from (its first byte is the target's).
  const std::string seed =
      test::readWhole(std::string(KOVRA_SOURCE_DIR) + "/fuzz/seeds/fuzz_msetload/live-oneloop");
  ASSERT_GT(seed.size(), 1u);
  const std::string name = test::tempName("oneloop.kls");
  std::ofstream(name, std::ios::binary) << seed.substr(1);

  NetworkImages* opened = nullptr;
  IFunctionObserver answer([&](const INotificationEvent& event) {
    if (event.notificationId() != NetworkResource::stateChangedId) return;
    {
      std::lock_guard<std::mutex> guard(lock);
      answering = true;
    }
    changed.notify_all();
    // Held up until the close has begun, and a while into it.
    for (int i = 0; i < 3000 && opened->isOpened(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  NetworkImages set(NetworkImages::liveMode);
  opened = &set;
  set.setFileLoadVersion("5.190");
  {
    InFile in(name);
    set.open(in, 0);
  }
  ASSERT_FALSE(set.hosts().empty());
  for (Host* host : set.hosts()) host->addObserver(answer);
  {
    std::unique_lock<std::mutex> guard(lock);
    watched = true;
    changed.notify_all();
    ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(60), [&] { return answering; }));
  }
  set.close();
}

}  // namespace
}  // namespace kovra
