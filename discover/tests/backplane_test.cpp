// Loops in an enclosure whose cabling does not follow its backplane: bays visited out of their
// order, an adapter cabled between two bays' disks, one loop seen by two hosts. What the agents
// reported is kept as cabled, a disk whose cabling matches the backplane in neither direction is
// logged once, and a rediscovery of a changed enclosure merges the change.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "discover/tests/simfixture.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "model/host/controller.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

using Ends = std::pair<std::string, std::string>;

Ends endsOf(std::string a, std::string b) {
  if (b < a) std::swap(a, b);
  return {a, b};
}

// What the set holds: the identifiers of its devices and the two ends of each cable, present
// and missing (blank fillers and the cables at them left out: the agent reports none).
struct Held {
  std::set<std::string> devices, missingDevices;
  std::multiset<Ends> cables, missingCables;
  bool operator==(const Held&) const = default;
};

bool atBlank(const Connection& c) {
  for (const Port* p : c.iPorts)
    if (p->iPhysicalDevice->whatClassAmI() == CT_Blank) return true;
  return false;
}

Ends endsOf(const Connection& c) {
  return endsOf(c.iPorts[0]->iPhysicalDevice->resourceId().Rid,
                c.iPorts[1]->iPhysicalDevice->resourceId().Rid);
}

Held heldBy(NetworkImages& set) {
  Held held;
  for (Network* n : set.allNetworks()) {
    for (const PhysicalDisk* d : n->physicalDisks()) held.devices.insert(d->resourceId().Rid);
    for (const Controller* d : n->controllers()) held.devices.insert(d->resourceId().Rid);
    for (const UnknownDevice* d : n->unknowns()) held.devices.insert(d->resourceId().Rid);
    for (const Device* d : n->missingDevices()) held.missingDevices.insert(d->resourceId().Rid);
    for (const Connection* c : n->connections())
      if (!atBlank(*c) && !c->isMissing()) held.cables.insert(endsOf(*c));
    for (const Connection* c : n->missingConnections())
      if (!atBlank(*c)) held.missingCables.insert(endsOf(*c));
  }
  return held;
}

// What the agents report: every resource but the enclosure and the hosts, every cable.
Held reportedBy(const agentsim::Scenario& s) {
  Held held;
  for (const agentsim::Resource& r : s.resources)
    if (r.major == agentsim::kAdapter || r.major == agentsim::kPhysicalDisk)
      held.devices.insert(r.rid);
  for (const agentsim::Cable& c : s.cables)
    held.cables.insert(endsOf(s.resources[c.end1].rid, s.resources[c.end2].rid));
  return held;
}

// The disk of each slot of the set's enclosure that holds one.
std::map<int, std::string> baysOf(NetworkImages& set) {
  std::map<int, std::string> bays;
  for (Drawer* drawer : set.allDrawers())
    for (const Slot* slot : drawer->slots())
      if (const PhysicalDevice* d = slot->physicalDevice())
        if (d->whatClassAmI() == CT_PhysicalDisk) bays[slot->number()] = d->resourceId().Rid;
  return bays;
}

// The texts of the events of that type in the log.
std::vector<std::string> eventsOfType(std::uint8_t type) {
  std::vector<std::string> texts;
  for (const LoggedEvent& e : eventLog::instance().entries())
    if (e.type() == type) texts.push_back(e.text());
  return texts;
}

struct Case {
  const char* name;
  std::vector<std::string> hosts;  // typed in
  const char* adapters;            // besides a0 of 127.0.0.2
  const char* cables;
  // The disks whose cabling matches the backplane in neither direction, when the agent leaves
  // the disks' ports unnumbered (numbered ones are taken as the agent gives them).
  std::vector<std::string> unmatched;
};

// Four disks in bays 1 to 4 of an enclosure with enclosure services; the disk of bay 4 replaced
// by d9 and the disks of bays 1 and 2 swapped when `changed`. With `unnumbered` the agent reports
// the disks' ends of the cables with a port kind other than 0: their numbers are no port's.
std::string scenarioOf(const Case& c, bool changed, bool unnumbered) {
  std::string text = R"(
host 127.0.0.2
host 127.0.0.3
adapter a0 host=127.0.0.2 ports=4
attr a0 RDE_VPD vpd "SKERRY-LA4 SN100001"
enclosure enc0 slots=16
ses enc0 vpd="VEXIL-D16 SN300001" uid=0x5005076300001234 product1=VEXIL-D16 product2=0001 product3=ESM product4=A revision=0042
disk d1
disk d2
disk d3
disk d4
attr d1 RDE_VPD vpd "FJELL-D9100 SN200001"
attr d2 RDE_VPD vpd "FJELL-D9100 SN200002"
attr d3 RDE_VPD vpd "FJELL-D9100 SN200003"
attr d4 RDE_VPD vpd "FJELL-D9100 SN200004"
bay enc0 1 d1
bay enc0 2 d2
bay enc0 3 d3
bay enc0 4 d4
)";
  text += c.adapters;
  if (unnumbered)
    text += std::regex_replace(std::string(c.cables), std::regex("(d[0-9])\\.([0-9])"), "$1.$2:1");
  else
    text += c.cables;
  if (!changed) return text;
  auto replaceAll = [&text](const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  replaceAll(" d4", " d9");
  replaceAll("SN200004", "SN200009");
  replaceAll("bay enc0 1 d1", "bay enc0 1 dX");
  replaceAll("bay enc0 2 d2", "bay enc0 2 d1");
  replaceAll("bay enc0 1 dX", "bay enc0 1 d2");
  return text;
}

const Case kCases[] = {
    {"InBayOrder",
     {"127.0.0.2"},
     "",
     "cable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 d3.1\ncable d3.2 d4.1\ncable d4.2 a0.2\n",
     {}},
    {"Bays1243",
     {"127.0.0.2"},
     "",
     "cable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 d4.1\ncable d4.2 d3.1\ncable d3.2 a0.2\n",
     {}},
    {"Bays1324",
     {"127.0.0.2"},
     "",
     "cable a0.1 d1.1\ncable d1.2 d3.1\ncable d3.2 d2.1\ncable d2.2 d4.1\ncable d4.2 a0.2\n",
     {}},
    {"OwnAdapterBetweenBays2And3",
     {"127.0.0.2"},
     "",
     "cable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 a0.3\ncable a0.4 d3.1\ncable d3.2 d4.1\n"
     "cable d4.2 a0.2\n",
     {}},
    {"AnotherHostsAdapterBetweenBays2And3",
     {"127.0.0.2"},
     "adapter b0 host=127.0.0.3\n",
     "cable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 b0.1\ncable b0.2 d3.1\ncable d3.2 d4.1\n"
     "cable d4.2 a0.2\n",
     {}},
    {"BothHostsViewsOfTheLoop",
     {"127.0.0.2", "127.0.0.3"},
     "adapter b0 host=127.0.0.3\n",
     "cable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 b0.1\ncable b0.2 d3.1\ncable d3.2 d4.1\n"
     "cable d4.2 a0.2\n",
     {}},
    {"ADiskBetweenTwoAdapters",
     {"127.0.0.2", "127.0.0.3"},
     "adapter b0 host=127.0.0.3\n",
     "cable a0.1 d1.1\ncable d1.2 b0.1\ncable b0.2 d2.1\ncable d2.2 d4.1\ncable d4.2 d3.1\n"
     "cable d3.2 a0.2\n",
     {"d1"}},
};

class OutOfBackplaneOrder : public SimulatedHosts,
                            public testing::WithParamInterface<std::tuple<Case, bool>> {
 protected:
  const Case& loop() const { return std::get<0>(GetParam()); }
  bool unnumbered() const { return std::get<1>(GetParam()); }
  agentsim::Scenario reported(bool changed) const {
    return agentsim::Scenario::parse(scenarioOf(loop(), changed, unnumbered()));
  }

  // One discovery merged: it ends as processed, and the set holds what the agents reported.
  void discoverAndMerge(const agentsim::Scenario& reported, bool full = true) {
    ASSERT_NE(discover(full), nullptr);
    eventLog::instance().clear();
    set->processDiscoverResults();
    EXPECT_TRUE(set->mergeFailure().empty()) << set->mergeFailure();
    EXPECT_EQ(set->statusText(), resourceText(full ? 12085 : 12091));
    const Held held = heldBy(*set);
    EXPECT_EQ(held.devices, reportedBy(reported).devices);
    EXPECT_EQ(held.cables, reportedBy(reported).cables);
  }
  // Each disk whose cabling matches the backplane nowhere is logged, once.
  void expectUnmatchedLoggedOnce(const std::vector<std::string>& disks) {
    const std::vector<std::string> logged = eventsOfType(40);
    ASSERT_EQ(logged.size(), disks.size());
    for (std::size_t i = 0; i < disks.size(); ++i)
      EXPECT_TRUE(logged[i].ends_with(":" + disks[i] + ".")) << logged[i];
  }
};

TEST_P(OutOfBackplaneOrder, AFirstDiscoveryKeepsWhatWasFoundAsCabled) {
  serve(reported(false));
  openSet(loop().hosts);
  discoverAndMerge(reported(false));
  EXPECT_TRUE(heldBy(*set).missingDevices.empty());
  EXPECT_EQ(baysOf(*set), (std::map<int, std::string>{{1, "d1"}, {2, "d2"}, {3, "d3"}, {4, "d4"}}));
  expectUnmatchedLoggedOnce(unnumbered() ? loop().unmatched : std::vector<std::string>());
}

// A discovery of the topology only merges the same.
TEST_P(OutOfBackplaneOrder, ATopologyDiscoveryKeepsWhatWasFoundAsCabled) {
  serve(reported(false));
  openSet(loop().hosts);
  discoverAndMerge(reported(false), false);
  EXPECT_EQ(baysOf(*set), (std::map<int, std::string>{{1, "d1"}, {2, "d2"}, {3, "d3"}, {4, "d4"}}));
}

// The disk of bay 4 replaced, the disks of bays 1 and 2 swapped: the old disk and its cables are
// missing, the new one is in its bay with its cables, the swapped disks each in their new bay.
TEST_P(OutOfBackplaneOrder, ARediscoveryOfAChangedEnclosureMergesTheChange) {
  serve(reported(false));
  openSet(loop().hosts);
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  const agentsim::Scenario changed = reported(true);
  server->update([&](agentsim::Scenario& s) { s = changed; });
  discoverAndMerge(changed);
  const Held held = heldBy(*set);
  EXPECT_EQ(held.missingDevices, std::set<std::string>{"d4"});
  std::multiset<Ends> gone;
  for (const Ends& e : reportedBy(reported(false)).cables)
    if (e.first == "d4" || e.second == "d4") gone.insert(e);
  EXPECT_EQ(held.missingCables, gone);
  EXPECT_EQ(baysOf(*set), (std::map<int, std::string>{{1, "d2"}, {2, "d1"}, {3, "d3"}, {4, "d9"}}));
  std::size_t replacedLogged = 0;
  for (const std::string& text : eventsOfType(110))
    replacedLogged += text.ends_with(":d4. Status changed from Good to Missing") ? 1 : 0;
  EXPECT_EQ(replacedLogged, 1u) << "the disk that went is logged, once";
  expectUnmatchedLoggedOnce(unnumbered() ? loop().unmatched : std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Loops, OutOfBackplaneOrder,
                         testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "PortsUnnumbered" : "PortsNumbered");
                         });

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

// The disk of bay 3 replaced by a blank filler: the loop runs from d2 to d4 past it. The disk is
// missing and in no slot, the blank takes the slot with the backplane's way from d2 to d4 through
// it, and no cable event names the blank: no agent reports a cable to one.
TEST_F(SimulatedHosts, ADiskReplacedByABlankLeavesItsSlotAndTheBlankGetsNoCableEvent) {
  serveFile("enclosure.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  server->update([](agentsim::Scenario& s) {
    const std::size_t enclosure = *s.resourceByName("enc0");
    const std::size_t d2 = *s.resourceByName("d2"), d3 = *s.resourceByName("d3"),
                      d4 = *s.resourceByName("d4");
    std::erase_if(s.bays, [&](const agentsim::Bay& b) { return b.slot == 3; });
    s.bays.push_back(agentsim::Bay{enclosure, 3, std::nullopt});
    s.resources[enclosure].ses.bays[2].contents = 1;
    std::erase_if(s.cables, [&](const agentsim::Cable& c) { return c.end1 == d3 || c.end2 == d3; });
    s.cables.push_back({d2, 2, 0, d4, 1, 0});
  });
  ASSERT_NE(discover(), nullptr);
  eventLog::instance().clear();
  set->processDiscoverResults();
  EXPECT_EQ(set->statusText(), resourceText(12085));
  EXPECT_EQ(heldBy(*set).missingDevices, std::set<std::string>{"d3"});
  Drawer* drawer = set->allDrawers().front();
  const PhysicalDevice* blank = drawer->slot(3)->physicalDevice();
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->whatClassAmI(), CT_Blank);
  std::set<std::string> joined;
  for (const Port* p : blank->ports())
    if (const Connection* c = p->iConnection)
      joined.insert(c->otherPort(p)->iPhysicalDevice->resourceId().Rid);
  EXPECT_EQ(joined, (std::set<std::string>{"d2", "d4"}));
  for (const Network* n : set->allNetworks()) {
    for (const Device* d : n->missingDevices()) {
      if (const auto* disk = dynamic_cast<const PhysicalDevice*>(d)) {
        EXPECT_EQ(disk->slot(), nullptr);
      }
    }
  }
  for (const std::string& text : eventsOfType(112))
    EXPECT_EQ(text.find("Blank"), std::string::npos) << text;
  std::size_t missing = 0;
  for (const std::string& text : eventsOfType(110))
    missing += text.ends_with(":d3. Status changed from Good to Missing") ? 1 : 0;
  EXPECT_EQ(missing, 1u);
}

}  // namespace
}  // namespace discovertest
