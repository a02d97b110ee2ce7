#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/restext.h"
#include "platform/trace.h"
#include "rulefile.h"
#include "rules/rulerr.h"
#include "rules/ruleset.h"

using testfile::failure;
using testfile::load;

namespace {

const std::string kRulesFileError = kovra::resourceText(12560);
const std::string kVersionError = "Incorrect Rule Input File Version.";

std::string bodyFailure(const std::string& body) { return failure("VERSION = 1.30\n" + body); }

TEST(RulesFile, VersionLineDecidesWhetherTheFileIsRead) {
  const std::pair<const char*, bool> cases[] = {
      {"VERSION = 1.30", true},      {"VERSION = 1.3", true},   {"VERSION = 2", true},
      {"VERSION = 1.30 beta", true}, {"version = 1.30", true},  {"  VERSION = 1.31", true},
      {"VERSION=1.30", false},       {"VERSION = 1.29", false}, {"VERSION = x", false},
      {"VERSION =", false},          {"VERSION 1.30", false},   {"", false},
      {"VERSION = -2", false},
  };
  for (const auto& [line, ok] : cases) {
    std::string error = failure(std::string(line) + "\n");
    if (ok)
      EXPECT_EQ(error, "") << line;
    else
      EXPECT_TRUE(error == kVersionError || error == kRulesFileError) << line << ": " << error;
  }
  EXPECT_EQ(failure("VERSION = 1.29\n"), kVersionError);
  EXPECT_EQ(failure("VERSION 1.30\n"), kVersionError);
  EXPECT_EQ(failure(""), kVersionError);
  EXPECT_EQ(RuleSet(testfile::write("VERSION = 1.30 beta\n")).ruleVersion(), "1.30 beta");
}

TEST(RulesFile, MissingFileIsTheRulesFileErrorNamingTheFile) {
  try {
    RuleSet rules("/nonexistent/folder/kovra.rul");
    FAIL();
  } catch (const IException& e) {
    EXPECT_EQ(e.text(), kRulesFileError);
    EXPECT_NE(e.text(1).find("/nonexistent/folder/kovra.rul"), std::string::npos);
  }
}

TEST(RulesFile, ErrorsNameTheLineAndTheFile) {
  std::string name = testfile::write("VERSION = 1.30\n{\nCLASS = drawer\n}\n");
  try {
    RuleSet rules(name);
    FAIL();
  } catch (const IException& e) {
    EXPECT_EQ(e.text(), kRulesFileError);
    EXPECT_EQ(e.text(1), kovra::formatText(19641, {"3", name}));
  }
}

TEST(RulesFile, StanzaStructureCases) {
  struct Case {
    const char* body;
    const char* error;  // "" when the file loads
  };
  const Case cases[] = {
      {"{\nCLASS = drawer\n}\n", "rules"},
      {"{\nCLASS=Drawer\n}\n", ""},
      {"{ # opens the Drawer stanza\nCLASS = Drawer\n}\n", "rules"},
      {"{\nCLASS = Host\n} {\n", "rules"},
      {"{\nCLASS = Host\n}\n}\n", "rules"},
      {"\t\n", "rules"},
      {"   \n", ""},
      {"junk\n", "rules"},
      {"{\nCLASS = Host\n", "rules"},
      {"{\nCLASS = Host\nNAME\n}\n", "rules"},
      {"{\nCLASS = Host\nNAME =   \n}\n", "rules"},
      {"{\nCLASS = Host\nUNKNOWN = 1\n}\n", ""},
      {"{\nCLASS = Host\nUNKNOWN\n}\n", "rules"},
      {"{\nCLASS = Host\nSUBSTITUTE = anything\n}\n", ""},
      {"{\nCLASS = Host\nSUBSTITUTE =\n}\n", "rules"},
      {"text before { CLASS = Host\n} text after\n", ""},
      {"{\nVERSION = 1.30\nCLASS = Host\n}\n", ""},
  };
  for (const auto& c : cases) {
    std::string expected = std::string(c.error) == "rules" ? kRulesFileError : c.error;
    EXPECT_EQ(bodyFailure(c.body), expected) << c.body;
  }
}

TEST(RulesFile, StructuralErrorsComeBeforeValueErrorsAndTheVersionCheck) {
  // A stanza left open is found after pass 1: a missing VERSION is reported first.
  EXPECT_EQ(failure("{\nCLASS = Host\n"), kVersionError);
  // A pass-1 error further down is reported before a value error above it.
  std::string name =
      testfile::write("VERSION = 1.30\n{\nCLASS = Host\nPORTS = abc\n}\n{\nCLASS = drawer\n}\n");
  try {
    RuleSet rules(name);
    FAIL();
  } catch (const IException& e) {
    EXPECT_EQ(e.text(1), kovra::formatText(19641, {"7", name}));
  }
}

TEST(RulesFile, ParenthesesAndBracketsMustCloseAfterTheyOpen) {
  struct Case {
    const char* line;
    bool loads;
  };
  const Case cases[] = {
      {"IDPARM = (RDE_VPD[X*])", true},
      {"IDPARM = (A[1] | B[2]) & C[3]", true},
      {"IDPARM =) RDE_VPD[X*](", false},
      {"IDPARM = )A[1]( & B[2]", false},
      {"IDPARM = A[1] & )B[2](", false},
      {"IDPARM = (A[1])) | ((B[2])", false},
      {"IDPARM = A]1[", false},
      {"IDCONNECTION = )Other.1:1[](", false},
      {"IDCONNECTION = (Other.1:1[] | Other.2:2[]) & )Other.3:3[](", false},
  };
  for (const auto& c : cases) {
    std::string body = std::string("{\nCLASS = Bus\nNAME = Other\n") + c.line + "\n}\n";
    EXPECT_EQ(bodyFailure(body), c.loads ? "" : kRulesFileError) << c.line;
  }
}

TEST(RulesFile, EachStanzaBecomesARuleOfItsClass) {
  auto rules = load(
      "{ CLASS = Host }\n"
      "{\nclass = Drawer\n}\n"
      "{\nCLASS = Host\nCLASS = Bus\n}\n"
      "{\nCLASS=Drawer\n}\n"
      "{\nNAME = classless\n}\n"
      "{\nCLASS = PhysicalDisk\n}\n{\nCLASS = Controller\n}\n{\nCLASS = Connection\n}\n"
      "{\nCLASS = LogicalDisk\n}\n{\nCLASS = Network\n}\n");
  EXPECT_EQ(rules->hostRules().size(), 1u);
  EXPECT_EQ(rules->drawerRules().size(), 1u);
  EXPECT_EQ(rules->busRules().size(), 1u);
  EXPECT_EQ(rules->physicalDiskRules().size(), 1u);
  EXPECT_EQ(rules->controllerRules().size(), 1u);
  EXPECT_EQ(rules->connectionRules().size(), 1u);
  EXPECT_EQ(rules->logicalDiskRules().size(), 1u);
  EXPECT_EQ(rules->networkRules().size(), 1u);
  EXPECT_EQ(rules->busRules()[0]->className, "Bus");
}

TEST(RulesFile, StanzaWithClassOnlyGivesEmptyValues) {
  auto rules = load("{\nCLASS = Drawer\n}\n{\nCLASS = Controller\n}\n");
  const DrawerRule& d = *rules->drawerRules()[0];
  EXPECT_EQ(d.name, "");
  EXPECT_EQ(d.desc, "");
  EXPECT_EQ(d.idParm, nullptr);
  EXPECT_EQ(d.idConnection, nullptr);
  EXPECT_EQ(d.validParm, nullptr);
  EXPECT_EQ(d.validConnection, nullptr);
  EXPECT_TRUE(d.aliases.empty());
  EXPECT_TRUE(d.slotPositions.empty());
  EXPECT_EQ(d.sesIdPosition, IPoint{});
  EXPECT_EQ(d.sesEnabled, 0);
  EXPECT_EQ(rules->controllerRules()[0]->ports, 0);
}

TEST(RulesFile, TextValuesKeepInnerBlanksAndLoseComments) {
  auto rules = load(
      "{\nCLASS = Host\nNAME = A = B\nDESC =   Fast   disk  \nLONGDESC = a // b\n}\n"
      "{\nCLASS = Host\nDESC = Disk #1\nNAME=x\n}\n"
      "{\nCLASS = Host\nDESC = first\nDESC = second\nNAME = a } b\n");
  const auto& h = rules->hostRules();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0]->name, "A = B");
  EXPECT_EQ(h[0]->desc, "Fast   disk");
  EXPECT_EQ(h[0]->longDesc, "a");
  EXPECT_EQ(h[1]->desc, "");
  EXPECT_EQ(h[1]->name, "");
  EXPECT_EQ(h[2]->desc, "second");
  EXPECT_EQ(h[2]->name, "a");
}

TEST(RulesFile, ValuesNeverCarryOverToTheNextStanza) {
  auto rules = load(
      "{\nCLASS = Host\nCATEGORY = x\nPORTS = 4\nSBUS = 1&2\nALIAS = h\n"
      "SESIDPOSITION = (3,4)\nCONNECTIONS = P1-S1:1\n}\n"
      "{\nCLASS = Controller\n}\n{\nCLASS = Connection\n}\n{\nCLASS = Drawer\n}\n");
  EXPECT_EQ(rules->hostRules()[0]->aliases, (std::vector<std::string>{"h"}));
  EXPECT_EQ(rules->controllerRules()[0]->ports, 0);
  EXPECT_TRUE(rules->controllerRules()[0]->sbusPairs.empty());
  EXPECT_TRUE(rules->controllerRules()[0]->aliases.empty());
  EXPECT_EQ(rules->connectionRules()[0]->category, "");
  EXPECT_EQ(rules->drawerRules()[0]->sesIdPosition, IPoint{});
  EXPECT_TRUE(rules->drawerRules()[0]->connections.empty());
}

TEST(RulesFile, ValuesOfEveryKeyAreCheckedInEveryClass) {
  for (const char* line : {"PORTS = abc", "SBUS = 1,2", "ATTRIB = X [a", "CONNECTIONS = S1:1-X2",
                           "SLOTPOSITIONS = (1.5,2)", "SLOTSPERQUAD = 1,x", "IDPARM = A[]",
                           "IDCONNECTION = Nobody.1:1[]"}) {
    EXPECT_EQ(bodyFailure(std::string("{\nCLASS = Host\n") + line + "\n}\n"), kRulesFileError)
        << line;
  }
}

TEST(RulesFile, AliasListsSplitAtCommas) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"ALIAS = A, B ,C", {"A", "B", "C"}},
      {"ALIAS = A,,B", {"A", "", "B"}},
      {"ALIAS = A,", {"A", ""}},
      {"ALIAS = A\nALIAS = B, C", {"A", "B", "C"}},
      {"ALIAS = A, A", {"A", "A"}},
  };
  for (const auto& [lines, aliases] : cases) {
    auto rules = load(std::string("{\nCLASS = Bus\n") + lines + "\n}\n");
    EXPECT_EQ(rules->busRules()[0]->aliases, aliases) << lines;
  }
}

TEST(RulesFile, PortCountsAndBusPairs) {
  const std::pair<const char*, int> ports[] = {{"12", 12}, {"1 2", 1}, {"99999999999", 2147483647}};
  for (const auto& [text, n] : ports)
    EXPECT_EQ(load(std::string("{\nCLASS = Controller\nPORTS = ") + text + "\n}\n")
                  ->controllerRules()[0]
                  ->ports,
              n)
        << text;
  for (const char* bad : {"+2", "-1", "4x"})
    EXPECT_EQ(bodyFailure(std::string("{\nCLASS = Controller\nPORTS = ") + bad + "\n}\n"),
              kRulesFileError)
        << bad;

  const std::pair<const char*, std::vector<SbusPair>> sbus[] = {
      {"1 & 2, 3&4", {{1, 2}, {3, 4}}},
      {"& 5", {{0, 5}}},
      {"1 2 & 3", {{1, 3}}},
  };
  for (const auto& [text, pairs] : sbus)
    EXPECT_EQ(load(std::string("{\nCLASS = PhysicalDisk\nSBUS = ") + text + "\nSBUS = 7&8\n}\n")
                  ->physicalDiskRules()[0]
                  ->sbusPairs.size(),
              pairs.size() + 1)
        << text;
  auto rules = load("{\nCLASS = PhysicalDisk\nSBUS = 1 & 2, 3&4\nSBUS = & 5\n}\n");
  EXPECT_EQ(rules->physicalDiskRules()[0]->sbusPairs,
            (std::vector<SbusPair>{{1, 2}, {3, 4}, {0, 5}}));
  for (const char* bad : {"1 & 2 & 3", "1,2", "1&2,,3&4", "1&2,", "a&1"})
    EXPECT_EQ(bodyFailure(std::string("{\nCLASS = Controller\nSBUS = ") + bad + "\n}\n"),
              kRulesFileError)
        << bad;
}

TEST(RulesFile, SpeedsAndCategoriesStayTexts) {
  auto rules = load(
      "{\nCLASS = Controller\nMAXPORTSPEED = 20 MB/s\nCATEGORY = dropped\n}\n"
      "{\nCLASS = PhysicalDisk\nMAXPORTSPEED = 20 MB/s\n}\n"
      "{\nCLASS = Connection\nMAXPORTSPEED = 20 MB/s\nCATEGORY = Copper\n}\n"
      "{\nCLASS = Drawer\nMAXPORTSPEED = 20 MB/s\n}\n");
  EXPECT_EQ(rules->controllerRules()[0]->maxPortSpeed, "20 MB/s");
  EXPECT_EQ(rules->physicalDiskRules()[0]->maxPortSpeed, "20 MB/s");
  EXPECT_EQ(rules->connectionRules()[0]->maxPortSpeed, "20 MB/s");
  EXPECT_EQ(rules->connectionRules()[0]->category, "Copper");
  EXPECT_EQ(rules->drawerRules()[0]->maxPortSpeed, "20 MB/s");
}

TEST(RulesFile, LaterExpressionLineReplacesTheEarlier) {
  auto rules = load("{\nCLASS = Bus\nIDPARM = A[1]\nIDPARM = B[2]\n}\n");
  auto* term = dynamic_cast<const RuleParmTerm*>(rules->busRules()[0]->idParm.get());
  ASSERT_NE(term, nullptr);
  EXPECT_EQ(term->attributeName, "B");
}

TEST(RulesFile, ConnectionExpressionsResolveNamesOfTheWholeFile) {
  auto rules = load(
      "{\nCLASS = Network\nNAME = Net\nIDCONNECTION = Later.1:1[] & Shared.0-N:0-N[]\n}\n"
      "{\nCLASS = Host\nNAME = Shared\n}\n"
      "{\nCLASS = Bus\nNAME = Shared\nALIAS = Later\n}\n"
      "{\nCLASS = Bus\nNAME = Shared\n}\n");
  const RuleConnectionExpression& e = *rules->networkRules()[0]->idConnection;
  auto& root = dynamic_cast<const RuleOperatorExpression&>(e.root());
  auto* shared = dynamic_cast<const RuleTermExpression*>(root.children[0].get());
  auto* later = dynamic_cast<const RuleTermExpression*>(root.children[1].get());
  EXPECT_EQ(shared->ruleClass, "Host");
  EXPECT_EQ(later->ruleClass, "Bus");
  EXPECT_EQ(rules->busRules().size(), 2u);
  EXPECT_EQ(rules->findBusRule("Shared"), rules->busRules()[0].get());
}

TEST(RulesFile, AttributeLists) {
  auto rules = load(
      "{\nCLASS = Controller\nATTRIB = RDE_CacheSize [ 16, 32 ,64 ]\n"
      "ATTRIB = RDE_SupportedRaid[RAID-0,RAID-5]\nATTRIB = X [a] [b]\nATTRIB = Y [a, b] c\n"
      "ATTRIB = Z [a, a]\nATTRIB = X [2]\n}\n");
  const ControllerRule& c = *rules->controllerRules()[0];
  EXPECT_EQ(c.attributeValues("RDE_CacheSize"), (std::vector<std::string>{"16", "32", "64"}));
  EXPECT_EQ(c.attributeValues("RDE_SupportedRaid"), (std::vector<std::string>{"RAID-0", "RAID-5"}));
  EXPECT_EQ(c.attributeValues("X"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(c.attributeValues("Y"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.attributeValues("Z"), (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(c.attributes.size(), 6u);
  for (const char* bad : {"X [a", "[a]", "X [ ]", "X [a,,b]", "X [a,]", "X a", "X ]a["})
    EXPECT_EQ(bodyFailure(std::string("{\nCLASS = Host\nATTRIB = ") + bad + "\n}\n"),
              kRulesFileError)
        << bad;
}

TEST(RulesFile, EnclosureDevicesPortsConnectionsAndResiliency) {
  auto rules = load(
      "{\nCLASS = Drawer\nVALIDDEVICES = PhysicalDisk Blank\nVALIDDEVICES = EmptyDevice\n"
      "EXTERNALPORTS = P1 P1\nCONNECTIONS = P1-S1:1 S1:2-S2:1 S2:2-P2\n"
      "CONNECTIONS = S007:02-S:1 S1:-P\nRESILIENCY = S1:1-S2:2\nRESILIENCY = P1-S1:1\n}\n");
  const DrawerRule& d = *rules->drawerRules()[0];
  EXPECT_EQ(d.validDevices, (std::vector<std::string>{"PhysicalDisk", "Blank", "EmptyDevice"}));
  EXPECT_EQ(d.externalPorts.size(), 2u);
  ASSERT_EQ(d.connections.size(), 5u);
  EXPECT_EQ(d.connections[3].first, DrawerPort(DrawerPort::drawerSlot, 7, 2));
  EXPECT_EQ(d.connections[3].second, DrawerPort(DrawerPort::drawerSlot, 0, 1));
  EXPECT_EQ(d.connections[4].second, DrawerPort(DrawerPort::drawerExternal, 0, 0));
  ASSERT_EQ(d.resiliency.size(), 2u);
  EXPECT_EQ(d.resiliency[1].first, DrawerPort(DrawerPort::drawerExternal, 1, 0));
  for (const char* bad : {"S1:1 - S2:1", "S1:1-", "-S1:1", "S1:1-X2", "S1:1-S2", "S1:1-S2:1:3",
                          "S1:1-P2:1", "S1.1:1-S2:1", "S1:1-S2:+1"})
    EXPECT_EQ(bodyFailure(std::string("{\nCLASS = Drawer\nCONNECTIONS = ") + bad + "\n}\n"),
              kRulesFileError)
        << bad;
}

TEST(RulesFile, EnclosurePositions) {
  ITrace::Capture trace;
  auto rules = load(
      "{\nCLASS = Drawer\nSLOTPOSITIONS = (0,-7) (0,7)\nSLOTPOSITIONS = (,5) (5,) (-,-)\n"
      "SLOTPOSITIONS = (007,5-2) (--5,-12)\nSTATUSPOSITION = (20,7) (30,9)\n"
      "STATUSPOSITION = (1,1) (2,2)\nSESIDPOSITION = (-36,105)\nSTATUSINQUADPOS = (4,4)\n"
      "SESIDINQUADPOS = (5,5)\nQUADPOSITIONS = (1,2) (3,4)\nSLOTINQUADPOS = (9,9)\n"
      "SLOTSPERQUAD = 1-4 5-8 9-12\nSLOTSPERQUAD = 13-16\nSESENABLED = 00\n"
      "SLOTPOSITIONS = (99999999999,-99999999999)\n}\n"
      "{\nCLASS = Drawer\nSESENABLED = 0\n}\n");
  const DrawerRule& d = *rules->drawerRules()[0];
  EXPECT_EQ(d.slotPositions, (std::vector<IPoint>{{0, -7},
                                                  {0, 7},
                                                  {0, 5},
                                                  {5, 0},
                                                  {0, 0},
                                                  {7, 5},
                                                  {0, -12},
                                                  {2147483647, -2147483647 - 1}}));
  EXPECT_EQ(d.statusPosition, (IPoint{2, 2}));
  EXPECT_EQ(d.sesIdPosition, (IPoint{-36, 105}));
  EXPECT_EQ(d.statusInQuadrantPosition, (IPoint{4, 4}));
  EXPECT_EQ(d.sesIdInQuadrantPosition, (IPoint{5, 5}));
  EXPECT_EQ(d.quadrantPositions, (std::vector<IPoint>{{1, 2}, {3, 4}}));
  EXPECT_EQ(d.slotInQuadrantPositions, (std::vector<IPoint>{{9, 9}}));
  ASSERT_EQ(d.slotsPerQuadrant.size(), 4u);
  EXPECT_EQ(d.slotsPerQuadrant[3], (std::vector<std::int32_t>{13, 14, 15, 16}));
  EXPECT_EQ(d.sesEnabled, 1);
  EXPECT_EQ(rules->drawerRules()[1]->sesEnabled, 0);
  auto lines = trace.lines();
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& l) { return l.rfind("--> Slot Position : ", 0) == 0; }),
      2);

  for (const char* bad :
       {"SLOTPOSITIONS = (0,-7)(0,7)", "SLOTPOSITIONS = ( 0, 7 )", "SLOTPOSITIONS = (+5,1)",
        "SLOTPOSITIONS = (1,2,3)", "SLOTPOSITIONS = (1.5,2)", "SLOTPOSITIONS = (5)",
        "SLOTPOSITIONS = ()", "STATUSPOSITION = (x,1) (2,2)", "SLOTSPERQUAD = 1,x",
        "SLOTSPERQUAD = 4-2", "SESENABLED ="})
    EXPECT_EQ(bodyFailure(std::string("{\nCLASS = Drawer\n") + bad + "\n}\n"), kRulesFileError)
        << bad;
  for (const char* yes : {"1", "yes", "NO", "00"})
    EXPECT_EQ(load(std::string("{\nCLASS = Drawer\nSESENABLED = ") + yes + "\n}\n")
                  ->drawerRules()[0]
                  ->sesEnabled,
              1)
        << yes;
}

TEST(RulesFile, SlotListsOfOneStanzaAreBounded) {
  std::string body = "{\nCLASS = Drawer\n";
  for (int i = 0; i < 3; ++i) body += "SLOTSPERQUAD = 1-5000\n";
  EXPECT_EQ(bodyFailure(body + "}\n"), kRulesFileError);
}

TEST(RulesFile, FailedLoadKeepsTheStanzasClosedBeforeTheFailingLine) {
  RuleSet rules(
      testfile::write(
          "VERSION = 1.30\n{\nCLASS = Host\n}\n{\nCLASS = Bus\n}\n{\nCLASS = Host\nPORTS = x\n}\n"
          "{\nCLASS = Host\n}\n"),
      nullptr);
  EXPECT_THROW(rules.parseRulesFile(false), IException);
  EXPECT_EQ(rules.hostRules().size(), 1u);
  EXPECT_EQ(rules.busRules().size(), 1u);
}

TEST(RulesFile, CarriageReturnsAndLongLinesAreRead) {
  auto rules = load("{\r\nCLASS = Host\r\nDESC = " + std::string(20000, 'x') + "\r\n}\r\n");
  EXPECT_EQ(rules->hostRules()[0]->desc.size(), 20000u);
}

// Records the load events in order.
struct Recorder : RulesLoadProgress {
  std::vector<std::string> events;
  void percentage(int p) override { events.push_back(std::to_string(p)); }
  void failed(const std::string& text) override { events.push_back("failed:" + text); }
  void finished() override { events.push_back("finished"); }
};

std::vector<std::string> eventsOf(const std::string& content, bool viaThread = false) {
  Recorder recorder;
  RuleSet rules(testfile::write(content), &recorder);
  if (viaThread) {
    parseRulesThread(rules, std::chrono::milliseconds(0));
  } else {
    try {
      rules.parseRulesFile(true);
    } catch (const IException&) {
      recorder.events.push_back("threw");
    }
  }
  return recorder.events;
}

TEST(RulesLoad, ProgressFollowsTheLineCountOfBothPasses) {
  // Four lines, so T = 5: pass 1 gives 20n/5+1 for n = 2..5, pass 2 gives 79n/5+21.
  EXPECT_EQ(
      eventsOf("VERSION = 1.30\n{\nCLASS = Host\n}\n"),
      (std::vector<std::string>{"0", "9", "13", "17", "21", "52", "68", "84", "100", "finished"}));
}

TEST(RulesLoad, EqualPercentagesAreReportedOnce) {
  std::string content = "VERSION = 1.30\n";
  for (int i = 0; i < 400; ++i) content += "\n";
  auto events = eventsOf(content);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "0");
  EXPECT_EQ(events[events.size() - 2], "100");
  EXPECT_EQ(events.back(), "finished");
  for (std::size_t i = 1; i + 1 < events.size(); ++i)
    EXPECT_LT(std::stoi(events[i - 1]), std::stoi(events[i]));
}

TEST(RulesLoad, FailureOnTheFirstLineStillReportsZeroFirst) {
  auto events = eventsOf("junk\n", true);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "0");
  EXPECT_EQ(events[1].rfind("failed:" + kRulesFileError, 0), 0u);
  EXPECT_EQ(rulesLoadErrorText(), events[1].substr(7));
}

TEST(RulesLoad, ThreadReportsSuccessOnceAndNoFailure) {
  auto events = eventsOf("VERSION = 1.30\n", true);
  EXPECT_EQ(events.back(), "finished");
  EXPECT_EQ(std::count(events.begin(), events.end(), "finished"), 1);
}

TEST(RulesLoad, SynchronousLoadReportsNothing) {
  Recorder recorder;
  RuleSet rules(testfile::write("VERSION = 1.30\n"), &recorder);
  rules.parseRulesFile(false);
  EXPECT_TRUE(recorder.events.empty());
}

// A progress window that throws what the rules engine does not expect still hears of the end,
// whatever was thrown, and the failure is kept for the message.
struct Throwing : Recorder {
  std::function<void()> raise;
  void percentage(int p) override {
    Recorder::percentage(p);
    if (p > 50) raise();
  }
};

TEST(RulesLoad, ThreadCatchesEveryKindOfFailure) {
  const struct {
    const char* what;
    std::function<void()> raise;
    std::string reported;
  } cases[] = {
      {"a standard exception", [] { throw std::runtime_error("window gone"); },
       kovra::formatText(19643, {"window gone"})},
      {"something else", [] { throw 42; }, kovra::formatText(19643, {""})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Throwing progress;
    progress.raise = c.raise;
    RuleSet rules(testfile::write("VERSION = 1.30\n{\nCLASS = Host\n}\n"), &progress);
    std::thread loader([&] { parseRulesThread(rules, std::chrono::milliseconds(0)); });
    loader.join();
    ASSERT_FALSE(progress.events.empty());
    EXPECT_EQ(progress.events.back(), "failed:" + c.reported);
    EXPECT_EQ(std::count(progress.events.begin(), progress.events.end(), "finished"), 0);
    EXPECT_EQ(rulesLoadErrorText(), c.reported);
  }
}

}  // namespace
