#include "tools/agentsim/scenario.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/resid.h"
#include "tools/agentsim/answers.h"

using namespace kovra::agentsim;

namespace {

std::string scenarioPath(const std::string& name) {
  return std::string(KOVRA_SOURCE_DIR) + "/resources/scenarios/" + name;
}

std::string errorOf(const std::string& text) {
  try {
    Scenario::parse(text, "t.scn");
  } catch (const ScenarioError& e) {
    return e.what();
  }
  return "";
}

TEST(Scenario, BadLinesAreRefusedNamingTheLineAndTheFault) {
  const std::string host = "host 127.0.0.2\n";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "t.scn: no host"},
      {"host 127.0.0.256\n", "t.scn:1: \"127.0.0.256\" is not an IPv4 address"},
      {host + host, "t.scn:2: host 127.0.0.2 is given twice"},
      {host + "frobnicate x\n", "t.scn:2: unknown keyword \"frobnicate\""},
      {host + "disk d1\ndisk d1\n", "t.scn:3: resource d1 is given twice"},
      {host + "adapter a\n", "t.scn:2: adapter needs host="},
      {host + "adapter a host=127.0.0.9\n", "t.scn: a: no host \"127.0.0.9\""},
      {host + "disk d1\ncable d1.1 d2.1\n", "t.scn:3: no resource \"d2\""},
      {host + "disk d1\ndisk d2\ncable d1.3 d2.1\n", "t.scn:4: d1 has no port 3 (it has 2)"},
      {host + "disk d1\ndisk d2\ndisk d3\ncable d1.1 d2.1\ncable d1.1 d3.1\n",
       "t.scn:6: port 1 of d1 has two cables"},
      {host + "disk d1\nattr d1 RDE_Name text \"open\n", "t.scn:3: a quote is not closed"},
      {host + "disk d1\nattr d1 RDE_Name text two words\n",
       "t.scn:3: attr <resource>[@<host>] <attribute> <type> <value> (quote blanks)"},
      {host + "disk d1\nattr d1 RDE_Nonsense text x\n",
       "t.scn:3: unknown attribute \"RDE_Nonsense\""},
      {host + "disk d1\nattr d1 RDE_SizeInMB uint -1\n",
       "t.scn:3: value \"-1\" is not a number from 0 to 4294967295"},
      {host + "disk d1\nattr d1 RDE_Name text " + std::string(256, 'x') + "\n",
       "t.scn:3: value of type 0 is longer than 255 bytes"},
      {host + "disk d1\nattr d1 RDE_SESFullInfo 39 1\n",
       "t.scn:3: value type 39 cannot be given in a scenario"},
      {host + "disk sixteen-bytes-ab\n",
       "t.scn:2: sixteen-bytes-ab: identifier of 16 bytes (1 to 15; give rid= for a longer "
       "name)"},
      {host + "enclosure e slots=8\nbay e 9 blank\n",
       "t.scn:3: slot \"9\" is not a number from 1 to 8"},
      {host + "enclosure e\ndisk d\nbay e 1 d\nbay e 2 d\n", "t.scn:5: d sits in two slots"},
      {host + "fault 127.0.0.2 status 0\n", "t.scn:2: status 0 is success, not a fault"},
      {host + "fault 127.0.0.2 explode\n", "t.scn:2: unknown fault \"explode\""},
      {host + "fault 127.0.0.2 refuse proc=11\n",
       "t.scn:2: a refused host refuses every procedure"},
      {host + "disk d1\nattr d1@127.0.0.7 RDE_Name text x\n",
       "t.scn: attribute of d1 for unknown host \"127.0.0.7\""},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.text), c.error) << c.text;
}

TEST(Scenario, ValuesAreReadByTypeNameOrNumber) {
  struct Case {
    std::string type, text;
    Value expected;
  } cases[] = {
      {"text", "hello", {0, 0, 0, 0, 0, "hello"}},
      {"flag", "1", {3, 1, 0, 0, 0, ""}},
      {"realstate", "3", {4, 3, 0, 0, 0, ""}},
      {"vpd",
       "0x00ff41",
       {9, 0, 0, 0, 0,
        std::string("\0\xff"
                    "A",
                    3)}},
      {"version", "538", {15, 538, 0, 0, 0, ""}},
      {"intpair", "-1,7", {23, -1, 7, 0, 0, ""}},
      {"restype", "1,7,2", {6, 1, 7, 2, 0, ""}},
      {"double", "2.5", {35, 0, 0, 0, 2.5, ""}},
      {"40", "-3", {40, -3, 0, 0, 0, ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseValue(c.type, c.text), c.expected) << c.type;
}

TEST(Scenario, ShippedScenariosLoad) {
  struct Case {
    const char* file;
    std::size_t hosts, resources, cables;
  } cases[] = {
      {"one-loop.scn", 1, 10, 9},
      {"broken-loop.scn", 1, 10, 8},
      {"shared-loop.scn", 2, 13, 10},
      {"enclosure.scn", 1, 13, 11},
      {"large.scn", 16, 16 + 64 + 2000, 2000 + 64},
  };
  for (const Case& c : cases) {
    Scenario s = Scenario::load(scenarioPath(c.file));
    EXPECT_EQ(s.hosts.size(), c.hosts) << c.file;
    EXPECT_EQ(s.resources.size(), c.resources) << c.file;
    EXPECT_EQ(s.cables.size(), c.cables) << c.file;
  }
}

TEST(Scenario, GeneratedScenarioIsTheShippedLargeOne) {
  std::ifstream in(scenarioPath("large.scn"));
  std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(generateScenario(16, 64, 2000), shipped);
}

// Four thousand generated hosts, the most --generate makes, each have an address of their own in
// 127.0.0.0/8, past 127.0.0.x.
TEST(Scenario, FourThousandGeneratedHostsHaveAddressesOfTheirOwn) {
  const Scenario s = Scenario::parse(generateScenario(4000, 4000, 0));
  ASSERT_EQ(s.hosts.size(), 4000u);
  std::set<std::string> addresses;
  for (const Host& h : s.hosts) {
    EXPECT_EQ(h.address.rfind("127.0.", 0), 0u) << h.address;
    addresses.insert(h.address);
  }
  EXPECT_EQ(addresses.size(), 4000u);
  EXPECT_EQ(s.hosts.front().address, "127.0.0.2");
  EXPECT_EQ(s.hosts.back().address, "127.0.15.161");
}

// The adapters whose second resource (identifier bytes one larger) is another resource of the
// scenario: their change counters there are never read.
std::vector<std::string> secondResourcesTaken(const Scenario& s) {
  std::set<std::string> ids;
  for (const Resource& r : s.resources) ids.insert(r.rid);
  std::vector<std::string> taken;
  for (const Resource& r : s.resources) {
    if (r.major != kAdapter) continue;
    kovra::ResourceId id;
    id.Rid = r.rid;
    if (ids.count(id.successor().Rid) != 0) taken.push_back(r.name);
  }
  return taken;
}

// An adapter's second resource carries its change counters only while it is no other resource.
TEST(Scenario, NoGeneratedAdaptersSecondResourceIsAnotherResource) {
  for (auto [hosts, adapters, disks] : {std::tuple{16, 64, 2000}, {4, 8, 48}, {3, 25, 10}})
    EXPECT_EQ(secondResourcesTaken(Scenario::parse(generateScenario(hosts, adapters, disks))),
              std::vector<std::string>{});
}

TEST(Scenario, NoShippedAdaptersSecondResourceIsAnotherResource) {
  for (const char* file : {"broken-loop.scn", "enclosure.scn", "large.scn", "one-loop.scn",
                           "shared-loop.scn", "two-loops-drawer.scn"})
    EXPECT_EQ(secondResourcesTaken(Scenario::load(scenarioPath(file))), std::vector<std::string>{})
        << file;
}

TEST(Scenario, EveryGeneratedLoopIsClosed) {
  for (auto [hosts, adapters, disks] : {std::tuple{1, 1, 0}, {1, 1, 5}, {2, 3, 7}, {3, 4, 1}}) {
    Scenario s = Scenario::parse(generateScenario(hosts, adapters, disks));
    std::map<std::size_t, int> cablesAt;
    for (const Cable& c : s.cables) {
      ++cablesAt[c.end1];
      ++cablesAt[c.end2];
    }
    for (std::size_t r = 0; r < s.resources.size(); ++r) {
      int expected = s.resources[r].major == kHostResource ? 0 : 2;
      EXPECT_EQ(cablesAt[r], expected) << s.resources[r].name;
    }
  }
}

// What a scenario says about where its hosts are, one line per host and per resource.
std::string whereaboutsOf(const Scenario& s) {
  std::string out;
  for (const Host& h : s.hosts)
    out += "host " + h.address + " " + h.name + " " + std::to_string(h.resource) + "\n";
  for (const Resource& r : s.resources) {
    out += r.name + " " + r.rid + " host=" + r.host;
    for (const auto& [host, values] : r.perHost)
      out += " @" + host + ":" + std::to_string(values.size());
    out += "\n";
  }
  return out;
}

// Replaces every address 127.0.0.N in a scenario text by 127.0.67.N.
std::string movedText(std::string text) {
  for (std::size_t at = 0; (at = text.find("127.0.0.", at)) != std::string::npos; at += 9)
    text.replace(at, 8, "127.0.67.");
  return text;
}

TEST(Scenario, AMovedHostIsWhereTheScenarioWouldHaveNamedIt) {
  const std::string named =
      "host 127.0.0.2 name=alpha\nhost 127.0.0.3\nadapter a host=alpha\nadapter b host=127.0.0.3\n"
      "disk d\nattr d@alpha RDE_Name text hd1\nattr d@127.0.0.3 RDE_Name text hd2\n";
  std::ifstream in(scenarioPath("shared-loop.scn"));
  const std::string shared((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& text : {shared, named}) {
    Scenario moved = Scenario::parse(text);
    for (const char* last : {"2", "3"})
      moved.moveHost(std::string("127.0.0.") + last, std::string("127.0.67.") + last);
    EXPECT_EQ(whereaboutsOf(moved), whereaboutsOf(Scenario::parse(movedText(text)))) << text;
  }
  Scenario s = Scenario::parse(named);
  const std::pair<std::string, std::string> refused[] = {
      {"127.0.0.9", "no host at 127.0.0.9"},
      {"127.0.0.3", "host 127.0.0.3 is given twice"},
      {"127.0.0.256", "\"127.0.0.256\" is not an IPv4 address"},
  };
  for (const auto& [to, error] : refused) {
    const std::string from = to == "127.0.0.9" ? to : "127.0.0.2";
    try {
      s.moveHost(from, to);
      ADD_FAILURE() << to;
    } catch (const ScenarioError& e) {
      EXPECT_EQ(std::string(e.what()), error);
    }
  }
  EXPECT_EQ(whereaboutsOf(s), whereaboutsOf(Scenario::parse(named)))
      << "a refused move changes nothing";
}

TEST(Scenario, AHostSeesItsAdaptersAndWhatIsJoinedToThem) {
  Answers a(Scenario::load(scenarioPath("shared-loop.scn")));
  const Scenario& s = a.scenario();
  const Host& alpha = *s.hostByAddress("127.0.0.2");
  for (std::size_t r = 0; r < s.resources.size(); ++r) {
    bool otherHost = s.resources[r].major == kHostResource && s.resources[r].host != alpha.name;
    EXPECT_EQ(a.visible(alpha)[r], !otherHost) << s.resources[r].name;
  }
  Scenario lone = Scenario::parse("host 127.0.0.2\nhost 127.0.0.3\nadapter a host=127.0.0.3\n");
  Answers b(lone);
  EXPECT_FALSE(b.visible(*b.scenario().hostByAddress("127.0.0.2"))[*lone.resourceByName("a")]);
}

TEST(Scenario, PerHostValuesWinOverBaseValuesAndDefaults) {
  Answers a(Scenario::load(scenarioPath("shared-loop.scn")));
  const Scenario& s = a.scenario();
  const Host& alpha = *s.hostByAddress("127.0.0.2");
  const Host& beta = *s.hostByAddress("127.0.0.3");
  std::size_t d1 = *s.resourceByName("d1"), d5 = *s.resourceByName("d5");
  std::size_t ssa1 = *s.resourceByName("ssa1");
  EXPECT_EQ(a.values(d1, alpha, kRdeName)[0].text, "hdisk2");
  EXPECT_EQ(a.values(d1, beta, kRdeName)[0].text, "hdisk10");
  EXPECT_EQ(a.values(d5, beta, kRdeName)[0].text, "d5");
  EXPECT_EQ(a.values(ssa1, alpha, kRdeLocal)[0].number, 0);
  EXPECT_EQ(a.values(ssa1, beta, kRdeLocal)[0].number, 1);
  EXPECT_EQ(a.values(ssa1, alpha, kRdeHostLabel)[0].text, "127.0.0.3");
  std::size_t self = alpha.resource;
  EXPECT_EQ(a.values(self, alpha, kRdeAgentMajorVer)[0].number, 5);
  EXPECT_EQ(a.values(self, alpha, kRdeAgentMinorVer)[0].number, 3);
  EXPECT_EQ(a.values(self, alpha, kRdeAgentVerCheck)[0].number, 8);
  EXPECT_TRUE(a.isHostSpecific(kRdeName));
  EXPECT_FALSE(a.isHostSpecific(kRdeVpd));
}

// The identifying prefixes of kovra.rul by rule class: RDE_VPD[<prefix>\*] for adapters, disks
// and logical disks, SDE_PRODID[<prefix>\*] for enclosures.
std::map<std::string, std::vector<std::string>> rulePrefixes() {
  std::ifstream in(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul");
  std::map<std::string, std::vector<std::string>> out;
  std::string line, cls;
  while (std::getline(in, line)) {
    auto value = [&](const std::string& key) -> std::optional<std::string> {
      auto k = line.find(key);
      auto eq = line.find('=');
      if (k == std::string::npos || eq == std::string::npos || line.find('#') != std::string::npos)
        return std::nullopt;
      std::string v = line.substr(eq + 1);
      v.erase(0, v.find_first_not_of(' '));
      return v;
    };
    if (auto c = value("CLASS")) cls = *c;
    if (auto id = value("IDPARM")) {
      auto open = id->find('['), star = id->find("\\*]");
      if (open != std::string::npos && star != std::string::npos)
        out[cls].push_back(id->substr(open + 1, star - open - 1));
    }
  }
  return out;
}

TEST(Scenario, ShippedScenariosReportValuesTheRulesFileIdentifies) {
  auto prefixes = rulePrefixes();
  ASSERT_FALSE(prefixes["PhysicalDisk"].empty());
  const std::map<int, std::string> classOf = {{kAdapter, "Controller"},
                                              {kPhysicalDisk, "PhysicalDisk"},
                                              {kLogicalDisk, "LogicalDisk"},
                                              {kEnclosure, "Drawer"}};
  for (const char* file : {"one-loop.scn", "broken-loop.scn", "shared-loop.scn", "enclosure.scn",
                           "large.scn", "miscabled-drawer.scn"}) {
    Answers a(Scenario::load(scenarioPath(file)));
    const Host& host = a.scenario().hosts[0];
    for (std::size_t r = 0; r < a.scenario().resources.size(); ++r) {
      const Resource& res = a.scenario().resources[r];
      auto cls = classOf.find(res.major);
      if (cls == classOf.end() || !a.visible(host)[r]) continue;
      std::string text;
      if (res.major == kEnclosure) {
        for (const std::string& p : res.ses.product) text += p;
      } else {
        auto vpd = a.values(r, host, kRdeVpd);
        ASSERT_FALSE(vpd.empty()) << file << " " << res.name;
        text = vpd[0].text;
      }
      bool identified = false;
      for (const std::string& p : prefixes[cls->second]) identified |= text.rfind(p, 0) == 0;
      EXPECT_TRUE(identified) << file << " " << res.name << " \"" << text << "\"";
    }
  }
}

TEST(Scenario, AgentVersionsApplyPerHostOrToAll) {
  Scenario s = Scenario::parse("host 127.0.0.2 version=6.0.6\nhost 127.0.0.3\nagent 5.4.9\n");
  EXPECT_EQ(s.hostByAddress("127.0.0.2")->version, "6.0.6");
  EXPECT_EQ(s.hostByAddress("127.0.0.3")->version, "5.4.9");
  EXPECT_EQ(Scenario::parse("host 127.0.0.2\n").hosts[0].version, "5.3.8");
}

}  // namespace
