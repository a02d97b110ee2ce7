#include "app/cmdline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "agent/agentcall.h"
#include "app/tests/apptest.h"
#include "core/eventlog.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

using test::raisedText;

// Puts the agent time-out back and runs the test in a folder of its own, as the current folder.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    iTimeout = rpcTimeoutExtra();
    iHere = std::filesystem::current_path();
    iFolder = test::testFolder();
    std::filesystem::current_path(iFolder);
    std::ofstream(iFolder / "live.KLS") << "x\n";
    std::ofstream(iFolder / "plan.kps") << "x\n";
  }
  void TearDown() override {
    setRpcTimeout(iTimeout);
    std::filesystem::current_path(iHere);
  }
  std::string inFolder(const std::string& name) const { return (iFolder / name).generic_string(); }

  std::uint32_t iTimeout = 0;
  std::filesystem::path iHere, iFolder;
};

std::string notUnderstood(const std::string& what) {
  return resourceText(16651) + "\"" + what + "\"" + resourceText(16652);
}

TEST_F(CommandLineTest, ModesAndFiles) {
  struct Case {
    std::vector<std::string> args;
    bool plan;
    std::string file;  // relative to the folder; empty: none
  };
  const Case cases[] = {
      {{}, true, ""},
      {{"/P"}, true, ""},
      {{"-l"}, false, ""},
      {{"/P", "/P"}, true, ""},
      {{"+T45"}, true, ""},
      {{"-L", "-F", "live.KLS"}, false, "live.KLS"},
      {{"-f", "plan.kps"}, true, "plan.kps"},
      {{"\\F plan.kps "}, true, "plan.kps"},
      {{"-P", "-F", "./sub/../plan.kps"}, true, "plan.kps"},
      {{"-F", inFolder("live.KLS")}, false, "live.KLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.planMode, c.plan);
    EXPECT_EQ(line.file, c.file.empty() ? "" : inFolder(c.file));
  }
}

TEST_F(CommandLineTest, FaultsAreRefusedWithTheirTexts) {
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  const std::string modes = resourceText(16654);
  const Case cases[] = {
      {{"live.KLS"}, notUnderstood("live.KLS")},
      {{"  plan mode "}, notUnderstood("plan mode")},
      {{"/X"}, notUnderstood("X")},
      {{"/5"}, notUnderstood("5")},
      {{"-P", "-"}, notUnderstood(" ")},
      {{"/H"}, resourceText(16655)},
      {{"-?"}, resourceText(16655)},
      {{"/P", "/L"}, modes},
      {{"/L", "/P"}, modes},
      {{"/P", "-F", "live.KLS"}, modes},
      {{"/L", "-F", "plan.kps"}, modes},
      {{"/T"}, resourceText(16668)},
      {{"/TX30"}, resourceText(16668)},
      {{"-T", "soon"}, resourceText(16668)},
      {{"-F", "noextension"}, "Error: No file extention specified! "},
      // Only the file's own name counts: a dot in a folder's name is no extension.
      {{"-F", "dotted.kls/noextension"}, "Error: No file extention specified! "},
      {{"-F", "file.KL"}, "Error: File not found or wrong file format!"},
      {{"-F", "file.txt"}, "Error: File not found or wrong file format!"},
      {{"-F", "missing.kls"}, formatText(16617, {inFolder("missing.kls")})},
      // The rest of the line is the file name, so an option after F is part of it: here the
      // file P in a folder live.KLS.
      {{"-F", "live.KLS", "/P"}, "Error: No file extention specified! "},
      {{"-F", "live.KLS", "/P.kps"}, formatText(16617, {inFolder("live.KLS/P.kps")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(raisedText([&] { parseCommandLine(c.args); }), c.text);
  }
}

TEST_F(CommandLineTest, AFaultAboutTheFileNamesTheFile) {
  try {
    parseCommandLine({"-F", "notes.txt"});
    FAIL() << "no failure";
  } catch (const IException& e) {
    ASSERT_EQ(e.textCount(), 2u);
    EXPECT_EQ(e.text(1), inFolder("notes.txt"));
  }
}

TEST_F(CommandLineTest, TheTimeOutIsSetAndLoggedAsTheValueInForce) {
  struct Case {
    std::vector<std::string> args;
    std::uint32_t inForce;
  };
  const Case cases[] = {
      {{"/T45"}, 45},        {{"/T", "45"}, 45},   {{"/T30X"}, 30},
      {{"-t 7", "-L"}, 7},   {{"/T500"}, 100},     {{"/T99999999999"}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    setRpcTimeout(0);
    parseCommandLine(c.args);
    EXPECT_EQ(rpcTimeoutExtra(), c.inForce);
    std::vector<LoggedEvent> log = eventLog::instance().entries();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().type(), 42);
    EXPECT_EQ(log.back().text(),
              resourceText(16669) + std::to_string(c.inForce) + resourceText(16670));
    EXPECT_EQ(log.back().deviceId(), "");
  }
}

TEST_F(CommandLineTest, WithoutArgumentsNothingIsLogged) {
  std::size_t before = eventLog::instance().size();
  setRpcTimeout(3);
  CommandLine line = parseCommandLine({});
  EXPECT_TRUE(line.planMode);
  EXPECT_EQ(rpcTimeoutExtra(), 3u);
  EXPECT_EQ(eventLog::instance().size(), before);
}

}  // namespace
}  // namespace kovra
