// KOVRA-MIB (dist/KOVRA-MIB.txt) names what the module sends: net-snmp's own MIB parser resolves
// each of the MIB's names to the number the module puts into its traps, in the order it sends
// them, the MIB has one notification for each category of events the program logs, and smilint
// finds nothing in it at level 3.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/eventlog.h"
#include "snmpagent/kovramib.h"
#include "snmpagent/tests/records.h"

namespace kovra {
namespace {

namespace fs = std::filesystem;

const fs::path kMib = KOVRA_SOURCE_DIR "/dist/KOVRA-MIB.txt";

// The MIB module's name for each binding, in the order the module sends them.
const std::vector<std::string> kBindingNames = {
    "kovraHostName",       "kovraProcessID",     "kovraVersion",
    "kovraManagementSetName", "kovraEventTimeStamp", "kovraEventCategory",
    "kovraEventType",      "kovraEventText",     "kovraEventDevice"};

// The notification for each event category.
const std::vector<std::pair<int, std::string>> kNotifications = {
    {10, "kovraErrorEvent"},        {11, "kovraWarningEvent"},
    {12, "kovraRecoveredEvent"},    {13, "kovraStatusEvent"},
    {20, "kovraModelChangeEvent"},  {21, "kovraAttributeChangeEvent"},
    {22, "kovraDeviceReturnedEvent"}};

// The folders of the SMIv2 base modules (SNMPv2-SMI, -TC, -CONF) that KOVRA-MIB imports: net-snmp's
// own folder where a package filled it, else the copies the Erlang SNMP package ships.
std::string baseMibFolders() {
  std::string folders;
  std::error_code ignored;
  if (fs::exists("/usr/lib/erlang/lib", ignored)) {
    for (const auto& entry : fs::directory_iterator("/usr/lib/erlang/lib", ignored)) {
      if (entry.path().filename().string().rfind("snmp-", 0) == 0 &&
          fs::exists(entry.path() / "mibs" / "SNMPv2-SMI.mib", ignored))
        folders += ":" + (entry.path() / "mibs").string();
    }
  }
  return folders;
}

std::string run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// snmptranslate with KOVRA-MIB alone loaded, from the source folder.
std::string translate(const std::string& options, const std::string& what) {
  return run("snmptranslate -m KOVRA-MIB -M '+" + kMib.parent_path().string() + baseMibFolders() +
             "' " + options + " '" + what + "' 2>/dev/null");
}

std::string dotted(const std::uint32_t* ids, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += "." + std::to_string(ids[i]);
  return text;
}

class KovraMib : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kMib)) << kMib;
    snmp::initObjectIDs();
    snmp::initTrap(snmp::test::record("a trap", 20));
  }
  void TearDown() override { snmp::clearBindings(); }
};

TEST_F(KovraMib, EachBindingTheModuleSendsHasItsNameInOrder) {
  ASSERT_EQ(kBindingNames.size(), static_cast<std::size_t>(snmp::kBindings));
  for (int i = 0; i < snmp::kBindings; ++i) {
    const AsnObjectIdentifier& sent = snmp::VariableBindingslist[i].name;
    const std::string number = dotted(sent.ids, sent.idLength);
    SCOPED_TRACE(kBindingNames[i] + " " + number);
    EXPECT_EQ(translate("-On", "KOVRA-MIB::" + kBindingNames[i]), number);
    EXPECT_EQ(translate("", number), "KOVRA-MIB::" + kBindingNames[i]);
  }
}

TEST_F(KovraMib, TheEnterpriseIsTheModuleIdentity) {
  EXPECT_EQ(translate("-On", "KOVRA-MIB::kovra"), dotted(snmp::enterprise_oid, 7));
  EXPECT_EQ(snmp::genericTrap, 6);
}

// An SNMPv1 trap of enterprise E and specific trap S is the notification E.0.S (RFC 3584).
TEST_F(KovraMib, EveryCategoryTheProgramLogsHasItsNotification) {
  std::set<int> categories;
  for (int type = 0; type < 256; ++type)
    categories.insert(eventCategoryOf(static_cast<std::uint8_t>(type)));
  std::set<int> named;
  for (const auto& [category, name] : kNotifications) {
    named.insert(category);
    SCOPED_TRACE(name);
    const std::string number = dotted(snmp::enterprise_oid, 7) + ".0." + std::to_string(category);
    EXPECT_EQ(translate("-On", "KOVRA-MIB::" + name), number);
    EXPECT_EQ(translate("", number), "KOVRA-MIB::" + name);
  }
  EXPECT_EQ(named, categories);
  // And the MIB has no other notification.
  std::stringstream text;
  text << std::ifstream(kMib).rdbuf();
  std::size_t count = 0;
  for (std::size_t at = text.str().find("NOTIFICATION-TYPE\n"); at != std::string::npos;
       at = text.str().find("NOTIFICATION-TYPE\n", at + 1))
    ++count;
  EXPECT_EQ(count, kNotifications.size());
  // The category a trap carries is the specific trap the module sends.
  snmp::initTrap(snmp::test::record("a warning", 11));
  EXPECT_EQ(snmp::specificTrap, 11);
}

TEST_F(KovraMib, SmilintFindsNothingAtLevelThree) {
  const std::string findings =
      run("SMIPATH='" + baseMibFolders() + "' smilint -l 3 '" + kMib.string() + "' 2>&1");
  EXPECT_EQ(findings, "");
}

}  // namespace
}  // namespace kovra
