// The event forwarding switch of the main window: the menu entry and its tool button, the state
// kept in the profile, and a start with forwarding on whether or not an SNMP agent runs.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <QAction>
#include <QSettings>

#include "app/appwin.h"
#include "app/settings.h"
#include "app/tests/apptest.h"
#include "dialogs/testing/modaldriver.h"
#include "events/forward/snmpprox.h"
#include "platform/restext.h"
#include "snmpagent/sharedmem.h"

namespace kovra {
namespace {

using test::profileWithRules;

const char* const kNotEnabledTitle = "SNMP Service is NOT enabled";
const char* const kNotEnabledText =
    "The Windows SNMP service is not enabled.\n"
    "Please refer to your Window's documentation for information\n"
    "on configuring the SNMP service.\n\n"
    "SNMP Traps will not be sent by the SNMP service until enabled.";

int profileForwarding(const std::string& profile) {
  test::LoadedRules rules;
  return DefaultSettings(profile).iDefaultForwardEvents;
}

std::string withForwarding(int on) {
  std::string profile = profileWithRules(test::testFolder());
  test::LoadedRules rules;
  DefaultSettings settings(profile);
  settings.iDefaultForwardEvents = on;
  settings.save();
  return profile;
}

class ForwardSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    snmp::closeProcessRing();
    shm_unlink(snmp::ringName().c_str());
  }
  void TearDown() override {
    setSNMPGroup(nullptr);
    snmp::disableSNMP();
    snmp::closeProcessRing();
    shm_unlink(snmp::ringName().c_str());
  }
  test::ModalDriver driver;
};

TEST_F(ForwardSwitch, TheMenuTurnsForwardingOnAndOffAndTheProfileKeepsIt) {
  snmp::enableSNMP();  // an agent runs: no warning
  const std::string profile = withForwarding(0);
  {
    AppWindow w({"-L"}, profile);
    EXPECT_FALSE(w.iForwardEvents);
    ASSERT_TRUE(w.commandAction(510)->isEnabled());
    w.commandAction(510)->trigger();
    EXPECT_TRUE(w.iForwardEvents);
    EXPECT_TRUE(w.commandAction(510)->isChecked());
    EXPECT_TRUE(w.commandAction(8212)->isChecked());
    EXPECT_EQ(SNMPproxy::instance().forwarding(), 1);
    EXPECT_EQ(profileForwarding(profile), 1);
    EXPECT_TRUE(driver.opened().empty());

    w.commandAction(8212)->trigger();  // the tool button shares the command
    EXPECT_FALSE(w.iForwardEvents);
    EXPECT_FALSE(w.commandAction(510)->isChecked());
    EXPECT_FALSE(w.commandAction(8212)->isChecked());
    EXPECT_EQ(SNMPproxy::instance().forwarding(), 0);
    EXPECT_EQ(profileForwarding(profile), 0);
    ASSERT_EQ(driver.opened().size(), 1u);
    EXPECT_EQ(driver.opened()[0].title, resourceText(14193));
    EXPECT_EQ(driver.opened()[0].text, resourceText(14194));
  }
  // The next start takes the state from the profile.
  {
    AppWindow w({"-L"}, withForwarding(1));
    EXPECT_TRUE(w.iForwardEvents);
    EXPECT_EQ(SNMPproxy::instance().forwarding(), 1);
  }
}

// No agent runs: the start says so and goes on with forwarding on; switching on says it again.
TEST_F(ForwardSwitch, AStartWithoutAnAgentWarnsAndGoesOn) {
  const std::string profile = withForwarding(1);
  {
    AppWindow w({"-L"}, profile);
    ASSERT_EQ(driver.opened().size(), 1u);
    EXPECT_EQ(driver.opened()[0].title, kNotEnabledTitle);
    EXPECT_EQ(driver.opened()[0].text, kNotEnabledText);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.iForwardEvents);
    EXPECT_TRUE(w.commandAction(510)->isChecked());
    EXPECT_EQ(SNMPproxy::instance().forwarding(), 1);
    w.commandAction(510)->trigger();  // off: the 14193 box
    w.commandAction(510)->trigger();  // on again: the warning again
    ASSERT_EQ(driver.opened().size(), 3u);
    EXPECT_EQ(driver.opened()[2].title, kNotEnabledTitle);
    EXPECT_TRUE(w.iForwardEvents);
  }
  EXPECT_EQ(profileForwarding(profile), 1);
}

// Forwarded events name the open set's file, and no file once the set is closed.
TEST_F(ForwardSwitch, EventsCarryTheNameOfTheOpenSet) {
  const std::string set = KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS";
  AppWindow w({"-L", "-F", set}, withForwarding(0));
  ASSERT_TRUE(w.managementSet().isOpened());
  EXPECT_EQ(SNMPproxy::instance().managementSetName(), set);
  w.closedModeMenus();  // the state without an open set
  EXPECT_EQ(SNMPproxy::instance().managementSetName(), "");
}

// A group named in the profile is let into the ring the program creates; nobody else is.
TEST_F(ForwardSwitch, TheProfilesGroupIsLetIntoTheRing) {
  const std::string profile = withForwarding(1);
  const group* mine = getgrgid(getegid());
  ASSERT_NE(mine, nullptr);
  {
    QSettings settings(QString::fromStdString(profile), QSettings::IniFormat);
    settings.setValue("kovra/kovrasnmpgroup", QString::fromUtf8(mine->gr_name));
  }
  AppWindow w({"-L"}, profile);
  struct stat status {};
  ASSERT_EQ(stat(("/dev/shm" + snmp::ringName()).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0660u);
  EXPECT_EQ(status.st_gid, mine->gr_gid);
}

TEST_F(ForwardSwitch, PlanModeNeitherForwardsNorOffersTheSwitch) {
  AppWindow w({}, withForwarding(1));
  EXPECT_FALSE(w.iForwardEvents);
  EXPECT_FALSE(w.commandAction(510)->isEnabled());
  EXPECT_FALSE(w.commandAction(8212)->isEnabled());
  EXPECT_EQ(SNMPproxy::instance().forwarding(), 0);
  EXPECT_TRUE(driver.opened().empty());
}

}  // namespace
}  // namespace kovra
