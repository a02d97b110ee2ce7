// The host probe against stand-in agents: qualified names tried one thread each, every thread
// counted and joined, hosts it made and does not return deleted.
#include "discover/probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "agent/llaccess.h"
#include "core/connlist.h"
#include "discover/discover.h"
#include "discover/hooks.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "mset/netimage.h"

namespace {

using namespace kovra;

// Which host names have an agent, and the adapters local to each.
const std::map<std::string, std::vector<std::string>>& world() {
  static const std::map<std::string, std::vector<std::string>> hosts{
      {"alpha.d1", {"a0"}}, {"beta.d1", {"x0"}}, {"beta.d2", {"b0"}}, {"beta.d3", {"y0"}}};
  return hosts;
}

std::unique_ptr<ResourceList> listOf(const std::vector<ResourceId>& ids) {
  std::vector<ll_resource_id> wire(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i].toWire(wire[i]);
  ll_resource_id_list list{static_cast<u_int>(wire.size()), wire.data()};
  return std::make_unique<ResourceList>(list);
}

// A stand-in for a host's agent, answering from world(); a little slow, so that name threads
// overlap.
class FakeAgent : public LLAccess {
 public:
  FakeAgent(const std::string& name, AgentOwner* owner) : LLAccess(name, false, owner) {}
  bool testConnection() override { return answers(); }
  std::unique_ptr<ResourceList> listResources(const ResourceId& type) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!answers()) throw IAccessError("listResources Failed no agent");
    if (type.MajorType == 8) return listOf({ResourceId(1, 8, 0, hostName())});
    std::vector<ResourceId> adapters;
    for (const std::string& rid : world().at(hostName())) adapters.emplace_back(1, 3, 1, rid);
    return listOf(adapters);
  }
  bool getLocalFlagForAdapter(const ResourceId& adapter) override {
    if (!answers()) throw IAccessError("getLocalFlagForAdapter Failed no agent");
    for (const std::string& rid : world().at(hostName()))
      if (rid == adapter.Rid) return true;
    return false;
  }
  std::string getHostNameForResource(const ResourceId&) override {
    throw IAccessError("getHostNameForResource Failed");
  }
  bool isSameHostAs(const std::string& name, const AgentOwner& other) const override {
    return name == other.agentOwnerName();
  }
  StringColl qualifiedHostNames(const StringColl& domains) const override {
    StringColl names;
    for (const std::string& d : domains) names.push_back(hostName() + "." + d);
    return names;
  }

 private:
  bool answers() const { return world().count(hostName()) > 0; }
};

class Probe : public testing::Test {
 protected:
  void SetUp() override {
    LLAccess::setFactory([](const std::string& name, bool, AgentOwner* owner) {
      return std::make_unique<FakeAgent>(name, owner);
    });
    set = std::make_unique<NetworkImages>(NetworkImages::liveMode);
    set->open();
    alpha = set->addHost("alpha.d1");
    ASSERT_NE(alpha, nullptr);
    controller = std::make_unique<DiscoverController>(*set);
  }
  void TearDown() override {
    adapter.reset();
    controller.reset();
    set.reset();
    LLAccess::setFactory({});
  }

  // The adapter whose host is sought, found through alpha.
  IntController& adapterSeenByAlpha(const std::string& rid) {
    ResourceId id(1, 3, 1, rid);
    adapter = std::make_unique<IntController>(id, *set);
    adapter->setDiscoverHost(alpha);
    return *adapter;
  }

  std::unique_ptr<NetworkImages> set;
  Host* alpha = nullptr;
  std::unique_ptr<DiscoverController> controller;
  std::unique_ptr<IntController> adapter;
};

TEST_F(Probe, WithSeveralDomainsTheOtherNamesAreTriedOnThreadsOfTheirOwn) {
  set->addDomain("d1");
  set->addDomain("d2");
  set->addDomain("d3");
  IntController& b0 = adapterSeenByAlpha("b0");
  auto* probe = new HostProbeTask("beta", set->hostList(), set.get(), &b0, controller.get());
  std::unique_ptr<Host> found(probe->run());
  // The discovery host's domain first, on this thread: beta.d1 does not list the adapter.
  EXPECT_EQ(probe->blindNames().front(), "beta.d1");
  probe->stop();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getAttribute(5), "beta.d2");
  EXPECT_FALSE(set->ownsHost(found.get()));
}

TEST_F(Probe, ANameWhoseThreadCannotBeMadeIsTriedOnTheProbesOwnThread) {
  set->addDomain("d1");
  set->addDomain("d2");
  set->addDomain("d3");
  DiscoverHooks hooks;
  hooks.startThread = [](DiscoverHooks::Thread kind, std::function<void()> body) {
    if (kind == DiscoverHooks::Thread::probe)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
  controller->setHooks(&hooks);
  IntController& b0 = adapterSeenByAlpha("b0");
  auto* probe = new HostProbeTask("beta", set->hostList(), set.get(), &b0, controller.get());
  std::unique_ptr<Host> found(probe->run());
  probe->stop();
  controller->setHooks(nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getAttribute(5), "beta.d2");  // not a host made for the bare name
}

TEST_F(Probe, WithOneDomainABareNameIsQualifiedWithTheDiscoveryHostsDomainOnly) {
  ASSERT_TRUE(set->singleDomain());
  struct Case {
    const char* adapter;
    const char* found;  // null: no host
  } const cases[]{{"x0", "beta.d1"}, {"b0", nullptr}};
  for (const Case& c : cases) {
    IntController& seen = adapterSeenByAlpha(c.adapter);
    auto* probe = new HostProbeTask("beta", set->hostList(), set.get(), &seen, controller.get());
    std::unique_ptr<Host> found(probe->run());
    probe->stop();
    if (c.found == nullptr) {
      EXPECT_EQ(found, nullptr) << c.adapter;  // beta.d2 is never tried
      continue;
    }
    ASSERT_NE(found, nullptr) << c.adapter;
    EXPECT_EQ(found->getAttribute(5), c.found);
    EXPECT_FALSE(set->ownsHost(found.get()));
  }
}

TEST_F(Probe, AQualifiedLabelOfAHostInTheSetIsThatHost) {
  IntController& a0 = adapterSeenByAlpha("a0");
  controller->listHostResources(*alpha);
  auto* probe = new HostProbeTask("alpha.d1", set->hostList(), set.get(), &a0, controller.get());
  Host* found = probe->run();
  probe->stop();
  EXPECT_EQ(found, alpha);
}

TEST_F(Probe, AQualifiedLabelWhoseHostDoesNotListTheAdapterGivesNone) {
  IntController& b0 = adapterSeenByAlpha("b0");
  auto* probe = new HostProbeTask("beta.d3", set->hostList(), set.get(), &b0, controller.get());
  Host* found = probe->run();
  probe->stop();
  EXPECT_EQ(found, nullptr);  // the host made for the name was deleted again
}

TEST_F(Probe, AnAdapterListedByAHostTheProbeDeletesForgetsThatHost) {
  // beta.d3 is made for the label, lists y0 as its own, does not list b0, and is deleted.
  IntController& b0 = adapterSeenByAlpha("b0");
  auto* probe = new HostProbeTask("beta.d3", set->hostList(), set.get(), &b0, controller.get());
  ASSERT_EQ(probe->run(), nullptr);
  probe->stop();
  const ResourceId y0(1, 3, 1, "y0");
  EXPECT_FALSE(controller->adapterOnHost(y0, *alpha));
  // A later probe for y0 makes beta.d3 again and finds it the owner.
  IntController& seen = adapterSeenByAlpha("y0");
  probe = new HostProbeTask("beta.d3", set->hostList(), set.get(), &seen, controller.get());
  std::unique_ptr<Host> found(probe->run());
  probe->stop();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getAttribute(5), "beta.d3");
  EXPECT_TRUE(controller->adapterOnHost(y0, *found));
  controller->replaceListingHost(*found, nullptr);
}

TEST_F(Probe, AnAdapterIsAttributedUnderTheLockItsReadersTake) {
  // One thread lists beta's adapters while another asks whom x0 belongs to (the race shows
  // under the thread checker).
  Host* beta = set->addHost("beta.d1");
  ASSERT_NE(beta, nullptr);
  std::thread lister([&] { controller->listHostResources(*beta); });
  const ResourceId x0(1, 3, 1, "x0");
  while (!controller->adapterOnHost(x0, *beta)) std::this_thread::yield();
  lister.join();
  EXPECT_FALSE(controller->adapterOnHost(x0, *alpha));
}

TEST_F(Probe, NoNameAndNoHostsFindNothing) {
  EXPECT_EQ(HostProbeTask::findResourceByName("", set->hostList()), nullptr);
  EXPECT_EQ(HostProbeTask::findResourceByName("alpha.d1", {}), nullptr);
  EXPECT_EQ(HostProbeTask::findResourceByName("alpha.d1", set->hostList()), alpha);
}

}  // namespace
