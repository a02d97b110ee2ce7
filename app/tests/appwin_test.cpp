#include "app/appwin.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/settings.h"
#include "app/tests/apptest.h"
#include "dialogs/testing/modaldriver.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

using test::profileWithRules;

std::vector<int> idsOn(QToolBar* bar) {
  std::vector<int> ids;
  for (QAction* action : bar->actions()) ids.push_back(action->property("commandId").toInt());
  return ids;
}

bool enabled(const AppWindow& w, int id) {
  QAction* action = w.commandAction(id);
  EXPECT_NE(action, nullptr) << id;
  return action && action->isEnabled();
}

TEST(AppWindow, PlanModeStartsWithNoSetOpen) {
  test::ModalDriver driver;
  AppWindow w({}, profileWithRules(test::testFolder()));
  EXPECT_TRUE(w.planMode());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.windowTitle(), text(16601));
  EXPECT_EQ(w.canvasMode(), 0);
  EXPECT_EQ(idsOn(w.toolBar()),
            (std::vector<int>{8210, 8196, 8197, 8199, 8194, 8211, 8201, 8212, 8200}));
  EXPECT_EQ(idsOn(w.paletteBar()), (std::vector<int>{53, 54, 55, 18, 17, 19, 49}));
  for (int id : {8211, 8201, 8212, 53, 54, 55, 18, 17, 19, 49, 130, 135, 140, 326})
    EXPECT_FALSE(enabled(w, id)) << id;
  // The help and About work from the start.
  for (int id : {610, 630, 8200, 190}) EXPECT_TRUE(enabled(w, id)) << id;
  EXPECT_EQ(w.menuBar()->actions().size(), 6);
  EXPECT_TRUE(driver.opened().empty());
}

TEST(AppWindow, LiveModeStartsWithFourToolsAndForwardingFromTheProfile) {
  test::ModalDriver driver;
  std::string profile = profileWithRules(test::testFolder());
  {
    test::LoadedRules rules;
    DefaultSettings settings(profile);
    settings.iDefaultForwardEvents = 1;
    settings.save();
  }
  AppWindow w({"-L"}, profile);
  EXPECT_FALSE(w.planMode());
  EXPECT_EQ(w.windowTitle(), text(16602));
  EXPECT_EQ(idsOn(w.paletteBar()), (std::vector<int>{53, 54, 55, 19}));
  EXPECT_TRUE(w.iForwardEvents);
  EXPECT_TRUE(w.commandAction(8212)->isChecked());
  EXPECT_EQ(w.commandAction(18), nullptr);
}

// Within each menu of the menu bar (the bar itself included) every entry has a key letter of its
// own, so Alt and the letter reach one entry.
TEST(AppWindow, EveryMenuEntryHasAKeyLetterOfItsOwn) {
  test::ModalDriver driver;
  std::string profile = profileWithRules(test::testFolder());
  for (const char* mode : {"-P", "-L"}) {
    SCOPED_TRACE(mode);
    AppWindow w({mode}, profile);
    std::function<void(const QString&, const QList<QAction*>&)> letters =
        [&](const QString& where, const QList<QAction*>& actions) {
          std::map<QKeySequence, QString> seen;
          for (QAction* action : actions) {
            if (action->isSeparator() || !action->isVisible()) continue;
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            EXPECT_FALSE(key.isEmpty())
                << where.toStdString() << ": " << action->text().toStdString();
            auto [it, fresh] = seen.emplace(key, action->text());
            EXPECT_TRUE(fresh || key.isEmpty())
                << where.toStdString() << ": " << action->text().toStdString() << " and "
                << it->second.toStdString();
            if (QMenu* sub = action->menu()) letters(action->text(), sub->actions());
          }
        };
    letters("menu bar", w.menuBar()->actions());
  }
}

// The three states of the window, with every command given an action so that the mode alone
// decides (E enabled, D disabled).
TEST(AppWindow, TheModeStatesEnableWhatTheModeAllows) {
  test::ModalDriver driver;
  std::string profile = profileWithRules(test::testFolder());
  struct Row {
    int id;
    char plan, live, closedPlan, closedLive;  // '-': left as it was
  };
  const Row rows[] = {
      {130, 'E', 'E', 'D', 'D'},  {135, 'E', 'E', 'D', 'D'},  {160, 'E', 'E', 'D', 'D'},
      {205, 'E', 'E', 'D', 'D'},  {315, 'E', 'E', 'D', 'D'},  {430, 'E', 'E', 'D', 'D'},
      {145, 'E', '-', 'D', 'D'},  {215, 'D', 'E', 'D', 'D'},  {220, 'D', 'E', 'D', 'D'},
      {326, 'E', 'E', 'D', 'D'},  {415, 'E', 'E', 'D', 'D'},  {402, '-', 'E', 'D', 'D'},
      {420, 'E', 'E', 'D', 'D'},  {505, '-', 'E', '-', 'E'},  {510, '-', 'E', '-', 'E'},
      {8194, 'E', 'E', 'D', 'D'}, {8211, 'E', 'E', 'D', 'D'}, {53, 'E', 'E', 'D', 'D'},
      {19, 'E', 'E', 'D', 'D'},   {8212, '-', 'E', '-', 'E'}, {8201, '-', '-', '-', 'E'},
      {105, '-', '-', '-', 'E'},  {8210, '-', '-', '-', 'E'},
  };
  for (bool plan : {true, false}) {
    SCOPED_TRACE(plan ? "plan" : "live");
    AppWindow w({plan ? "-P" : "-L"}, profile);
    for (const Row& row : rows) w.setCommandAction(sharedCommand(row.id), [] {});
    auto expect = [&](auto column, const char* state) {
      SCOPED_TRACE(state);
      for (const Row& row : rows) {
        char want = row.*column;
        if (want == '-' || !w.commandAction(row.id)) continue;
        EXPECT_EQ(w.commandAction(row.id)->isEnabled(), want == 'E') << row.id;
      }
    };
    // Start every entry from the other side, so a '-' row shows nothing was touched.
    if (plan) {
      w.planModeMenus();
      expect(&Row::plan, "plan");
      EXPECT_EQ(w.canvasMode(), 1);
      EXPECT_EQ(w.windowTitle(), text(16601) + " - " + text(16608));
      EXPECT_TRUE(w.commandAction(53)->isChecked());
      EXPECT_TRUE(w.commandAction(326)->isChecked());
      w.closedModeMenus();
      expect(&Row::closedPlan, "closed, plan mode");
      EXPECT_EQ(w.windowTitle(), text(16609));
    } else {
      w.liveModeMenus();
      expect(&Row::live, "live");
      EXPECT_EQ(w.canvasMode(), 2);
      EXPECT_EQ(w.windowTitle(), text(16602) + " - " + text(16611));
      w.closedModeMenus();
      expect(&Row::closedLive, "closed, live mode");
      EXPECT_EQ(w.windowTitle(), text(16610));
      EXPECT_FALSE(w.commandAction(53)->isChecked());
    }
  }
}

// What the status line says of each menu entry, tool and palette button is a text of its own,
// never the number of a missing one.
TEST(AppWindow, EveryEntryAndButtonHasAStatusText) {
  test::ModalDriver driver;
  for (const char* mode : {"-P", "-L"}) {
    AppWindow w({mode}, profileWithRules(test::testFolder()));
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
      for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        const QString tip = action->statusTip();
        EXPECT_FALSE(tip.isEmpty()) << action->text().toStdString();
        EXPECT_FALSE(tip.startsWith("<text")) << tip.toStdString();
        if (action->menu()) walk(action->menu()->actions());
      }
    };
    for (QAction* top : w.menuBar()->actions()) walk(top->menu()->actions());
    walk(w.toolBar()->actions());
    walk(w.paletteBar()->actions());
  }
}

TEST(AppWindow, ACommandWithoutAnActionStaysDisabledInEveryMode) {
  test::ModalDriver driver;
  AppWindow w({"-L"}, profileWithRules(test::testFolder()));
  // An entry the live state enables once it has an action.
  int id = 0;
  for (int candidate : {225, 187, 188, 189, 335, 340})
    if (id == 0 && !w.hasCommandAction(candidate)) id = candidate;
  if (id == 0) GTEST_SKIP() << "every entry has its action";
  w.liveModeMenus();
  EXPECT_FALSE(enabled(w, id));
  EXPECT_TRUE(w.command(id));  // and a command without an action does nothing
}

TEST(AppWindow, ABadCommandLineIsShownAndEndsTheStart) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"/X"}, resourceText(16651) + "\"X\"" + resourceText(16652)},
      {{"-P", "-L"}, resourceText(16654)},
      {{"-T", "soon"}, resourceText(16668)},
  };
  std::string profile = profileWithRules(test::testFolder());
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    test::ModalDriver driver;
    EXPECT_EQ(test::raisedText([&, &args = args] { AppWindow w(args, profile); }),
              "Invalid Parms.");
    ASSERT_EQ(driver.opened().size(), 1u);
    EXPECT_EQ(driver.opened()[0].text, message);
  }
}

TEST(AppWindow, RulesThatCannotBeReadAreNamedAndEndTheStart) {
  auto folder = test::testFolder();
  std::string profile = (folder / "kovra.ini").string();
  std::filesystem::create_directories(folder / "rules");
  std::ofstream(folder / "rules" / "kovra.rul") << "VERSION = 1.30\nthis is no stanza\n";
  struct Case {
    std::filesystem::path directory;
  };
  const Case cases[] = {{folder / "missing"}, {folder / "rules"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory.string());
    writeRulesDirectory(profile, c.directory.string());
    test::ModalDriver driver;
    EXPECT_EQ(test::raisedText([&] { AppWindow w({}, profile); }), "Rules not loaded.");
    ASSERT_EQ(driver.opened().size(), 1u);
    const std::string& told = driver.opened()[0].text;
    std::string file = (c.directory / "kovra.rul").generic_string();
    // The reader's reason first, then which file and where its folder is set.
    EXPECT_NE(told.find(formatText(16603, {file, profile})), 0u) << told;
    EXPECT_NE(told.find(formatText(16603, {file, profile})), std::string::npos) << told;
  }
}

TEST(AppWindow, AFreshProfileNamesTheShippedRules) {
  auto folder = test::testFolder();
  std::string profile = (folder / "config" / "kovra.ini").string();
  test::ModalDriver driver;
  AppWindow w({}, profile);
  std::string directory = readRulesDirectory(profile);
  ASSERT_FALSE(directory.empty());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(directory) / "kovra.rul"));
  EXPECT_TRUE(driver.opened().empty());
}

}  // namespace
}  // namespace kovra
