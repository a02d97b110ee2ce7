// Device-group services: devices of planned drawers, identify lamps and diagnostics.
#include <gtest/gtest.h>

#include <map>

#include "agent/llaccess.h"
#include "core/attrtypes.h"
#include "core/resattrs.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"
#include "mset/netimage.h"
#include "mset/tests/planset.h"

namespace kovra {
namespace {

// What the stand-in agents were asked, and how they answer: a resource whose id text is listed
// in `failing` makes its request fail.
struct Agents {
  static std::vector<std::string>& requests() {
    static std::vector<std::string> r;
    return r;
  }
  static std::map<std::string, std::string>& diagnostics() {
    static std::map<std::string, std::string> d;
    return d;
  }
  static std::vector<std::string>& failing() {
    static std::vector<std::string> f;
    return f;
  }
};

class StandInAgent : public LLAccess {
 public:
  StandInAgent(const std::string& name, AgentOwner* owner) : LLAccess(name, false, owner) {}
  bool setIdentify(const ResourceRefColl& resources, bool on) override {
    const std::string rid = resources.at(0)->Rid;
    Agents::requests().push_back(rid + (on ? " on" : " off"));
    for (const std::string& f : Agents::failing())
      if (f == rid) throw IAccessError("setIdentify Failed");
    return true;
  }
  std::unique_ptr<ResourceAttrs> runStandardDiagnostics(const ResourceId& resource) override {
    auto result = std::make_unique<ResourceAttrs>();
    result->attributes().addOrReplace(
        std::make_unique<StringAttribute>(32, Agents::diagnostics()[resource.Rid]));
    return result;
  }
};

class LiveGroup : public ::testing::Test {
 protected:
  LiveGroup() {
    Agents::requests().clear();
    Agents::failing().clear();
    LLAccess::setFactory([](const std::string& name, bool, AgentOwner* owner) {
      return std::make_unique<StandInAgent>(name, owner);
    });
    set.open();
    host = set.addHost("alpha.example");
    for (const char* id : {"A1", "A2", "A3"}) {
      ResourceId rid(1, 3, 0, id);
      auto* adapter = new IntController(rid, set);
      adapter->setDiscoverHost(host);
      set.add(adapter);
      adapters.push_back(adapter);
    }
  }
  ~LiveGroup() override { LLAccess::setFactory({}); }
  NetworkImages set{NetworkImages::liveMode};
  Host* host = nullptr;
  PhysicalDeviceRefColl adapters;
};

TEST_F(LiveGroup, AGroupThatCannotBeLitWholeIsSwitchedOffAgain) {
  Agents::failing().push_back("A2");
  set.setIdentify(adapters, true);
  EXPECT_EQ(Agents::requests(), (std::vector<std::string>{"A1 on", "A2 on", "A1 off", "A3 on"}));
}

TEST_F(LiveGroup, SwitchingOffGoesOnPastAFailure) {
  Agents::failing().push_back("A1");
  set.setIdentify(adapters, false);
  EXPECT_EQ(Agents::requests(), (std::vector<std::string>{"A1 off", "A2 off", "A3 off"}));
  set.setIdentify({}, true);
  EXPECT_EQ(Agents::requests().size(), 3u);
}

TEST_F(LiveGroup, DiagnosticsAreClearWhenEveryDeviceAnswersClear) {
  Agents::diagnostics() = {{"A1", "0x0"}, {"A2", "0x0"}, {"A3", "0x40"}};
  EXPECT_FALSE(set.allDiagnosticsClear({}));
  EXPECT_TRUE(set.allDiagnosticsClear({adapters[0], adapters[1]}));
  EXPECT_FALSE(set.allDiagnosticsClear(adapters));
}

class PlannedGroup : public test::PlanSetFixture {};

TEST_F(PlannedGroup, OnlyDevicesInPlannedDrawersCanBeUnreachable) {
  const PhysicalDeviceRefColl outside{disks[0], disks[2], adapters[0]};
  EXPECT_TRUE(set.unreachableDumbDrawerDevices(outside).empty());
  // The two disks in the drawer stay where they were placed.
  EXPECT_TRUE(set.unreachableDumbDrawerDevices({disks[3], disks[4]}).empty());
}

}  // namespace
}  // namespace kovra
