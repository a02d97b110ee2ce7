// Hosts, domains and the block list of the management set.
#include <gtest/gtest.h>

#include "agent/llaccess.h"
#include "model/disk/physdisk.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "mset/block.h"
#include "mset/netimage.h"
#include "mset/tests/helpers.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using test::kAssert;
using test::raisedText;

class LiveHosts : public ::testing::Test {
 protected:
  LiveHosts() { set.open(); }
  // A discovered adapter seen by the given hosts; it belongs to no network.
  IntController* adapter(const std::string& id, std::initializer_list<Host*> hosts) {
    ResourceId rid(1, 3, 0, id);
    auto* a = new IntController(rid, set);
    for (Host* h : hosts) h->addController(a);
    return a;
  }
  NetworkImages set{NetworkImages::liveMode};
};

TEST_F(LiveHosts, AHostNameCanBeAddedOnce) {
  Host* alpha = set.addHost("alpha.example");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(set.addHost("alpha.example"), nullptr);
  EXPECT_EQ(set.hosts().size(), 1u);
  EXPECT_EQ(set.hostNames(), StringColl{"alpha.example"});
  EXPECT_EQ(set.domains(), StringColl{"example"});
  EXPECT_EQ(set.host("alpha.example"), alpha);
  EXPECT_EQ(raisedText([&] { set.host("beta"); }), kAssert + "false");
}

// A host of the set whose key changes (as a discovery gives it its agent's host resource) is
// found under the new key alone and keeps its place. A key another host holds goes to the earlier
// host in the order; the later one is keyed by its name instead.
TEST_F(LiveHosts, AHostIsFoundUnderTheKeyItTakesAndKeepsItsPlace) {
  Host* alpha = set.addHost("alpha.example");
  Host* beta = set.addHost("beta.example");
  Host* gamma = set.addHost("gamma.example");
  const std::vector<Host*> order{alpha, beta, gamma};
  const ResourceId former = alpha->resourceId();
  const ResourceId agentKey(1, 7, 0, "alpha-agent");
  alpha->setResourceId(agentKey);
  EXPECT_EQ(set.hosts().find(agentKey), alpha);
  EXPECT_EQ(set.hosts().find(former), nullptr);
  EXPECT_EQ(set.hosts().elements(), order);

  const ResourceId gammaKey(1, 7, 0, "gamma-agent");
  gamma->setResourceId(gammaKey);
  beta->setResourceId(gammaKey);
  EXPECT_EQ(set.hosts().find(gammaKey), beta);
  EXPECT_EQ(gamma->resourceId(), ResourceId(0, 0, 0, "gamma.example"));
  EXPECT_EQ(set.hosts().find(gamma->resourceId()), gamma);
  EXPECT_EQ(set.hosts().find(agentKey), alpha);
  EXPECT_EQ(set.hosts().elements(), order);
}

TEST(Hosts, AddingAHostToAClosedSetFails) {
  NetworkImages set;
  EXPECT_EQ(raisedText([&] { set.addHost("alpha"); }), kAssert + "true == iOpened");
}

TEST_F(LiveHosts, DomainsAreKeptOnceInOrderAndDecideTheDefault) {
  EXPECT_TRUE(set.singleDomain());
  set.addDomain("one.example");
  set.addDomain("");
  set.addDomain("one.example");
  EXPECT_EQ(set.domains(), StringColl{"one.example"});
  EXPECT_TRUE(set.singleDomain());
  EXPECT_EQ(set.defaultDomain(), "one.example");
  set.addDomain("two.example");
  EXPECT_FALSE(set.singleDomain());
  EXPECT_EQ(set.defaultDomain(), "");
  set.setDomains({"x"});
  EXPECT_EQ(set.domains(), StringColl{"x"});
}

TEST(Hosts, QualifiedMeansTheNameHoldsADot) {
  EXPECT_EQ(NetworkImages::isQualified("alpha"), 0u);
  EXPECT_EQ(NetworkImages::isQualified("alpha.example"), 6u);
  EXPECT_EQ(NetworkImages::isQualified(".x"), 1u);
}

TEST(Hosts, PlanModeAcceptsEveryNameWithoutContactingAnything) {
  NetworkImages set(NetworkImages::planMode);
  std::string name = "no-such-host.invalid";
  EXPECT_EQ(raisedText([&] { set.validateHost(name); }), kAssert + "true == iOpened");
  set.open();
  EXPECT_EQ(set.validateHost(name), name);
  std::string shortName = "anything";
  EXPECT_EQ(set.validateHost(shortName), shortName);
}

TEST_F(LiveHosts, AShortNameIsLeftToTheUserWhenSeveralDomainsAreKnown) {
  set.setDomains({"a.example", "b.example"});
  std::string name = "alpha";
  EXPECT_EQ(set.validateHost(name), "alpha");
}

TEST_F(LiveHosts, AnUnreachableAgentFailsWithTheGeneralErrorAndNamesTheHost) {
  std::string name = "no-such-host.invalid";
  try {
    set.validateHost(name);
    FAIL() << "validated an unreachable host";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.errorId(), 12002u);
    ASSERT_EQ(e.textCount(), 2u);
    EXPECT_EQ(e.text(1), resourceText(12536) + name);
  }
}

TEST_F(LiveHosts, WithSeveralDomainsQualifyingValidatesTheEmptyName) {
  set.setDomains({"a.example", "b.example"});
  try {
    set.qualifyHost("alpha");
    FAIL() << "an empty name was validated";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.errorId(), 12002u);
    ASSERT_EQ(e.textCount(), 2u);
    EXPECT_EQ(e.text(1), resourceText(12536));
  }
}

TEST_F(LiveHosts, DomainUseFollowsTheHosts) {
  set.addHost("alpha.one.example");
  EXPECT_FALSE(set.isDomainUnused("one.example"));
  EXPECT_TRUE(set.isDomainUnused("two.example"));
}

TEST_F(LiveHosts, AHostIsAnOrphanWhenEveryAdapterIsBlocked) {
  Host* alpha = set.addHost("alpha");
  Host* beta = set.addHost("beta");
  EXPECT_TRUE(set.isOrphan("alpha"));  // no adapter at all
  IntController* a1 = adapter("A1", {alpha});
  IntController* a2 = adapter("A2", {alpha});
  IntController* b1 = adapter("B1", {beta});
  EXPECT_FALSE(set.isOrphan("alpha"));
  set.blockList().add(*a1);
  EXPECT_FALSE(set.isOrphan("alpha"));
  EXPECT_TRUE(set.isBlocked(*a1));
  EXPECT_FALSE(set.isBlocked(*a2));
  EXPECT_TRUE(set.isBlocked("alpha"));
  EXPECT_FALSE(set.isBlocked("beta"));
  set.blockList().add(*a2);
  EXPECT_TRUE(set.isOrphan("alpha"));
  EXPECT_FALSE(set.isOrphan("nobody"));
  EXPECT_EQ(set.orphans(), StringColl{"alpha"});
  EXPECT_TRUE(set.blockedHosts());
  set.clearBlockList();
  EXPECT_FALSE(set.blockedHosts());
  EXPECT_TRUE(set.isOrphan("alpha"));  // its adapters went with the block list
  EXPECT_EQ(alpha->controllers().size(), 0u);
  set.blockList().add(*b1);  // the set deletes it when it closes
}

TEST_F(LiveHosts, BlockListHoldsEachAdapterOnceAndOwnsIt) {
  Host* alpha = set.addHost("alpha");
  Host* beta = set.addHost("beta");
  IntController* a1 = adapter("A1", {alpha});
  IntController* shared = adapter("S", {alpha, beta});
  IntController* b1 = adapter("B1", {beta});
  BlockList list;
  list.add(*a1).add(*a1).add(*shared).add(*b1);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(list.hasAdapterOfHost("alpha"));
  EXPECT_FALSE(list.hasAdapterOfHost("gamma"));
  EXPECT_EQ(list.adaptersOfHost(*beta)->size(), 2u);
  // The adapters of alpha go, the shared one among them; beta's own adapter stays.
  list.clear(*alpha);
  EXPECT_EQ(list.adapters(), std::vector<PhysicalDevice*>{b1});
  EXPECT_EQ(beta->controllers().size(), 1u);
  EXPECT_TRUE(alpha->controllers().empty());
}

// A host added to a live set tests its agent in the background. A host not reached is marked
// lost, and its adapters put out of sync, on the window's thread alone, which meanwhile may have
// given the host adapters or taken them away.
TEST_F(LiveHosts, AConnectionTestsAnswerIsTakenOnTheWindowsThread) {
  // No agent answers any host.
  LLAccess::setFactory([](const std::string& name, bool, AgentOwner* owner) {
    return std::make_unique<LLAccess>(name, false, owner);
  });
  struct Restore {
    ~Restore() { LLAccess::setFactory({}); }
  } restore;
  Host* alpha = set.addHost("alpha");
  IntController* a1 = adapter("A1", {alpha});
  // Until the window takes the answer the host stays as it was (what comes first may be the
  // answer for a host of an earlier test).
  test::WindowThread& window = test::WindowThread::instance();
  do {
    ASSERT_TRUE(window.waitForPosted([&] { return alpha->isMissing(); }));
    ASSERT_FALSE(alpha->isMissing());
    ASSERT_TRUE(a1->inSync());
    window.runPosted();
  } while (!alpha->isMissing());
  EXPECT_FALSE(a1->inSync());  // an adapter with no loop stands for its devices
  set.blockList().add(*a1);    // the set deletes it when it closes
}

TEST_F(LiveHosts, BlockListRefusesWhatIsNoAdapterAndRemovesWithoutDeleting) {
  Host* alpha = set.addHost("alpha");
  IntController* a1 = adapter("A1", {alpha});
  ResourceId rid(1, 7, 0, "P1");
  PhysicalDisk disk(rid, set);
  BlockList list;
  EXPECT_FALSE(list.isNotEmpty());
  EXPECT_FALSE(list.hasAdapterOfHost("alpha"));
  EXPECT_EQ(raisedText([&] { list.add(disk); }), kAssert + "pd.whatClassAmI() == CT_IntController");
  EXPECT_EQ(raisedText([&] { list.remove(disk); }),
            kAssert + "device.whatClassAmI() == CT_IntController");
  EXPECT_FALSE(list.remove(*a1));
  list.add(*a1);
  EXPECT_TRUE(list.remove(*a1));
  EXPECT_FALSE(list.contains(*a1));
  alpha->detachController(a1);
  delete a1;  // handed back: the caller's again
}

TEST(BlockListCopy, IsRefused) {
  BlockList list;
  EXPECT_EQ(raisedText([&] { BlockList copy(list); }), kAssert + "false");
  BlockList other;
  EXPECT_EQ(raisedText([&] { other = list; }), kAssert + "false");
}

}  // namespace
}  // namespace kovra
