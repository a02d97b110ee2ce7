// What a new or opened set takes from the profile, through the real main window: every label
// list, default type and flag, the set's emptied name and description, automatic monitoring, the
// polling time (the event services polling at its interval) and the domains. What an opened file
// carries is its own; the rest is the profile's, not what the set before it had.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/appwin.h"
#include "app/settings.h"
#include "app/tests/apptest.h"
#include "app/tests/scripted.h"
#include "canvas/canvas.h"
#include "canvas/tests/toolfix.h"
#include "canvas/base/viewprefs.h"
#include "events/services/evntsvcs.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using P = ViewPreferences;
using test::answer;

std::string str(std::uint32_t id) { return resourceText(id); }
std::string joined(const StringColl& names) { return DefaultSettings::joinList(names); }

// A profile whose every value differs from the defaults and from the file opened below.
void writeProfile(const std::string& profile) {
  test::LoadedRules rules;
  DefaultSettings s(profile);
  s.iShowPortInfo = 0;
  s.iDiskLabelTypes = {str(15586), str(15584)};
  s.iAdapterLabelTypes = {str(15576)};
  s.iDrawerLabelTypes = {str(15579), str(15580)};
  s.iShowPortInfoLiveMode = 0;
  s.iDiskLabelTypesLiveMode = {str(15584)};
  s.iAdapterLabelTypesLiveMode = {str(15576), str(15575)};
  s.iDrawerLabelTypesLiveMode = {str(15578)};
  s.iDefaultDisk = "Fjell4500";
  s.iDefaultAdapter = "SkerryLA2";
  s.iDefaultDrawer = "Vexil 8-Slot Drawer";
  s.iDefaultCable = "Copper10m";
  s.iDefaultBoxColor = "Dark Cyan";
  s.iDefaultAutoMonitor = 0;
  s.iDefaultPollingTime = str(12534);  // ten minutes: no pass comes during the test
  s.iDefaultDomains = {"lab.example.com", "example.org"};
  s.iDefaultDrawerPopulate = 0;
  s.save();
}

// One value the canvas or its set holds, and the profile's.
struct Held {
  std::string what;
  std::function<std::string()> now;
  std::string profile;
};

std::vector<Held> heldValues(AppWindow& w) {
  const DefaultSettings& s = w.settings();
  NetworkImages& set = w.managementSet();
  auto number = [](int v) { return std::to_string(v); };
  return {
      {"disk labels, plan", [] { return joined(P::iDiskViewPreferencesPlanMode); },
       joined(s.iDiskLabelTypes)},
      {"disk labels, live", [] { return joined(P::iDiskViewPreferencesLiveMode); },
       joined(s.iDiskLabelTypesLiveMode)},
      {"default disk", [] { return P::iMSDefaultDiskType; }, s.iDefaultDisk},
      {"adapter labels, plan", [] { return joined(P::iAdapterViewPreferencesPlanMode); },
       joined(s.iAdapterLabelTypes)},
      {"adapter labels, live", [] { return joined(P::iAdapterViewPreferencesLiveMode); },
       joined(s.iAdapterLabelTypesLiveMode)},
      {"default adapter", [] { return P::iMSDefaultAdapterType; }, s.iDefaultAdapter},
      {"drawer labels, plan", [] { return joined(P::iDrawerViewPreferencesPlanMode); },
       joined(s.iDrawerLabelTypes)},
      {"drawer labels, live", [] { return joined(P::iDrawerViewPreferencesLiveMode); },
       joined(s.iDrawerLabelTypesLiveMode)},
      {"default drawer", [] { return P::iMSDefaultDrawerType; }, s.iDefaultDrawer},
      {"populate drawers", [=] { return number(P::iMSDrawerPopulateWithDisks); },
       number(s.iDefaultDrawerPopulate)},
      {"port information, plan", [=] { return number(P::iShowPortInfoPlanMode); },
       number(s.iShowPortInfo)},
      {"port information, live", [=] { return number(P::iShowPortInfoLiveMode); },
       number(s.iShowPortInfoLiveMode)},
      {"default cable", [] { return P::iMSDefaultCableType; }, s.iDefaultCable},
      {"default box colour", [] { return P::iMSDefaultBoxColor; }, s.iDefaultBoxColor},
      {"set name", [&set] { return set.name(); }, ""},
      {"set description", [&set] { return set.description(); }, ""},
      {"automatic monitoring", [&set, number] { return number(set.autoMonitor()); },
       number(s.iDefaultAutoMonitor)},
      {"polling time", [&set] { return set.pollingTime(); }, s.iDefaultPollingTime},
      {"polling interval (ms)",
       [&set, number] {
         auto* services = dynamic_cast<EventServices*>(set.eventServices());
         return services ? number(services->interval()) : std::string("no event services");
       },
       number(600 * 1000)},
      {"domains", [&set] { return joined(set.domains()); }, joined(s.iDefaultDomains)},
  };
}

class NewSetPreferences : public test::ScriptedWindow {
 protected:
  void startWithProfile(const std::vector<std::string>& args) {
    writeProfile(test::profileWithRules(folder));
    start(args);
  }
  // The values the set before had: another file's preferences and the set's own.
  void holdOtherValues() {
    P::iDiskViewPreferencesPlanMode = {str(15583)};
    P::iDiskViewPreferencesLiveMode = {str(15583), str(15586)};
    P::iMSDefaultDiskType = "Fjell9100";
    P::iAdapterViewPreferencesPlanMode = {};
    P::iAdapterViewPreferencesLiveMode = {str(15577)};
    P::iMSDefaultAdapterType = "SkerryLA4";
    P::iDrawerViewPreferencesPlanMode = {};
    P::iDrawerViewPreferencesLiveMode = {};
    P::iMSDefaultDrawerType = "Vexil 16-Slot Drawer";
    P::iMSDrawerPopulateWithDisks = 1;
    P::iShowPortInfoPlanMode = 1;
    P::iShowPortInfoLiveMode = 1;
    P::iMSDefaultCableType = "Copper2m5";
    P::iMSDefaultBoxColor = "Blue";
    NetworkImages& set = window->managementSet();
    set.setName("the set before");
    set.setDescription("its description");
    set.setAutoMonitor(1);
    set.setPollingTime(str(12530));
    set.eventServices()->setPollingInterval(15);
    set.setDomains({"old.example.net"});
  }

  test::SavedViewPreferences kept;
};

TEST_F(NewSetPreferences, NewTakesEveryValueFromTheProfile) {
  startWithProfile({"-L"});
  window->command(105);  // the hosts window New opens is closed at once
  ASSERT_TRUE(window->managementSet().isOpened());
  holdOtherValues();
  for (const Held& held : heldValues(*window)) ASSERT_NE(held.now(), held.profile) << held.what;

  driver.then(answer(QMessageBox::Yes));  // the open set may go
  window->command(105);
  ASSERT_TRUE(window->managementSet().isOpened());
  for (const Held& held : heldValues(*window)) EXPECT_EQ(held.now(), held.profile) << held.what;
  auto* services = dynamic_cast<EventServices*>(window->managementSet().eventServices());
  ASSERT_NE(services, nullptr);
  EXPECT_TRUE(services->isPolling());
}

// A live file opened as a plan brings its default types but no label lists: the lists are the
// profile's, not those of the plan opened before it.
TEST_F(NewSetPreferences, OpenTakesWhatTheFileLacksFromTheProfile) {
  startWithProfile({"-P"});
  const std::string base = folder.generic_string() + "/";
  window->command(105);
  holdOtherValues();
  picks = {base + "other.KPS"};
  window->command(140);  // Save As: the file carries the other values
  ASSERT_EQ(window->currentFileName(), base + "other.KPS");

  driver.then(answer(QMessageBox::Yes));
  window->command(105);
  driver.then(answer(QMessageBox::Ok));
  picks = {base + "other.KPS"};
  window->command(125);
  ASSERT_EQ(window->currentFileName(), base + "other.KPS");
  EXPECT_EQ(joined(P::iDiskViewPreferencesPlanMode), str(15583) + ",");
  EXPECT_EQ(P::iMSDefaultDiskType, "Fjell9100");
  EXPECT_EQ(window->managementSet().name(), "the set before");

  driver.then(answer(QMessageBox::Ok));
  picks = {KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS"};
  window->command(125);
  ASSERT_TRUE(window->managementSet().isOpened());
  const std::vector<std::string> fromTheFile = {
      "default disk",     "default adapter",       "default drawer",
      "populate drawers", "default cable",         "default box colour",
      "set name",         "set description",       "automatic monitoring",
      "polling time",     "polling interval (ms)", "domains"};
  for (const Held& held : heldValues(*window)) {
    if (std::find(fromTheFile.begin(), fromTheFile.end(), held.what) != fromTheFile.end()) continue;
    EXPECT_EQ(held.now(), held.profile) << held.what;
  }
}

}  // namespace
}  // namespace kovra
