// The storage-network properties facade over a planned set and over a set discovered from the
// simulated agent, and the management-set window's domain rule and label choices.
#include "dialogs/facades/netfac.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/facades/msprefs.h"
#include "discover/tests/simfixture.h"
#include "model/disk/alias.h"
#include "model/host/host.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "mset/tests/planset.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {
namespace {

// What the facade asked of the drawing.
class RecordingCanvas : public NetworkCanvas {
 public:
  RecordingCanvas(NetworkImages& set, bool plan) : iSet(set), iPlan(plan) {}
  bool planMode() const override { return iPlan; }
  NetworkImages& managementSet() override { return iSet; }
  StringColl visibleNetworkNames() const override { return visible; }
  void addToShowList(const StringColl& names) override { shown.push_back(names); }
  void hideNetwork(Network& network) override { hidden.push_back(network.name()); }
  void highlightAdapters(const StringColl& entries) override { highlighted.push_back(entries); }
  void clearSelection() override { ++cleared; }

  StringColl visible;
  std::vector<StringColl> shown, highlighted;
  StringColl hidden;
  int cleared = 0;

 private:
  NetworkImages& iSet;
  bool iPlan;
};

TEST(DomainNames, TheRuleAcceptsTwoToFourDottedPartsAndRefusesAHeldNameInAnyCase) {
  const StringColl none;
  for (const char* good : {"AA.BB", "aa.bb", "A-B.C", "W.X.Y.Z", "A-.B", "x1.example.com"})
    EXPECT_TRUE(checkDomainName(none, good)) << good;
  for (const char* bad : {"", "AA", "A.B.C.D.E", ".AA.BB", "AA.BB.", "AA..BB", "-AA.BB", "AA.BB-",
                          "A A.BB", "A_A.BB", "\xc3\xa9t\xc3\xa9.fr"})
    EXPECT_FALSE(checkDomainName(none, bad)) << bad;
  const StringColl held = {"aa.bb"};
  EXPECT_FALSE(checkDomainName(held, "AA.BB"));
  EXPECT_TRUE(holdsDomain(held, "Aa.Bb"));
  // The whole name is compared: a longer or shorter one is another domain.
  EXPECT_FALSE(holdsDomain(held, "aa.bbc"));
  EXPECT_FALSE(holdsDomain(held, "a.bb"));
  EXPECT_TRUE(checkDomainName(held, "aa.bbc"));
}

TEST(LabelChoices, TheListKeepsTheOrderOfChoosingAndThePreviewShowsSeven) {
  StringColl prefs;
  followSelection(prefs, {"A"});
  followSelection(prefs, {"A", "B"});
  followSelection(prefs, {"B"});
  followSelection(prefs, {"A", "B"});  // A chosen again comes after B
  EXPECT_EQ(prefs, (StringColl{"B", "A"}));
  followSelection(prefs, {"A", "B", "C", "D"});  // several new ones in list order
  EXPECT_EQ(prefs, (StringColl{"B", "A", "C", "D"}));
  const auto lines = previewLines(prefs);
  EXPECT_EQ(lines[0], "B");
  EXPECT_EQ(lines[3], "D");
  EXPECT_EQ(lines[4], "");
  StringColl many = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  StringColl all;
  followSelection(all, many);
  EXPECT_EQ(all.size(), 9u);
  EXPECT_EQ(previewLines(all)[6], "7");
  followSelection(all, {});
  EXPECT_TRUE(all.empty());
  EXPECT_EQ(previewLines(all)[0], "");
}

class PlannedNetwork : public test::PlanSetFixture {
 protected:
  PlannedNetwork() { set.resolveStorageNetworks(); }
  Network* networkOf(IntController* adapter) {
    for (Network* n : set.allNetworks())
      if (n->controllers().contains(adapter)) return n;
    return nullptr;
  }
};

TEST_F(PlannedNetwork, TheFacadeListsUniqueIdsAndHostsOnceAndNoLogicalDisks) {
  Network* loop = networkOf(adapters[0]);
  ASSERT_NE(loop, nullptr);
  RecordingCanvas canvas(set, true);
  canvas.visible = {loop->name()};
  loop->setDescription("first loop");
  NetworkPropertiesFacade f(canvas, loop->name());
  EXPECT_EQ(f.name(), loop->name());
  EXPECT_EQ(f.description(), "first loop");
  EXPECT_TRUE(f.isShown());
  EXPECT_FALSE(f.isDefaultNetwork());
  EXPECT_EQ(f.status(), "");
  EXPECT_EQ(f.state(), loop->state().summaryText());
  StringColl ids = f.adapterNames();
  std::sort(ids.begin(), ids.end());
  StringColl expected = {adapters[0]->uniqueId(), adapters[1]->uniqueId()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
  StringColl hosts = f.hostNames();
  std::sort(hosts.begin(), hosts.end());
  EXPECT_EQ(hosts, (StringColl{"alpha.example", "beta.example"}));
  EXPECT_TRUE(f.logicalDiskNames().empty());
  EXPECT_FALSE(f.listsIncomplete);
  // The adapters of one host, as the list names them.
  EXPECT_EQ(f.adaptersForHosts({"beta.example"}), StringColl{adapters[1]->uniqueId()});
  EXPECT_THROW(f.adaptersForHosts({"gamma.example"}), IException);
}

TEST_F(PlannedNetwork, ARefusedNameKeepsTheOldOneAndSaysSoAndTheCanvasIsAskedOnlyForChanges) {
  Network* first = networkOf(adapters[0]);
  Network* second = networkOf(adapters[2]);
  ASSERT_NE(first, second);
  RecordingCanvas canvas(set, true);
  NetworkPropertiesFacade f(canvas, first->name());
  const std::string old = first->name();
  std::string other = second->name();
  std::transform(other.begin(), other.end(), other.begin(), ::tolower);
  EXPECT_THROW(f.setName(other), IException);
  EXPECT_TRUE(f.nameChangeFailed);
  EXPECT_EQ(f.name(), old);
  EXPECT_EQ(first->name(), old);
  f.setName(old);  // the same name asks nothing and clears the mark
  EXPECT_FALSE(f.nameChangeFailed);
  f.setName("Loop One");
  EXPECT_EQ(first->name(), "Loop One");
  EXPECT_EQ(set.network("Loop One"), first);
  f.setDescription("renamed");
  EXPECT_EQ(first->description(), "renamed");

  f.hideNetwork();  // not shown: nothing
  EXPECT_TRUE(canvas.hidden.empty());
  f.showNetwork();
  f.showNetwork();
  ASSERT_EQ(canvas.shown.size(), 1u);
  EXPECT_EQ(canvas.shown[0], StringColl{"Loop One"});
  f.hideNetwork();
  EXPECT_EQ(canvas.hidden, StringColl{"Loop One"});

  f.unhighlightAdapters();  // nothing highlighted yet
  EXPECT_EQ(canvas.cleared, 0);
  f.highlightAdapters({adapters[0]->uniqueId()});
  f.unhighlightAdapters();
  f.unhighlightAdapters();
  EXPECT_EQ(canvas.cleared, 2);
}

TEST_F(PlannedNetwork, TheDefaultNetworkIsKnownAsSuchAndAnUnknownNameMakesNoFacade) {
  RecordingCanvas canvas(set, true);
  NetworkPropertiesFacade f(canvas, NetworkImages::kDefaultNetworkName);
  EXPECT_TRUE(f.isDefaultNetwork());
  EXPECT_THROW(NetworkPropertiesFacade(canvas, "no such network"), IException);
}

}  // namespace
}  // namespace kovra

namespace discovertest {
namespace {

class LiveNetwork : public SimulatedHosts {};

TEST_F(LiveNetwork, TheFacadeListsEachAdapterAndLogicalDiskByTheNameItsHostGivesIt) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2", "127.0.0.3"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  const std::vector<Network*> networks = set->networks();
  ASSERT_EQ(networks.size(), 1u);
  kovra::RecordingCanvas canvas(*set, false);
  NetworkPropertiesFacade f(canvas, networks[0]->name());
  EXPECT_FALSE(f.isShown());
  std::string sync;
  networks[0]->syncText(sync);
  EXPECT_EQ(f.status(), sync);
  StringColl hosts = f.hostNames();
  std::sort(hosts.begin(), hosts.end());
  EXPECT_EQ(hosts, (StringColl{"127.0.0.2", "127.0.0.3"}));
  ASSERT_EQ(f.adapterNames().size(), 2u);
  for (const std::string& entry : f.adapterNames()) {
    const std::string host = entry.substr(0, entry.find(':'));
    EXPECT_TRUE(host == "127.0.0.2" || host == "127.0.0.3") << entry;
    EXPECT_EQ(f.adaptersForHosts({host}), StringColl{entry});
  }
  // The shared logical disk once for each host that holds an alias of it, with its state.
  StringColl disks = f.logicalDiskNames();
  std::sort(disks.begin(), disks.end());
  EXPECT_EQ(disks, (StringColl{"127.0.0.2:hdisk1 (Good)", "127.0.0.3:r5 (Good)"}));
  EXPECT_FALSE(f.listsIncomplete);

  // The alias of the disk's first host has lost its name: the lists say they are incomplete, and
  // the other host's entry is still listed.
  kovra::LogicalDisk* shared = nullptr;
  for (kovra::LogicalDisk* disk : networks[0]->logicalDisks())
    if (disk->hosts().size() == 2u) shared = disk;
  ASSERT_NE(shared, nullptr);
  const std::string first = shared->hosts().front();
  const std::string other = shared->hosts().back();
  kovra::Alias* broken = nullptr;
  for (kovra::Alias* alias : shared->aliases())
    if (alias->iHost->getAttribute(kovra::RDE_Name) == first) broken = alias;
  ASSERT_NE(broken, nullptr);
  ASSERT_TRUE(broken->attributes().remove(
      kovra::AttributeMaps::byEnum().elementWithKey(kovra::RDE_Name).iName));
  NetworkPropertiesFacade partial(canvas, networks[0]->name());
  EXPECT_EQ(partial.logicalDiskNames(), StringColl{other + ":" + shared->name(other) + " (Good)"});
  EXPECT_TRUE(partial.listsIncomplete);
}

}  // namespace
}  // namespace discovertest
