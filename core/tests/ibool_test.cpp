#include "core/ibool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder {
  explicit Recorder(IBool& part) : iPart(part) { iPart.addObserver(iObserver); }
  ~Recorder() { iPart.removeObserver(iObserver); }
  IBool& iPart;
  std::vector<std::string> iSeen;
  IFunctionObserver iObserver{[this](const INotificationEvent& e) {
    EXPECT_EQ(&e.notifier(), &iPart);
    EXPECT_TRUE(e.hasAttributeChanged());
    EXPECT_FALSE(e.eventData().has_value());
    iSeen.push_back(e.notificationId());
  }};
};

const std::string kState = "IBool::state";
const std::string kTrue = "IBool::becameTrueEvent";
const std::string kFalse = "IBool::becameFalseEvent";

}  // namespace

TEST(IBool, InitializePartSwitchesNotificationOnAndAnnouncesReady) {
  IBool part;
  Recorder r(part);
  part.setState(1);
  EXPECT_TRUE(r.iSeen.empty()) << "silent until initialised";
  EXPECT_EQ(part.state(), 1);
  part.initializePart();
  EXPECT_EQ(r.iSeen, (std::vector<std::string>{"IBool::readyId"}));
}

TEST(IBool, NotifiesOnChangesAndOnEverySetFalse) {
  struct Case {
    const char* what;
    std::int32_t before;
    bool viaSetFalse;
    std::int32_t argument;
    std::int32_t after;
    std::vector<std::string> sent;
  } cases[] = {
      {"same value", 1, false, 1, 1, {}},
      {"false to true", 0, false, 1, 1, {kState, kTrue}},
      {"true to false", 1, false, 0, 0, {kState, kFalse}},
      {"one true to another", 1, false, 5, 5, {kState, kTrue}},
      {"set false when false", 0, true, 1, 0, {kState, kFalse}},
      {"set false with 0", 0, true, 0, 1, {kState, kTrue}},
  };
  for (const auto& c : cases) {
    IBool part;
    part.setState(c.before);
    part.initializePart();
    Recorder r(part);
    if (c.viaSetFalse)
      part.setFalse(c.argument);
    else
      part.setState(c.argument);
    EXPECT_EQ(part.state(), c.after) << c.what;
    EXPECT_EQ(r.iSeen, c.sent) << c.what;
  }
}

TEST(IBool, SetTrueUsesTheConnectionsValue) {
  IBool part;
  part.initializePart();
  Recorder r(part);
  part.setTrue();
  EXPECT_EQ(part.state(), 1);
  part.setTrue(0);  // an entry field emptied: its text length
  EXPECT_EQ(part.state(), 0);
  EXPECT_EQ(r.iSeen, (std::vector<std::string>{kState, kTrue, kState, kFalse}));
  EXPECT_EQ(IBool::stateId, kState);
  EXPECT_EQ(IBool::becameTrueEvent, kTrue);
  EXPECT_EQ(IBool::becameFalseEvent, kFalse);
  EXPECT_EQ(IBool::readyId, "IBool::readyId");
}
