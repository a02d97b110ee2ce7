#include "core/devstate.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/restext.h"
#include "platform/trace.h"

using kovra::resourceText;

namespace {

List<std::string> linesOf(const std::string& block) {
  List<std::string> lines;
  std::size_t start = 0;
  for (auto nl = block.find('\n'); nl != std::string::npos; nl = block.find('\n', start)) {
    lines.append(block.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

DeviceState withRealState(std::uint8_t realState) {
  DeviceState s;
  s.setRealState(realState);
  return s;
}

}  // namespace

TEST(DeviceState, AFreshRecordIsNewWithoutARealState) {
  DeviceState s;
  EXPECT_EQ(s.iRealState, 8);
  EXPECT_EQ(s.iRealStateInitialized, 0);
  EXPECT_EQ(s.isNew(), 1);
  EXPECT_EQ(s.summaryState(), SC_Unknown);
  EXPECT_EQ(s.stateText(), resourceText(12050));
  EXPECT_EQ(s.detailText(), resourceText(12254));
}

TEST(DeviceState, TheRealStateGivesTheSummaryAndTheTexts) {
  struct Case {
    std::uint8_t real;
    std::uint8_t summary;
    std::uint32_t state, detail;
  } cases[] = {
      {0, SC_Broken, 12020, 12255},    {1, SC_Offline, 12021, 12256},
      {2, SC_Degraded, 12022, 12257},  {3, SC_Good, 12023, 12263},
      {6, SC_Broken, 12026, 12258},    {8, SC_Good, 12028, 12263},
      {12, SC_Exposed, 12032, 12259},  {14, SC_Exposed, 12034, 12259},
      {15, SC_Offline, 12037, 12256},  {16, SC_Attention, 12038, 12265},
      {17, SC_Broken, 12039, 12258},   {20, SC_Degraded, 12042, 12257},
      {21, SC_Degraded, 12050, 12257},
  };
  for (const auto& c : cases) {
    DeviceState s = withRealState(c.real);
    EXPECT_EQ(s.summaryState(), c.summary) << int(c.real);
    EXPECT_EQ(s.stateText(), resourceText(c.state)) << int(c.real);
    EXPECT_EQ(s.detailText(), resourceText(c.detail)) << int(c.real);
  }
}

TEST(DeviceState, AnInvalidRealStateIsTracedAndCountsAsDegraded) {
  ITrace::Capture capture;
  DeviceState s = withRealState(22);
  EXPECT_EQ(s.summaryState(), SC_Degraded);
  EXPECT_TRUE(capture.contains("22 is not a valid iRealState value"));
  EXPECT_EQ(s.detailText(), resourceText(12050));
  EXPECT_EQ(s.stateText(), resourceText(12050));
  EXPECT_EQ(s.iRealState, 22);
}

TEST(DeviceState, AGoodDeviceShowsItsMarks) {
  DeviceState s = withRealState(3);
  EXPECT_EQ(s.detailText(), resourceText(12263));
  s.iModifiedAttribute = 1;
  EXPECT_EQ(s.detailText(), resourceText(12264));
  s.iSuspect = 1;
  EXPECT_EQ(s.detailText(), resourceText(12261));
  EXPECT_EQ(s.clearChanges(), 1);
  EXPECT_EQ(s.detailText(), resourceText(12260));
  EXPECT_EQ(s.clearChanges(), 0);
  s.iModifiedAttribute = 1;
  EXPECT_EQ(s.detailText(), resourceText(12262));
  s.iMissing = 1;
  EXPECT_EQ(s.detailText(), resourceText(12255));
  EXPECT_EQ(s.clearChanges(), 1);
  EXPECT_EQ(s.isMissing(), 1) << "missing stays until the device is found again";
}

TEST(DeviceState, TheSummaryTextIgnoresTheMarksOfAGoodDevice) {
  struct Case {
    std::uint8_t real;
    int n, a, s, m;
    std::uint32_t summary;
  } cases[] = {
      {3, 1, 0, 0, 0, 12260},  {3, 0, 1, 0, 0, 12260}, {3, 0, 0, 1, 0, 12260},
      {3, 0, 0, 0, 1, 12255},  {0, 1, 0, 0, 0, 12258}, {12, 0, 0, 0, 0, 12259},
      {16, 0, 1, 0, 0, 12265}, {2, 0, 0, 0, 0, 12257}, {15, 0, 0, 0, 0, 12256},
  };
  for (const Case& c : cases) {
    DeviceState s = withRealState(c.real);
    s.iNew = c.n;
    s.iModifiedAttribute = c.a;
    s.iSuspect = c.s;
    s.iMissing = c.m;
    EXPECT_EQ(s.summaryText(), resourceText(c.summary)) << int(c.real);
  }
  EXPECT_EQ(DeviceState().summaryText(), resourceText(12254));
}

TEST(DeviceState, EveryUpdateTellsTheOwnerAndMovesTheMarks) {
  // Marks: new, changed, suspect, missing.
  struct Case {
    const char* what;
    bool initialised;
    std::uint8_t realBefore;
    int n, a, s, m;
    std::uint8_t event, realAfter;
    int n2, a2, s2, m2;
    bool initialisedAfter;
    std::uint8_t summaryAfter;
  } cases[] = {
      {"found again, no change", true, 3, 0, 0, 0, 0, 4, 3, 0, 0, 0, 0, true, SC_Good},
      {"changed, good to broken", true, 3, 0, 0, 0, 0, 2, 6, 0, 1, 0, 0, true, SC_Broken},
      {"found again, broken to good", true, 6, 0, 0, 0, 0, 4, 3, 0, 0, 1, 0, true, SC_Good},
      {"changed while missing", true, 3, 0, 0, 0, 1, 2, 3, 0, 1, 0, 1, true, SC_Good},
      {"new while missing", true, 3, 0, 0, 0, 1, 1, 3, 1, 0, 1, 0, true, SC_Good},
      {"code 3 while missing", true, 6, 0, 0, 0, 1, 3, 6, 0, 0, 1, 0, true, SC_Broken},
      {"missing", true, 3, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, true, SC_Offline},
      {"missing again", true, 3, 0, 0, 0, 1, 0, 3, 0, 0, 0, 1, true, SC_Good},
      // A state heard through an update is known from then on; no suspect for the first one.
      {"never set, reported broken", false, 8, 1, 0, 0, 0, 4, 6, 1, 0, 0, 0, true, SC_Broken},
      {"never set, reported good", false, 8, 1, 0, 0, 0, 1, 3, 1, 0, 0, 0, true, SC_Good},
      {"never set, change marked", false, 8, 0, 0, 0, 0, 2, 8, 0, 1, 0, 0, false, SC_Unknown},
      {"never set, missing", false, 8, 0, 0, 0, 0, 0, 6, 0, 0, 0, 1, false, SC_Unknown},
      {"known, reported again", true, 6, 0, 0, 0, 0, 4, 6, 0, 0, 0, 0, true, SC_Broken},
  };
  for (const auto& c : cases) {
    DeviceState st;
    st.iRealState = c.realBefore;
    st.iRealStateInitialized = c.initialised ? 1 : 0;
    st.iNew = c.n;
    st.iModifiedAttribute = c.a;
    st.iSuspect = c.s;
    st.iMissing = c.m;
    EXPECT_EQ(st.update(c.event, c.realAfter), 1) << c.what;
    EXPECT_EQ(st.iRealState, c.realAfter) << c.what;
    EXPECT_EQ(st.iRealStateInitialized, c.initialisedAfter ? 1 : 0) << c.what;
    EXPECT_EQ(st.iNew, c.n2) << c.what;
    EXPECT_EQ(st.iModifiedAttribute, c.a2) << c.what;
    EXPECT_EQ(st.iSuspect, c.s2) << c.what;
    EXPECT_EQ(st.iMissing, c.m2) << c.what;
    EXPECT_EQ(st.summaryState(), c.summaryAfter) << c.what;
  }
}

TEST(DeviceState, SetFlagSetsOneMark) {
  DeviceState s;
  s.clearChanges();
  EXPECT_EQ(s.setFlag(0), 1);
  EXPECT_EQ(s.setFlag(2), 1);
  EXPECT_EQ(s.setFlag(9), 1);
  EXPECT_EQ(s.isMissing(), 1);
  EXPECT_EQ(s.isModifiedAttribute(), 1);
  EXPECT_EQ(s.isNew(), 0);
  EXPECT_EQ(s.isSuspect(), 0);
  s.setFlag(1);
  s.setFlag(3);
  EXPECT_EQ(s.isNew(), 1);
  EXPECT_EQ(s.isSuspect(), 1);
}

TEST(DeviceState, SavedLinesRestoreEverythingButInSync) {
  DeviceState s = withRealState(12);
  s.iNew = 0;
  s.iSuspect = 1;
  s.iMissing = 1;
  s.setInSync(4);
  std::string block = "{\nobject_type: IntController\nRef_Id: 3\n";
  s.saveYourself(block);
  EXPECT_EQ(block.substr(block.find("DeviceState")),
            "DeviceState: Dummy data\niRealState: 12\niRealStateInitialized: 1\niNew: 0\n"
            "iModifiedAttribute: 0\niSuspect: 1\niMissing: 1\n");
  block += "iMissingPorts: 2,EndOfList,\niRealState: 3\n}\n";
  auto lines = linesOf(block);
  DeviceState back;
  back.setInSync(9);
  back.restore(lines);
  EXPECT_EQ(back.iRealState, 12);
  EXPECT_EQ(back.iRealStateInitialized, 1);
  EXPECT_EQ(back.iNew, 0);
  EXPECT_EQ(back.iModifiedAttribute, 0);
  EXPECT_EQ(back.iSuspect, 1);
  EXPECT_EQ(back.iMissing, 1);
  EXPECT_EQ(back.inSync(), 0);
}

TEST(DeviceState, ABlockWithoutStateGivesRealStateEightAndNoMarks) {
  auto lines = linesOf("{\nobject_type: Bus\niNew: 1\n}\n");
  DeviceState s = withRealState(3);
  s.restore(lines);
  EXPECT_EQ(s.iRealState, 8);
  EXPECT_EQ(s.iRealStateInitialized, 0);
  EXPECT_EQ(s.isNew(), 0);
  EXPECT_EQ(s.summaryState(), SC_Unknown);
  auto bigNumber = linesOf("{\nDeviceState: Dummy data\niRealState: 259\n}\n");
  s.restore(bigNumber);
  EXPECT_EQ(s.iRealState, 3) << "the low 8 bits";
}

TEST(NetState, ShowsTheRolledUpCodeAndStoresItByName) {
  NetState n;
  EXPECT_EQ(n.iNetState, SC_Unknown);
  EXPECT_EQ(n.summaryState(), SC_Unknown);
  for (std::uint8_t code = 0; code < 8; ++code) {
    n.iNetState = code;
    std::string block;
    n.saveYourself(block);
    EXPECT_EQ(block, "iNetState: " + summaryCodeName(code) + "\n");
    NetState back;
    back.iNetState = code == 0 ? 1 : 0;
    auto lines = linesOf("{\n" + block + "}\n");
    back.restore(lines);
    EXPECT_EQ(back.iNetState, code);
  }
  n.iNetState = SC_Changed;
  EXPECT_EQ(n.detailText(), resourceText(12561));
  n.setRealState(0);
  EXPECT_EQ(n.summaryState(), SC_Changed) << "the real state plays no part";
  n.iNetState = 9;
  EXPECT_EQ(n.detailText(), resourceText(12254));
  std::string empty;
  n.saveYourself(empty);
  EXPECT_EQ(empty, "iNetState: \n");
  n.iMissing = 1;
  EXPECT_EQ(n.detailText(), resourceText(12255));
}

TEST(NetState, AnUnknownNameLeavesTheCode) {
  NetState n;
  n.iNetState = SC_Broken;
  auto lines = linesOf("{\niNetState: SC_Purple\n}\n");
  n.restore(lines);
  EXPECT_EQ(n.iNetState, SC_Broken);
}

TEST(NetState, ClearingAlsoDropsMissingButOnlyOtherMarksCount) {
  NetState n;
  n.clearChanges();
  n.setFlag(0);
  EXPECT_EQ(n.clearChanges(), 0);
  EXPECT_EQ(n.isMissing(), 0);
  n.setFlag(3);
  EXPECT_EQ(n.clearChanges(), 1);
}
