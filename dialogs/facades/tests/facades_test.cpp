// The facades of the host and logical-disk windows and the hosts window's bookkeeping, over a
// set discovered from the simulated agent and over a planned set.
#include <gtest/gtest.h>

#include <algorithm>

#include "agent/llaccess.h"
#include "core/resattrs.h"
#include "dialogs/facades/hostfac.h"
#include "dialogs/facades/hostsmed.h"
#include "dialogs/facades/ldfac.h"
#include "discover/tests/simfixture.h"
#include "model/disk/logdisk.h"
#include "mset/tests/planset.h"
#include "platform/testing/testtools.h"
#include "platform/trace.h"

namespace discovertest {
namespace {

class LiveFacades : public SimulatedHosts {
 protected:
  void discoverSharedLoop() {
    serveFile("shared-loop.scn");
    openSet({"127.0.0.2", "127.0.0.3"});
    ASSERT_NE(discover(), nullptr);
    set->processDiscoverResults();
  }
};

TEST_F(LiveFacades, TheHostFacadeListsWhatTheHostSeesByItsOwnNames) {
  discoverSharedLoop();
  ITrace::Capture trace;
  HostPropertiesFacade alpha(*set, "127.0.0.2");
  EXPECT_TRUE(trace.contains(" Constructing properties object for host: 127.0.0.2"));
  EXPECT_FALSE(alpha.planMode());
  EXPECT_EQ(alpha.name(), "127.0.0.2");
  EXPECT_EQ(alpha.adapters().size(), 1u);
  EXPECT_EQ(alpha.physicalDisks().size(), 4u);  // the disks of the host's logical disks
  ASSERT_EQ(alpha.logicalDisks().size(), 1u);
  EXPECT_EQ(alpha.logicalDisks()[0].rfind("hdisk1", 0), 0u) << alpha.logicalDisks()[0];
  EXPECT_TRUE(std::count(alpha.physicalDisks().begin(), alpha.physicalDisks().end(), "hdisk2"));

  HostPropertiesFacade beta(*set, "127.0.0.3");
  EXPECT_TRUE(beta.logicalDisks().empty());
  EXPECT_TRUE(beta.physicalDisks().empty());
}

TEST_F(LiveFacades, AnUnknownHostOrLogicalDiskFailsTheFacadeWithItsTraceLine) {
  discoverSharedLoop();
  ITrace::Capture trace;
  EXPECT_THROW(HostPropertiesFacade(*set, "127.0.0.9"), IException);
  EXPECT_TRUE(trace.contains(" Could not find host ref - can't make properties object."));
  struct Case {
    const char* host;
    const char* disk;
  } cases[] = {{"127.0.0.2", "hdisk9"},
               {"127.0.0.2", "hdisk"},    // a prefix of the name is not the name
               {"127.0.0.3", "hdisk1"}};  // the other host serves no disk of that name
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + ":" + c.disk);
    trace.clear();
    EXPECT_EQ(kovra::test::raisedText([&] { LogDiskPropFacade(*set, c.host, c.disk); }),
              "Logical Disk with the given name not found");
    EXPECT_TRUE(
        trace.contains(" Could not get logicalDisk reference - can't make properties "
                       "object.  Exception text: Logical Disk with the given name not "
                       "found"));
  }
}

TEST_F(LiveFacades, TheLogicalDiskFacadeShowsItsMembersAndLightsTheirLamps) {
  discoverSharedLoop();
  LogDiskPropFacade facade(*set, "127.0.0.2", "hdisk1");
  ASSERT_NE(facade.logicalDisk(), nullptr);
  EXPECT_EQ(facade.name(), "hdisk1");
  EXPECT_EQ(facade.raidLevel(), "5");
  EXPECT_EQ(facade.adapters().size(), 1u);
  EXPECT_EQ(facade.physicalDisks().size(), 4u);
  EXPECT_TRUE(std::count(facade.physicalDisks().begin(), facade.physicalDisks().end(), "hdisk2"));

  facade.setIdentify(true);
  EXPECT_TRUE(facade.identifying());
  PhysicalDisk* member = *facade.logicalDisk()->physicalDisks().begin();
  LLAccess agent("127.0.0.2", true, nullptr);
  auto lamp = [&] {
    std::unique_ptr<ResourceAttrs> now = agent.getBaseAttributes(member->resourceId(), true);
    return now ? now->attributes().elementWithKey("RDE_Identify").valueString() : "?";
  };
  EXPECT_EQ(lamp(), "1");
  facade.setIdentify(false);
  EXPECT_EQ(lamp(), "0");

  facade.refresh();
  facade.reload();
  EXPECT_EQ(facade.physicalDisks().size(), 4u);
  EXPECT_EQ(facade.raidLevel(), "5");
}

// The owner of the hosts window in plan mode: nothing to validate against.
struct PlanHosts : kovra::test::PlanSetFixture {
  SetHostsOwner owner{set};
};

TEST_F(PlanHosts, TheHostFacadeOfAPlannedHostListsUniqueIds) {
  HostPropertiesFacade facade(set, "alpha.example");
  EXPECT_TRUE(facade.planMode());
  EXPECT_EQ(facade.adapters(), (StringColl{adapters[0]->uniqueId(), adapters[2]->uniqueId()}));
  EXPECT_EQ(facade.physicalDisks().size(), 2u);
  EXPECT_TRUE(facade.logicalDisks().empty());
}

TEST_F(PlanHosts, AddedAndDeletedListsFollowTheUsersSteps) {
  struct Step {
    char op;  // '+' add, '-' delete
    const char* name;
  };
  struct Case {
    std::vector<Step> steps;
    StringColl added, deleted;
  } cases[] = {
      {{{'+', "gamma"}}, {"gamma"}, {}},
      {{{'+', "gamma"}, {'-', "gamma"}}, {}, {}},
      {{{'-', "beta.example"}}, {}, {"beta.example"}},
      {{{'-', "beta.example"}, {'+', "beta.example"}}, {}, {}},
      {{{'+', "gamma"}, {'+', "delta"}, {'-', "alpha.example"}},
       {"gamma", "delta"},
       {"alpha.example"}},
  };
  for (const Case& c : cases) {
    NetworkImages fresh(NetworkImages::planMode);
    fresh.open();
    fresh.addHost("alpha.example");
    fresh.addHost("beta.example");
    SetHostsOwner freshOwner(fresh);
    MSHostsMediator mediator(freshOwner);
    mediator.setHosts(fresh.hostNames());
    mediator.initMediator();
    for (const Step& s : c.steps) {
      if (s.op == '+')
        mediator.addHost(s.name, "");
      else
        mediator.deleteHost(s.name);
    }
    EXPECT_EQ(mediator.addedHosts(), c.added);
    EXPECT_EQ(mediator.deletedHosts(), c.deleted);
  }
}

TEST_F(PlanHosts, AddingAHeldNameFailsAndChangesNothing) {
  MSHostsMediator mediator(owner);
  mediator.setHosts(set.hostNames());
  mediator.initMediator();
  const StringColl before = set.hostNames();
  EXPECT_THROW(mediator.addHost("alpha.example", ""), IInvalidRequest);
  EXPECT_THROW(mediator.addHost("   ", ""), IInvalidParameter);
  EXPECT_THROW(mediator.addHost(" \t ", ""), IInvalidParameter);
  // Blanks and tabs around a held name do not make it another one.
  EXPECT_THROW(mediator.addHost("alpha.example \t", ""), IInvalidRequest);
  EXPECT_THROW(mediator.addHost("\talpha.example  ", ""), IInvalidRequest);
  EXPECT_EQ(set.hostNames(), before);
  EXPECT_TRUE(mediator.addedHosts().empty());
}

TEST_F(PlanHosts, BlanksAndTabsAroundATypedNameAreNotPartOfIt) {
  struct Case {
    const char* typed;
    const char* domain;
    const char* added;
  } cases[] = {{"gamma ", "", "gamma"},
               {"eta\t", "", "eta"},
               {" \tdelta \t ", "", "delta"},
               {"epsilon\t", "lab", "epsilon.lab"},
               {"  zeta.example\t", "lab", "zeta.example"}};
  MSHostsMediator mediator(owner);
  mediator.setHosts(set.hostNames());
  mediator.initMediator();
  for (const Case& c : cases) {
    EXPECT_EQ(mediator.addHost(c.typed, c.domain), c.added) << c.typed;
    EXPECT_EQ(set.hostNames().back(), c.added) << c.typed;
  }
  EXPECT_EQ(mediator.addedHosts(),
            (StringColl{"gamma", "eta", "delta", "epsilon.lab", "zeta.example"}));
}

TEST_F(PlanHosts, ADeletedHostKeepsItsDevicesRecordsUntilTheDeletionIsApplied) {
  const std::string adapterName = adapters[0]->name(*alpha);
  const std::string diskName = disks[0]->name(*alpha);
  ASSERT_FALSE(adapterName.empty());
  ASSERT_FALSE(diskName.empty());
  MSHostsMediator mediator(owner);
  mediator.setHosts(set.hostNames());
  mediator.initMediator();
  mediator.deleteHost("alpha.example");
  EXPECT_EQ(mediator.hosts(), StringColl{"beta.example"});
  EXPECT_EQ(set.hostNames(), (StringColl{"alpha.example", "beta.example"}));
  EXPECT_EQ(adapters[0]->name(*alpha), adapterName);
  EXPECT_EQ(disks[0]->name(*alpha), diskName);
  // Typed again, the marked host stays with everything its devices know of it.
  EXPECT_EQ(mediator.addHost("alpha.example", ""), "alpha.example");
  EXPECT_TRUE(mediator.deletedHosts().empty());
  EXPECT_TRUE(mediator.addedHosts().empty());
  mediator.deleteHost("alpha.example");
  mediator.applyDeletions();
  EXPECT_EQ(set.hostNames(), StringColl{"beta.example"});
  EXPECT_TRUE(mediator.deletedHosts().empty());
}

TEST_F(PlanHosts, CancelPutsTheHostNamesBack) {
  const StringColl before = set.hostNames();
  MSHostsMediator mediator(owner);
  mediator.setHosts(set.hostNames());
  mediator.initMediator();
  mediator.addHost("gamma", "example");
  mediator.deleteHost("beta.example");
  EXPECT_EQ(mediator.hosts(), (StringColl{"alpha.example", "gamma.example"}));
  ITrace::Capture trace;
  rollBackHosts(set, mediator.addedHosts());
  StringColl now = set.hostNames();
  StringColl expected = before;
  std::sort(now.begin(), now.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(now, expected);
  EXPECT_EQ(trace.lines().back(), " MSHostWn CANCEL processing complete.");
}

TEST(HostDomains, ADomainIsMatchedAsAWholeNameWithoutRegardToCase) {
  const StringColl domains = {"example.co", "EXAMPLE.com", "lab"};
  struct Case {
    const char* host;
    const char* domain;
  } cases[] = {{"a.example.com", "EXAMPLE.com"},
               {"a.Example.Co", "example.co"},
               {"a.example.community", ""},
               {"a.sub.lab", ""},
               {"a.lab", "lab"},
               {"alab", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(MSHostsMediator::domainOf(c.host, domains), c.domain) << c.host;
  EXPECT_EQ(MSHostsMediator::qualify("a", "lab"), "a.lab");
  EXPECT_EQ(MSHostsMediator::qualify("a.b", "lab"), "a.b");
  EXPECT_EQ(MSHostsMediator::qualify("a", ""), "a");
}

TEST_F(LiveFacades, ALiveHostIsValidatedByItsAgentBeforeItJoins) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2"});
  SetHostsOwner owner(*set);
  MSHostsMediator mediator(owner);
  mediator.setHosts(set->hostNames());
  const StringColl orphans = set->orphans();
  mediator.setOrphans(orphans);
  mediator.initMediator();
  EXPECT_EQ(mediator.addHost("127.0.0.3", ""), "127.0.0.3");
  // A name that resolves nowhere: no agent, whatever other tests serve meanwhile.
  EXPECT_THROW(mediator.addHost("no-such-host.invalid", ""), IAccessError);
  EXPECT_EQ(set->hostNames(), (StringColl{"127.0.0.2", "127.0.0.3"}));
  EXPECT_EQ(mediator.addedHosts(), (StringColl{"127.0.0.3"}));
  EXPECT_TRUE(mediator.canDelete("127.0.0.3"));
}

}  // namespace
}  // namespace discovertest
