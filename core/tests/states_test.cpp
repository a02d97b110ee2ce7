#include "core/states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/restext.h"

using kovra::resourceText;

namespace {

// Marks as new, suspect, missing, modified (the last absent for ConnState).
struct Marks {
  int n, s, m, a;
  bool operator==(const Marks&) const = default;
};

template <typename R>
Marks marksOf(const R& r) {
  if constexpr (requires { r.iModifiedAttribute; })
    return {r.iNew, r.iSuspect, r.iMissing, r.iModifiedAttribute};
  else
    return {r.iNew, r.iSuspect, r.iMissing, 0};
}

template <typename R>
R withMarks(Marks marks) {
  R r;
  r.iNew = marks.n;
  r.iSuspect = marks.s;
  r.iMissing = marks.m;
  if constexpr (requires { r.iModifiedAttribute; }) r.iModifiedAttribute = marks.a;
  return r;
}

List<std::string> linesOf(const std::string& block) {
  List<std::string> lines;
  std::size_t start = 0;
  for (auto nl = block.find('\n'); nl != std::string::npos; nl = block.find('\n', start)) {
    lines.append(block.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

struct UpdateCase {
  Marks before;
  int event;
  Marks after;
  int result;
};

// GenericState and HostState follow the same rules.
const UpdateCase kMarkCases[] = {
    {{1, 0, 0, 0}, 0, {1, 0, 1, 0}, 1},  // missing
    {{0, 0, 1, 0}, 0, {0, 0, 1, 0}, 1},  // missing again still tells
    {{0, 0, 0, 0}, 1, {1, 0, 0, 0}, 1},  // new
    {{1, 0, 0, 0}, 1, {1, 0, 0, 0}, 0},  // new again
    {{0, 0, 0, 0}, 2, {0, 0, 0, 1}, 1},  // changed
    {{0, 0, 1, 0}, 2, {0, 1, 0, 1}, 1},  // changed while missing: suspect
    {{0, 0, 0, 0}, 4, {0, 0, 0, 0}, 0},  // found again, was not missing
    {{0, 0, 1, 0}, 4, {0, 1, 0, 0}, 1},  // found again
    {{0, 1, 1, 0}, 4, {0, 1, 0, 0}, 0},  // found again, already suspect: only missing moved
    {{0, 0, 1, 0}, 3, {0, 0, 1, 0}, 0},  // unknown codes change nothing
    {{0, 0, 1, 0}, 9, {0, 0, 1, 0}, 0},
};

template <typename R>
void checkMarkUpdates() {
  for (const auto& c : kMarkCases) {
    R r = withMarks<R>(c.before);
    EXPECT_EQ(r.update(static_cast<StateChangeEvent>(c.event)), c.result) << "event " << c.event;
    EXPECT_EQ(marksOf(r), c.after) << "event " << c.event;
  }
}

struct TextCase {
  Marks marks;
  std::uint32_t generic, host;
};
const TextCase kTextCases[] = {
    {{1, 1, 1, 1}, 12459, 12270}, {{0, 0, 0, 0}, 12460, 12271}, {{0, 1, 0, 0}, 12461, 12272},
    {{0, 0, 0, 1}, 12462, 12273}, {{0, 1, 0, 1}, 12461, 12272}, {{1, 0, 0, 0}, 12463, 12274},
    {{1, 1, 0, 0}, 12461, 12272}, {{1, 0, 0, 1}, 12464, 12275}, {{1, 1, 0, 1}, 12461, 12272},
};

}  // namespace

TEST(GenericState, UpdatesItsMarksAndTellsWhenTheyChanged) { checkMarkUpdates<GenericState>(); }
TEST(HostState, UpdatesItsMarksAndTellsWhenTheyChanged) { checkMarkUpdates<HostState>(); }

TEST(ConnState, UpdatesItsMarksAndTellsWhenTheyChanged) {
  const UpdateCase cases[] = {
      {{1, 0, 0, 0}, 0, {1, 0, 1, 0}, 1}, {{0, 0, 1, 0}, 0, {0, 0, 1, 0}, 1},
      {{0, 0, 0, 0}, 1, {1, 0, 0, 0}, 1}, {{1, 0, 0, 0}, 1, {1, 0, 0, 0}, 0},
      {{0, 0, 1, 0}, 2, {0, 1, 0, 0}, 1}, {{0, 1, 1, 0}, 2, {0, 1, 0, 0}, 1},
      {{0, 0, 0, 0}, 2, {0, 0, 0, 0}, 0}, {{0, 0, 1, 0}, 4, {0, 0, 1, 0}, 0},
  };
  for (const auto& c : cases) {
    ConnState r = withMarks<ConnState>(c.before);
    EXPECT_EQ(r.update(static_cast<ConnStateEvent>(c.event)), c.result) << "event " << c.event;
    EXPECT_EQ(marksOf(r), c.after) << "event " << c.event;
  }
}

TEST(ChangeStates, FreshRecordsAreNew) {
  EXPECT_EQ(marksOf(GenericState()), (Marks{1, 0, 0, 0}));
  EXPECT_EQ(GenericState().iInSync, 0);
  EXPECT_EQ(GenericState().changeText(), resourceText(12463));
  EXPECT_EQ(HostState().changeText(), resourceText(12274));
  EXPECT_EQ(ConnState().changeText(), resourceText(12269));
}

TEST(ChangeStates, TheTextFollowsTheMarks) {
  for (const auto& c : kTextCases) {
    EXPECT_EQ(withMarks<GenericState>(c.marks).changeText(), resourceText(c.generic));
    EXPECT_EQ(withMarks<HostState>(c.marks).changeText(), resourceText(c.host));
  }
  EXPECT_EQ(withMarks<ConnState>({1, 1, 1, 0}).changeText(), resourceText(12266));
  EXPECT_EQ(withMarks<ConnState>({0, 0, 0, 0}).changeText(), resourceText(12267));
  EXPECT_EQ(withMarks<ConnState>({0, 1, 0, 0}).changeText(), resourceText(12268));
  EXPECT_EQ(withMarks<ConnState>({1, 1, 0, 0}).changeText(), resourceText(12268));
}

TEST(ChangeStates, ClearingForgetsEverythingButMissing) {
  HostState host;
  EXPECT_EQ(host.clearChanges(), 1);
  EXPECT_EQ(marksOf(host), (Marks{0, 0, 0, 0}));
  EXPECT_EQ(host.clearChanges(), 0);
  GenericState missing = withMarks<GenericState>({1, 1, 1, 1});
  EXPECT_EQ(missing.clearChanges(), 1);
  EXPECT_EQ(marksOf(missing), (Marks{0, 0, 1, 0}));
  EXPECT_EQ(missing.changeText(), resourceText(12459));
  ConnState cable = withMarks<ConnState>({0, 1, 1, 0});
  EXPECT_EQ(cable.clearChanges(), 1);
  EXPECT_EQ(marksOf(cable), (Marks{0, 0, 1, 0}));
  EXPECT_EQ(cable.clearChanges(), 0);
}

TEST(ChangeStates, SavedLinesRestoreTheSameMarks) {
  std::string block;
  HostState().saveYourself(block);
  EXPECT_EQ(block,
            "HostState: Dummy data\niNew: 1\niSuspect: 0\niMissing: 0\niModifiedAttribute: 0\n");

  for (const Marks& m : {Marks{0, 1, 1, 1}, Marks{1, 0, 0, 1}, Marks{0, 0, 0, 0}}) {
    GenericState g = withMarks<GenericState>(m);
    g.iInSync = 5;
    std::string text = "{\nobject_type: Blank\n";
    g.saveYourself(text);
    text += "iMissingPorts: 1,EndOfList,\n}\n";
    auto lines = linesOf(text);
    GenericState back;
    back.iInSync = 7;
    back.restore(lines);
    EXPECT_EQ(marksOf(back), m);
    EXPECT_EQ(back.iInSync, 0);

    ConnState c = withMarks<ConnState>(m);
    std::string connText;
    c.saveYourself(connText);
    EXPECT_EQ(connText.substr(0, 22), "ConnState: Dummy data\n");
    auto connLines = linesOf(connText);
    ConnState connBack;
    connBack.restore(connLines);
    EXPECT_EQ(marksOf(connBack), (Marks{m.n, m.s, m.m, 0}));
  }
}

TEST(ChangeStates, ABlockWithoutTheStateHeaderHasNoMarks) {
  auto noHeader = linesOf("{\niNew: 1\niMissing: 1\n}\n");
  HostState host;
  host.restore(noHeader);
  EXPECT_EQ(marksOf(host), (Marks{0, 0, 0, 0}));
  auto noMissing = linesOf("{\nConnState: Dummy data\niNew: 1\n}\n");
  ConnState cable = withMarks<ConnState>({0, 0, 1, 0});
  cable.restore(noMissing);
  EXPECT_EQ(marksOf(cable), (Marks{1, 0, 0, 0}));
}
