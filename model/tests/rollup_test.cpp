// A network's summary state, change flags and sync flag from its members.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/drawer/slot.h"
#include "model/tests/helpers.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using namespace test;

constexpr std::uint8_t kGood = 3, kBroken = 0, kDegraded = 2, kExposed = 12, kOffline = 1,
                       kAttention = 16;
constexpr int kUnset = -1;  // the real state was never reported

// A drawer whose state the test chooses (the enclosure classes give it otherwise).
class StatedDrawer : public DumbDrawer {
 public:
  using DumbDrawer::DumbDrawer;
  std::uint8_t summaryState() const override { return state; }
  bool isNew() const override { return false; }
  bool isSuspect() const override { return false; }
  bool isModifiedAttribute() const override { return false; }
  std::uint8_t state = SC_Good;
};

class LiveNetwork : public ::testing::Test {
 protected:
  LiveNetwork() {
    set.open();
    net = set.defaultNetwork();
  }
  void stated(NetworkResource& device, int realState) {
    if (realState != kUnset)
      device.setAttribute(std::make_unique<RealStateAttribute>(10, realState));
    device.clearChanges();
  }
  IntController* adapter(int realState) {
    ResourceId rid(1, 3, 0, "A" + std::to_string(++count));
    auto* a = new IntController(rid, set);
    net->addController(a);
    stated(*a, realState);
    return a;
  }
  PhysicalDisk* disk(int realState) {
    ResourceId rid(1, 7, 0, "D" + std::to_string(++count));
    auto* d = new PhysicalDisk(rid, set);
    net->addPhysicalDisk(d);
    stated(*d, realState);
    return d;
  }
  NetworkImages set{NetworkImages::liveMode};
  Network* net = nullptr;
  int count = 0;
};

TEST_F(LiveNetwork, TheWorstStateOfTheMembersWinsInTheFixedOrder) {
  struct Case {
    std::vector<int> disks;
    int adapter;
    std::uint8_t expected;
  };
  const std::vector<Case> cases{
      {{kGood}, kGood, SC_Good},
      {{kBroken}, kUnset, SC_Broken},
      {{kDegraded}, kUnset, SC_Unknown},  // Unknown ranks above Degraded
      {{kDegraded, kExposed}, kGood, SC_Degraded},
      {{kExposed, kOffline}, kGood, SC_Exposed},
      {{kOffline, kAttention}, kGood, SC_Offline},
      {{kAttention}, kGood, SC_Attention},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    NetworkImages caseSet(NetworkImages::liveMode);
    caseSet.open();
    Network* n = caseSet.defaultNetwork();
    for (int s : cases[i].disks) {
      ResourceId rid(1, 7, 0, "D" + std::to_string(++count));
      auto* d = new PhysicalDisk(rid, caseSet);
      n->addPhysicalDisk(d);
      stated(*d, s);
    }
    ResourceId rid(1, 3, 0, "A" + std::to_string(++count));
    auto* a = new IntController(rid, caseSet);
    n->addController(a);
    stated(*a, cases[i].adapter);
    n->rollUpState();
    EXPECT_EQ(n->netState(), cases[i].expected) << "case " << i;
  }
}

TEST_F(LiveNetwork, ChangesOfMembersAndMissingConnectionsMakeTheNetworkChanged) {
  IntController* a = adapter(kGood);
  PhysicalDisk* d = disk(kGood);
  Connection* c = a->makeConnection(1, d, 1);
  net->addConnection(c);
  net->rollUpState();
  EXPECT_EQ(net->netState(), SC_Changed);  // the cable is new
  EXPECT_TRUE(net->state().iNew);
  c->clearChanges();
  net->rollUpState();
  EXPECT_EQ(net->netState(), SC_Good);
  EXPECT_FALSE(net->state().iNew);
  net->moveConnectionToMissing(c);
  net->rollUpState();
  EXPECT_EQ(net->netState(), SC_Changed);
  EXPECT_FALSE(net->state().iNew || net->state().iSuspect || net->state().iModifiedAttribute);
  net->moveConnectionFromMissing(c);
}

TEST_F(LiveNetwork, AnEmptyNetworkOnlyKeepsItsMissingMark) {
  net->setSync(true);
  ResourceId rid(1, 7, 0, "D9");
  auto* gone = new PhysicalDisk(rid, set);
  net->addPhysicalDisk(gone);
  net->moveToMissing(gone);
  net->rollUpState();  // sets the sync flag false without telling anyone
  EXPECT_EQ(countNotifications(*net, NetworkResource::syncChangedId,
                               [&] {
                                 net->setSync(true);
                                 net->rollUpState();
                               }),
            1);
  EXPECT_FALSE(net->inSync());
  EXPECT_TRUE(net->state().iMissing);
  EXPECT_FALSE(net->state().iNew);
  EXPECT_EQ(net->netState(), SC_Good);  // unchanged
}

TEST(PlanNetwork, IsAlwaysGood) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  auto* a = new IntController(set);
  a->setAttribute(std::make_unique<RealStateAttribute>(10, kBroken));
  set.defaultNetwork()->rollUpState();
  EXPECT_EQ(set.defaultNetwork()->netState(), SC_Good);
}

TEST_F(LiveNetwork, EveryEnclosureOfTheNetworkCounts) {
  auto* first = new StatedDrawer(set);
  auto* second = new StatedDrawer(set);
  adapter(kGood);
  for (StatedDrawer* drawer : {first, second}) {
    PhysicalDisk* d = disk(kGood);
    Slot* slot = drawer->slot(1);
    slot->setDevice(d);
    d->setSlot(slot);
  }
  second->state = SC_Broken;
  net->rollUpState();
  EXPECT_EQ(net->netState(), SC_Broken);
}

TEST_F(LiveNetwork, OneMemberInSyncKeepsTheRollUpInSyncButUpdateSyncPushesOutOfSync) {
  IntController* a = adapter(kGood);
  PhysicalDisk* d = disk(kGood);
  net->setSync(true);
  a->setSync(false);
  EXPECT_EQ(countNotifications(*net, NetworkResource::syncChangedId, [&] { net->rollUpState(); }),
            0);
  EXPECT_TRUE(net->inSync());
  EXPECT_TRUE(d->inSync());
  EXPECT_EQ(countNotifications(*net, NetworkResource::syncChangedId,
                               [&] { EXPECT_FALSE(net->updateSync()); }),
            1);
  EXPECT_FALSE(d->inSync());
  EXPECT_EQ(countNotifications(*net, NetworkResource::syncChangedId,
                               [&] { EXPECT_FALSE(net->setSync(false)); }),
            0);
}

TEST_F(LiveNetwork, SyncTextNamesAMissingDeviceOutOfSync) {
  adapter(kGood);
  PhysicalDisk* gone = disk(kGood);
  net->setSyncAll(true);
  net->moveToMissing(gone);
  gone->setSync(false);
  std::string text;
  net->syncText(text);
  EXPECT_EQ(text, resourceText(12526));
  gone->setSync(true);
  net->syncText(text);
  EXPECT_EQ(text, resourceText(12527));
  net->moveFromMissing(gone);
}

TEST_F(LiveNetwork, ClearingChangesAndMarks) {
  IntController* a = adapter(kGood);
  PhysicalDisk* d = disk(kGood);
  Connection* c = a->makeConnection(2, d, 2);
  net->addConnection(c);
  EXPECT_TRUE(net->allConnectionsMarked() == false);
  c->setMark();
  a->setMark();
  EXPECT_TRUE(net->allConnectionsMarked());
  net->clearMarks();
  EXPECT_FALSE(c->isMarked());
  EXPECT_FALSE(a->isMarked());
  net->rollUpState();
  EXPECT_TRUE(net->state().iNew);
  net->clearChanges();
  EXPECT_FALSE(c->isNew());
  EXPECT_FALSE(net->state().iNew);
  Network other(set);
  EXPECT_TRUE(other.allConnectionsMarked());
}

}  // namespace
}  // namespace kovra
