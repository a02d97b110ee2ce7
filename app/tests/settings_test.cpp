#include "app/settings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/tests/apptest.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using test::LoadedRules;
using test::testFolder;

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Every member as one comparable text, in the profile's order.
std::vector<std::string> membersOf(const DefaultSettings& s) {
  auto list = [](const StringList& l) { return "[" + DefaultSettings::joinList(l) + "]"; };
  return {std::to_string(s.iShowPortInfo),  list(s.iDiskLabelTypes),
          list(s.iAdapterLabelTypes),        list(s.iDrawerLabelTypes),
          std::to_string(s.iShowPortInfoLiveMode), list(s.iDiskLabelTypesLiveMode),
          list(s.iAdapterLabelTypesLiveMode), list(s.iDrawerLabelTypesLiveMode),
          s.iDefaultDisk,                    s.iDefaultAdapter,
          s.iDefaultDrawer,                  s.iDefaultCable,
          s.iDefaultBoxColor,                std::to_string(s.iDefaultAutoMonitor),
          s.iDefaultPollingTime,             list(s.iDefaultDomains),
          std::to_string(s.iDefaultDrawerPopulate), std::to_string(s.iDefaultForwardEvents)};
}

// Gives every member a value other than its default.
void changeAll(DefaultSettings& s) {
  s.iShowPortInfo = 0;
  s.iDiskLabelTypes = {"Serial", "Size in MB"};
  s.iAdapterLabelTypes = {};
  s.iDrawerLabelTypes = {"", "with blank"};
  s.iShowPortInfoLiveMode = 0;
  s.iDiskLabelTypesLiveMode = {"one"};
  s.iAdapterLabelTypesLiveMode = {"a", "b", "c"};
  s.iDrawerLabelTypesLiveMode = {"x"};
  s.iDefaultDisk = "disk type";
  s.iDefaultAdapter = "adapter; type";
  s.iDefaultDrawer = "drawer = type";
  s.iDefaultCable = "cable \"quoted\"";
  s.iDefaultBoxColor = "Dark Cyan";
  s.iDefaultAutoMonitor = 0;
  s.iDefaultPollingTime = resourceText(12535);
  s.iDefaultDomains = {"example.com", "lab.example.com"};
  s.iDefaultDrawerPopulate = 0;
  s.iDefaultForwardEvents = 1;
}

TEST(DefaultSettings, WithoutAProfileTheDefaultsHoldAndNothingIsWritten) {
  LoadedRules rules;
  auto profile = testFolder() / "kovra.ini";
  {
    DefaultSettings settings(profile.string());
    EXPECT_EQ(settings.iShowPortInfo, 1);
    EXPECT_EQ(settings.iDefaultAutoMonitor, 1);
    EXPECT_EQ(settings.iDefaultDrawerPopulate, 1);
    EXPECT_EQ(settings.iDefaultForwardEvents, 0);
    EXPECT_EQ(settings.iDefaultDisk, NetworkImages::supportedDiskTypes().front());
    EXPECT_EQ(settings.iDefaultAdapter, NetworkImages::supportedAdapterTypes().front());
    EXPECT_EQ(settings.iDefaultDrawer, NetworkImages::supportedDrawerTypes().front());
    EXPECT_EQ(settings.iDefaultCable, NetworkImages::cableTypes().front());
    EXPECT_EQ(settings.iDefaultBoxColor, resourceText(14103));
    EXPECT_EQ(settings.iDefaultPollingTime, resourceText(12530));
    EXPECT_EQ(settings.iDrawerLabelTypesLiveMode,
              (StringList{resourceText(15580), resourceText(15578), resourceText(15579)}));
    EXPECT_TRUE(settings.iDefaultDomains.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(profile));
}

TEST(DefaultSettings, AProfileWrittenByTheProgramReadsBackTheSame) {
  LoadedRules rules;
  auto folder = testFolder();
  auto profile = folder / "config" / "kovra.ini";
  ASSERT_TRUE(writeRulesDirectory(profile.string(), "/opt/kovra rules"));
  std::vector<std::string> written;
  {
    DefaultSettings settings(profile.string());
    changeAll(settings);
    settings.save();
    written = membersOf(settings);
  }
  DefaultSettings again(profile.string());
  EXPECT_EQ(membersOf(again), written);
  // The rules folder is not the settings' key: a save leaves it in place.
  EXPECT_EQ(readRulesDirectory(profile.string()), "/opt/kovra rules");
  std::string text = fileText(profile);
  EXPECT_NE(text.find("[kovra]"), std::string::npos);
  EXPECT_NE(text.find("kovradefaultForwardEvents=1"), std::string::npos);
}

TEST(DefaultSettings, ASetterWritesEveryKey) {
  LoadedRules rules;
  auto profile = testFolder() / "kovra.ini";
  DefaultSettings settings(profile.string());
  settings.setDomains({"a.example"});
  QSettings written(QString::fromStdString(profile.string()), QSettings::IniFormat);
  written.beginGroup("kovra");
  EXPECT_EQ(written.childKeys().size(), 18);
  EXPECT_EQ(written.value("kovradefaultdomain").toString().toStdString(), "a.example,");
  EXPECT_EQ(written.value("kovradefaultpollingtime").toString().toStdString(),
            resourceText(12530));
}

// A key that is missing or cannot be read keeps its default; every other key keeps the
// profile's value, before and after it.
TEST(DefaultSettings, AMissingOrUnreadableKeyKeepsItsDefaultAndTheOthersAreRead) {
  LoadedRules rules;
  struct Case {
    std::vector<const char*> keys;
    const char* value;  // nullptr: the keys are removed
    std::vector<std::size_t> membersDefaulted;
  };
  const Case cases[] = {
      {{"kovradefaultcable"}, nullptr, {11}},
      {{"showportinfo"}, nullptr, {0}},
      {{"kovradefaultautomonitor"}, "yes", {13}},
      {{"kovradefaultForwardEvents"}, nullptr, {17}},
      {{"diskiconlabeltype", "kovradefaultdrawer", "kovradefaultdrawerpopulate"}, nullptr,
       {1, 10, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.front());
    auto profile = testFolder() / (std::string(c.keys.front()) + ".ini");
    std::vector<std::string> changed, defaults;
    {
      DefaultSettings settings(profile.string());
      defaults = membersOf(settings);
      changeAll(settings);
      settings.save();
      changed = membersOf(settings);
    }
    {
      QSettings edit(QString::fromStdString(profile.string()), QSettings::IniFormat);
      edit.beginGroup("kovra");
      for (const char* key : c.keys) {
        if (c.value)
          edit.setValue(key, c.value);
        else
          edit.remove(key);
      }
    }
    DefaultSettings read(profile.string());
    std::vector<std::string> expected = changed;
    for (std::size_t member : c.membersDefaulted) expected[member] = defaults[member];
    EXPECT_EQ(membersOf(read), expected);
    std::filesystem::remove(profile);  // no save of the re-read object over the next case
  }
}

TEST(DefaultSettings, ListTextsSplitAndJoin) {
  struct Case {
    std::string text;
    StringList names;
  };
  const Case cases[] = {
      {"a,b,c,", {"a", "b", "c"}}, {"a,b", {"a"}},    {"a", {"a"}},
      {",a,", {"", "a"}},          {"", {}},          {"a,,b,", {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DefaultSettings::splitList(c.text), c.names);
  }
  EXPECT_EQ(DefaultSettings::joinList({"a", "b", "c"}), "a,b,c,");
  EXPECT_EQ(DefaultSettings::joinList({}), "");
}

// A list typed into the file by hand, without quotes, reads as the user wrote it.
TEST(DefaultSettings, AHandEditedListReadsAsWritten) {
  LoadedRules rules;
  struct Case {
    const char* line;
    StringList domains;
  };
  const Case cases[] = {
      {"kovradefaultdomain=one.example,two.example", {"one.example"}},
      {"kovradefaultdomain=one.example,two.example,", {"one.example", "two.example"}},
      {"kovradefaultdomain=", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto profile = testFolder() / "kovra.ini";
    std::string keys;
    {
      DefaultSettings settings(profile.string());
      settings.save();
    }
    std::string text = fileText(profile);
    std::size_t at = text.find("kovradefaultdomain=");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, c.line);
    std::ofstream(profile) << text;
    DefaultSettings read(profile.string());
    EXPECT_EQ(read.iDefaultDomains, c.domains);
    EXPECT_EQ(read.iDefaultForwardEvents, 0);  // the keys after it were read too
    std::filesystem::remove(profile);
  }
}

TEST(DefaultSettings, TheProfileIsTheNamedFileOrKovraIniInTheConfigurationFolder) {
  // The variables are put back as they were.
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"KOVRA_INI", "XDG_CONFIG_HOME", "HOME"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? v : "", v != nullptr});
  }
  ::unsetenv("KOVRA_INI");
  ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  EXPECT_EQ(profileFileName(), "/xdg/config/kovra.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/user", 1);
  EXPECT_EQ(profileFileName(), "/home/user/.config/kovra.ini");
  ::setenv("KOVRA_INI", "/elsewhere/test.ini", 1);
  EXPECT_EQ(profileFileName(), "/elsewhere/test.ini");
  for (const Saved& s : saved) {
    if (s.set)
      ::setenv(s.name, s.value.c_str(), 1);
    else
      ::unsetenv(s.name);
  }
}

}  // namespace
}  // namespace kovra
