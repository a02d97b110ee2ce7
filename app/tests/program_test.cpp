// The kovra program itself, started as a user starts it.

#include "app/tests/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "app/settings.h"
#include "app/tests/apptest.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using test::Program;

std::string profileIn(const std::filesystem::path& folder) {
  return (folder / "kovra.ini").string();
}

TEST(Program, StartsInEitherModeAndEndsCleanlyWhenItsWindowCloses) {
  struct Case {
    std::vector<std::string> args;
    std::uint32_t title;
  };
  const Case cases[] = {{{}, 16601}, {{"-P"}, 16601}, {{"-L"}, 16602}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto folder = test::testFolder();
    Program kovra(folder, c.args);
    ASSERT_TRUE(kovra.started());
    ASSERT_TRUE(kovra.waitForTrace(" AppWindow - started: " + resourceText(c.title) + "\n"))
        << kovra.errText();
    EXPECT_EQ(kovra.stop(), 0) << kovra.outText() << kovra.errText();
    // A fresh machine: the profile now names the shipped rules.
    EXPECT_FALSE(readRulesDirectory(profileIn(folder)).empty());
  }
}

TEST(Program, ABadCommandLineIsExplainedAndEndsWithAFailure) {
  struct Case {
    std::vector<std::string> args;
    std::string told;
  };
  const Case cases[] = {
      {{"--plan"}, resourceText(16651) + "\"-\"" + resourceText(16652)},
      {{"plan.kps"}, resourceText(16651) + "\"plan.kps\"" + resourceText(16652)},
      {{"-F", "/nowhere/set.kls"}, formatText(16617, {"/nowhere/set.kls"})},
      {{"-T", "soon"}, resourceText(16668)},
      {{"-P", "-L"}, resourceText(16654)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto folder = test::testFolder();
    Program kovra(folder, c.args);
    ASSERT_TRUE(kovra.started());
    EXPECT_EQ(kovra.wait(), 1);
    EXPECT_EQ(kovra.outText(), "Invalid Parms.\n");
    EXPECT_NE(kovra.errText().find(c.told), std::string::npos) << kovra.errText();
  }
}

// Asking for the options on a display is answered as any fault of the command line is (the box,
// then "Invalid Parms."), except that it is no failure.
TEST(Program, TheOptionsAskedForWithHAreShownAndEndWithoutAFailure) {
  for (const char* asked : {"-H", "/h", "-?"}) {
    SCOPED_TRACE(asked);
    Program kovra(test::testFolder(), {asked});
    ASSERT_TRUE(kovra.started());
    EXPECT_EQ(kovra.wait(), 0);
    EXPECT_EQ(kovra.outText(), "Invalid Parms.\n");
    EXPECT_NE(kovra.errText().find(resourceText(16655)), std::string::npos) << kovra.errText();
  }
}

// --help and --version as a packaged program answers them: on standard output, status 0, and
// without a display, the rules or a profile.
TEST(Program, HelpAndVersionAnswerOnStandardOutputWithoutADisplay) {
  struct Case {
    std::vector<std::string> args;
    std::string answer;
  };
  const Case cases[] = {
      {{"--help"}, resourceText(16655) + "\n"},
      {{"--version"}, "kovra 5.190\n"},
      {{"--version", "-L"}, "kovra 5.190\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    auto folder = test::testFolder();
    Program kovra(folder, c.args, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":nowhere"}});
    ASSERT_TRUE(kovra.started());
    EXPECT_EQ(kovra.wait(), 0) << kovra.errText();
    EXPECT_EQ(kovra.outText(), c.answer);
    EXPECT_EQ(kovra.errText(), "");
    EXPECT_FALSE(std::filesystem::exists(profileIn(folder)));
  }
}

// Started where no display answers (over ssh, from a service): -H and -? answer as --help does,
// and any other start says in one line what kovra needs, instead of Qt ending the process.
TEST(Program, WithoutADisplayTheOptionsAreAnsweredAndAnyOtherStartIsToldInOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string display;
    int status;
    std::string out, err;
  };
  const std::string options = resourceText(16655) + "\n";
  const std::string needed = resourceText(16671) + "\n";
  const Case cases[] = {
      {{"-H"}, "", 0, options, ""},
      {{"-?"}, "", 0, options, ""},
      {{"-L", "/h"}, ":nowhere", 0, options, ""},
      {{}, "", 1, "", needed},
      {{"-L"}, ":nowhere", 1, "", needed},
      {{"-F", "/nowhere/set.kls"}, "", 1, "", needed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " DISPLAY=" + c.display);
    auto folder = test::testFolder();
    Program kovra(folder, c.args,
                  {{"QT_QPA_PLATFORM", ""},
                   {"DISPLAY", c.display},
                   {"WAYLAND_DISPLAY", ""},
                   {"XDG_SESSION_TYPE", ""}});
    ASSERT_TRUE(kovra.started());
    EXPECT_EQ(kovra.wait(), c.status) << kovra.errText();
    EXPECT_EQ(kovra.outText(), c.out);
    EXPECT_EQ(kovra.errText(), c.err);
    EXPECT_FALSE(std::filesystem::exists(profileIn(folder)));
  }
}

TEST(Program, MissingRulesAreNamedAndEndTheProgramWithAFailure) {
  auto folder = test::testFolder();
  writeRulesDirectory(profileIn(folder), (folder / "nowhere").string());
  Program kovra(folder, {"-L"});
  ASSERT_TRUE(kovra.started());
  EXPECT_EQ(kovra.wait(), 1);
  EXPECT_EQ(kovra.outText(), "Rules not loaded.\n");
  std::string file = (folder / "nowhere" / "kovra.rul").generic_string();
  EXPECT_NE(kovra.errText().find(formatText(16603, {file, profileIn(folder)})), std::string::npos)
      << kovra.errText();
}

// Opening a set checks its file's checksum: the two sums go to the trace, and nothing to the
// standard output the user reads.
TEST(Program, TheChecksumsOfAnOpenedFileGoToTheTraceOnly) {
  auto folder = test::testFolder();
  const std::string set = KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS";
  Program kovra(folder, {"-L", "-F", set});
  ASSERT_TRUE(kovra.started());
  ASSERT_TRUE(kovra.waitForTrace(" AppWindow - started: ")) << kovra.errText();
  EXPECT_EQ(kovra.stop(), 0) << kovra.errText();
  const std::string trace = kovra.traceText();
  EXPECT_NE(trace.find("The write checksum is: "), std::string::npos);
  EXPECT_NE(trace.find("The new checksum is: "), std::string::npos);
  EXPECT_EQ(kovra.outText().find("checksum"), std::string::npos) << kovra.outText();
}

// Each stop signal (SIGHUP is what a log-out sends) closes the set without a question and ends
// the program as File > Exit does: the window goes, status 0, the set's file as it was.
TEST(Program, EachStopSignalEndsTheProgramAsExitDoes) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    auto folder = test::testFolder();
    const std::string set = (folder / "shared-loop.KLS").string();
    std::filesystem::copy_file(KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS", set);
    const std::string written = test::readAll(set);
    Program kovra(folder, {"-L", "-F", set});
    ASSERT_TRUE(kovra.started());
    ASSERT_TRUE(kovra.waitForTrace(" AppWindow - started: ")) << kovra.errText();
    ASSERT_EQ(::kill(kovra.pid(), signal), 0);
    EXPECT_EQ(kovra.wait(), 0) << kovra.errText();
    EXPECT_NE(kovra.traceText().find("AppWindow::~AppWindow()"), std::string::npos);
    EXPECT_EQ(test::readAll(set), written);
  }
}

}  // namespace
}  // namespace kovra
