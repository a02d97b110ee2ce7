// Hosts whose agents refuse, hang, answer garbage or speak another version, and the limit of
// attribute workers.
#include <gtest/gtest.h>

#include <algorithm>

#include "discover/tests/simfixture.h"
#include "model/host.h"
#include "model/physdisk.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

std::string withFault(const std::string& fault) {
  return "host 127.0.0.2\nhost 127.0.0.4\n" + fault +
         "\nadapter a0 host=127.0.0.2\nadapter b0 host=127.0.0.4\n"
         "disk d1\ndisk d2\ncable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 a0.2\n"
         "disk e1\ncable b0.1 e1.1\ncable e1.2 b0.2\n";
}

bool logged(std::uint8_t type, const std::string& textStart) {
  for (const LoggedEvent& e : eventLog::instance().entries())
    if (e.type() == type && e.text().rfind(textStart, 0) == 0) return true;
  return false;
}

struct Fault {
  const char* name;
  const char* line;
};

class FaultyHost : public SimulatedHosts, public testing::WithParamInterface<Fault> {};

TEST_P(FaultyHost, IsReportedAndTheOtherHostIsDiscovered) {
  setRpcTimeoutBase(1);
  serve(agentsim::Scenario::parse(withFault(GetParam().line)));
  openSet({"127.0.0.2", "127.0.0.4"});
  setRpcTimeoutBase(1);
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iPhysicalDisks.size(), 2u);  // the good host's loop
  EXPECT_TRUE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "d1")));
  EXPECT_FALSE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "e1")));
  EXPECT_EQ(r->iHost.size(), 1u);
  // The agent that cannot be asked for its host resource leaves its host out, logged; its
  // version check fails too and the host goes missing.
  EXPECT_TRUE(logged(12, resourceText(12065) + "127.0.0.4"));
  EXPECT_TRUE(logged(11,
                     "Host 127.0.0.4 is left out of this discovery: its agent could not be "
                     "asked for its version ("));
  ASSERT_EQ(set->hostsNotReached().size(), 1u);
  EXPECT_EQ(set->hostsNotReached()[0].first, "127.0.0.4");
  EXPECT_FALSE(set->hostsNotReached()[0].second.empty());
  EXPECT_TRUE(set->host("127.0.0.4")->isMissing());
  EXPECT_FALSE(set->host("127.0.0.2")->isMissing());
  const std::vector<std::string> ids = funnel.ids();
  EXPECT_EQ(ids.back(), NetworkImages::discoverCompleteId);
}

INSTANTIATE_TEST_SUITE_P(
    EachFault, FaultyHost,
    testing::Values(Fault{"Refusing", "fault 127.0.0.4 refuse"},
                    Fault{"Hanging", "fault 127.0.0.4 delay 4000"},
                    Fault{"Dropping", "fault 127.0.0.4 drop"},
                    Fault{"Garbage", "fault 127.0.0.4 malformed"},
                    Fault{"Failing", "fault 127.0.0.4 status 8 \"no such thing\""}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST_F(SimulatedHosts, AnAgentOfAnotherVersionIsReportedAndLeftOut) {
  serve(agentsim::Scenario::parse(
      "host 127.0.0.2\nhost 127.0.0.4 version=6.0.6\nadapter a0 host=127.0.0.2\n"
      "adapter b0 host=127.0.0.4\ndisk d1\ncable a0.1 d1.1\ncable d1.2 a0.2\n"
      "disk e1\ncable b0.1 e1.1\ncable e1.2 b0.2\n"));
  openSet({"127.0.0.2", "127.0.0.4"});
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(set->versionMismatch());
  const std::vector<std::string> ids = funnel.ids();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), NetworkImages::versionMismatchId), 1);
  EXPECT_TRUE(logged(10, resourceText(12505)));
  EXPECT_TRUE(logged(10, resourceText(12504)));
  Host* old = set->host("127.0.0.4");
  EXPECT_TRUE(old->isMissing());
  EXPECT_FALSE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "e1")));
  EXPECT_TRUE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "d1")));
}

struct Versions {
  const char* version;
  int code;
};

class VersionCheck : public SimulatedHosts, public testing::WithParamInterface<Versions> {};

TEST_P(VersionCheck, ClassifiesTheAgentsVersionValues) {
  serve(agentsim::Scenario::parse(std::string("host 127.0.0.2 version=") + GetParam().version +
                                  "\nadapter a0 host=127.0.0.2\n"));
  openSet({"127.0.0.2"});
  Host* host = set->host("127.0.0.2");
  EXPECT_EQ(set->discoverController().checkAgentVersion(*host), GetParam().code);
  EXPECT_EQ(set->discoverController().checkVersions(*host), GetParam().code != -1);
  EXPECT_EQ(host->isMarked() != 0, GetParam().code != -1);
}

INSTANTIATE_TEST_SUITE_P(Table, VersionCheck,
                         testing::Values(Versions{"5.3.8", -1}, Versions{"6.0.6", 12504},
                                         Versions{"4.3.7", 12506}, Versions{"5.4.9", 12508},
                                         Versions{"5.2.7", 12510}, Versions{"5.3.9", 12512}));

TEST_F(SimulatedHosts, NeverMoreThanEightAttributeWorkersRunAndEveryHostIsServed) {
  std::string text;
  for (int h = 0; h < 12; ++h) {
    const std::string host = "127.0.0." + std::to_string(10 + h);
    const std::string a = "a" + std::to_string(h), d = "d" + std::to_string(h);
    text += "host " + host + "\nadapter " + a + " host=" + host + "\ndisk " + d + "\ncable " + a +
            ".1 " + d + ".1\ncable " + d + ".2 " + a + ".2\n";
    text += "attr " + d + " RDE_VPD vpd \"FJELL-D9100 SN3000" + std::to_string(10 + h) + "\"\n";
  }
  serve(agentsim::Scenario::parse(text));
  std::vector<std::string> hosts;
  for (int h = 0; h < 12; ++h) hosts.push_back("127.0.0." + std::to_string(10 + h));
  openSet(hosts);
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iHost.size(), 12u);
  EXPECT_EQ(r->iPhysicalDisks.size(), 12u);
  const DiscoverController& c = set->discoverController();
  EXPECT_EQ(c.workerSlots(), 8);
  // How many overlapped depends on the machine; the bench measures it.
  EXPECT_LE(c.peakWorkers(), 8);
  EXPECT_GE(c.peakWorkers(), 1);
  EXPECT_EQ(c.finishedHosts(), 12);
  EXPECT_EQ(c.runningWorkers(), 0);
  // Both passes' 24 workers ran on threads made once: a thread costs more than a host's calls.
  EXPECT_GE(c.threadsMade(), 1);
  EXPECT_LE(c.threadsMade(), 8);
  // Every disk got its base attributes from its host.
  for (PhysicalDisk* d : r->iPhysicalDisks) EXPECT_FALSE(d->VPD().empty()) << d->resourceId().Rid;
}

}  // namespace
}  // namespace discovertest
