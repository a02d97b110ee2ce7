// The event forwarding switch of the main window: the menu entry and its tool button, the state
// kept in the profile, a start with forwarding on whether or not an SNMP agent runs or its ring
// can be used, and the topology discovery offered again once forwarding is off.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "agent/agentcall.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/tests/apptest.h"
#include "app/tests/livewindow.h"
#include "dialogs/events/discprog.h"
#include "dialogs/testing/modaldriver.h"
#include "dialogs/tests/uitest.h"
#include "events/forward/snmpprox.h"
#include "platform/restext.h"
#include "snmpagent/sharedmem.h"

namespace kovra {
namespace {

using test::eventuallyGui;
using test::profileWithRules;

const char* const kNotEnabledTitle = "SNMP Service is NOT enabled";
// The section of the README that the messages send the user to.
const char* const kSetUpSection = "Forwarding events as SNMP traps";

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

bool readmeHasSection(const std::string& title) {
  std::ifstream in(KOVRA_SOURCE_DIR "/README.md");
  for (std::string line; std::getline(in, line);)
    if (line == "## " + title) return true;
  return false;
}

// The process's ring gone before and after a test, whatever the test left.
void forgetRing() {
  setSNMPGroup(nullptr);
  snmp::disableSNMP();
  snmp::closeProcessRing();
  unlink(snmp::ringPath().c_str());
}

class ForwardSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
  }
  void TearDown() override { forgetRing(); }

  // The boxes of a start: each records the window it belongs to and whether that was shown then.
  void recordOwners(int boxes) {
    for (int i = 0; i < boxes; ++i)
      driver.then([this](QDialog& box) {
        owners.push_back(box.parentWidget());
        ownerShown.push_back(box.parentWidget() != nullptr && box.parentWidget()->isVisible());
        box.reject();
      });
  }
  bool startEnded() {
    return eventuallyGui([this] { return driver.stepsLeft() == 0 && driver.depth() == 0; });
  }

  test::ModalDriver driver;
  std::vector<QWidget*> owners;
  std::vector<bool> ownerShown;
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

// No agent runs: once the main window is up, a box over it says so and where the set-up is told,
// and the start goes on with forwarding on; switching on says it again.
TEST_F(ForwardSwitch, AStartWithoutAnAgentSaysSoOverTheMainWindow) {
  const std::string profile = withForwarding(1);
  recordOwners(1);
  {
    AppWindow w({"-L"}, profile);
    ASSERT_TRUE(startEnded());
    ASSERT_EQ(driver.opened().size(), 1u);
    EXPECT_EQ(driver.opened()[0].title, kNotEnabledTitle);
    EXPECT_EQ(driver.opened()[0].text, resourceText(14203));
    EXPECT_NE(driver.opened()[0].text.find(kSetUpSection), std::string::npos);
    EXPECT_TRUE(readmeHasSection(kSetUpSection));
    EXPECT_EQ(owners[0], &w);
    EXPECT_TRUE(ownerShown[0]);
    EXPECT_TRUE(w.iForwardEvents);
    EXPECT_TRUE(w.commandAction(510)->isChecked());
    EXPECT_EQ(SNMPproxy::instance().forwarding(), 1);
    w.commandAction(510)->trigger();  // off: the 14193 box
    w.commandAction(510)->trigger();  // on again: the same box at once
    ASSERT_EQ(driver.opened().size(), 3u);
    EXPECT_EQ(driver.opened()[2].title, kNotEnabledTitle);
    EXPECT_TRUE(w.iForwardEvents);
  }
  EXPECT_EQ(profileForwarding(profile), 1);
}

// At a start without an agent the box that says so opens first, alone over the main window; the
// discovery of the set opened starts once it is answered, so that its window never covers it.
TEST_F(ForwardSwitch, AtAStartWithoutAnAgentItsBoxComesBeforeTheDiscoverysWindow) {
  const std::string profile = withForwarding(1);
  const std::string set = KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS";
  // The set's hosts have no storage agent: their calls fail soon.
  setRpcTimeoutBase(1);
  struct Restore {
    ~Restore() { setRpcTimeoutBase(30); }
  } restore;
  std::vector<int> depths;
  AppWindow* app = nullptr;  // set once made: the discovery's window may open before
  driver.then([&](QDialog& box) {
    depths.push_back(driver.depth());
    box.reject();
  });
  // The discovery's window takes no Cancel once the discovery has ended: it is closed with its
  // button then, unless forwarding closed it first to refresh after events that came meanwhile
  // (the hosts' connection tests run beside the discovery).
  driver.then([&](QDialog& box) {
    depths.push_back(driver.depth());
    auto* progress = qobject_cast<discoverProgressWindow*>(&box);
    ASSERT_NE(progress, nullptr);
    auto* poll = new QTimer(&box);
    QObject::connect(poll, &QTimer::timeout, &box, [&app, progress, poll] {
      if (app == nullptr || !progress->complete() || app->iDiscoveryRunning) return;
      poll->stop();
      progress->findControl<QPushButton>(6004)->click();
    });
    poll->start(5);
  });
  AppWindow w({"-L", "-F", set}, profile);
  app = &w;
  ASSERT_TRUE(startEnded());
  ASSERT_GE(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[0].title, kNotEnabledTitle);
  EXPECT_NE(driver.opened()[1].title, kNotEnabledTitle);
  EXPECT_EQ(depths, (std::vector<int>{1, 1}));
}

// A ring that is there but may not be used: the start says why, over the main window, instead of
// only on standard error, and forwarding stays on.
TEST_F(ForwardSwitch, AStartWithARingThatCannotBeUsedSaysWhy) {
  struct Case {
    const char* what;
    mode_t mode;
    off_t size;
  };
  const Case cases[] = {
      {"others may reach it", 0606, static_cast<off_t>(sizeof(snmp::SharedBlock))},
      {"not a ring of this program", 0600, 1},
  };
  const std::string profile = withForwarding(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = driver.opened().size();
    {
      const int fd = open(snmp::ringPath().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(fchmod(fd, c.mode), 0);
      ASSERT_EQ(ftruncate(fd, c.size), 0);
      close(fd);
    }
    recordOwners(1);
    {
      AppWindow w({"-L"}, profile);
      ASSERT_TRUE(startEnded());
      ASSERT_EQ(driver.opened().size(), before + 1);
      const auto& box = driver.opened()[before];
      EXPECT_EQ(box.title, resourceText(14205));
      EXPECT_NE(box.text.find(snmp::ringName()), std::string::npos) << box.text;
      EXPECT_NE(box.text.find(kSetUpSection), std::string::npos);
      EXPECT_EQ(owners.back(), &w);
      EXPECT_TRUE(ownerShown.back());
      EXPECT_TRUE(w.iForwardEvents);
      EXPECT_EQ(SNMPproxy::instance().forwarding(), 1);
    }
    forgetRing();
  }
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
  ASSERT_EQ(stat(snmp::ringPath().c_str(), &status), 0);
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

// Forwarding wants every attribute, so it takes the topology discovery away; switching it off
// gives that back, marked when the last discovery was one.
class ForwardingAndDiscovery : public test::LiveWindow {
 protected:
  void SetUp() override {
    LiveWindow::SetUp();
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
  }
  void TearDown() override {
    LiveWindow::TearDown();
    forgetRing();
  }
};

TEST_F(ForwardingAndDiscovery, SwitchingOffOffersTheTopologyDiscoveryAgain) {
  struct Case {
    int discovery;
    bool marked;
  };
  serveFile("shared-loop.scn");
  for (const Case c : {Case{404, true}, Case{410, false}}) {
    SCOPED_TRACE(c.discovery);
    window.reset();
    start({"-L"});
    newLiveSet({"127.0.0.2"});
    discover(c.discovery);
    ASSERT_EQ(window->commandAction(404)->isChecked(), c.marked);
    // On: the boxes (no agent; the topology discovery's question) are answered No.
    window->commandAction(510)->trigger();
    EXPECT_FALSE(window->commandAction(404)->isEnabled());
    EXPECT_FALSE(window->commandAction(404)->isChecked());
    window->commandAction(510)->trigger();
    EXPECT_FALSE(window->iForwardEvents);
    EXPECT_TRUE(window->commandAction(404)->isEnabled());
    EXPECT_EQ(window->commandAction(404)->isChecked(), c.marked);
  }
}

}  // namespace
}  // namespace kovra
