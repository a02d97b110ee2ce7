// The enclosure window over a small enclosure of its own: F1 asks for the window's help page, a
// burst of the set's notifications from another thread rebuilds the slot table once, and a
// rebuild posted to a window that has gone is dropped.
#include "dialogs/props/encprp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <thread>

#include "canvas/select/propif.h"
#include "mset/netimage.h"

namespace kovra {
namespace {

class TwoSlots : public EnclosurePropertiesInterface {
 public:
  std::string type() override { return "T"; }
  std::string serialNumber() override { return "S"; }
  std::string uniqueId() override { return "U"; }
  std::string labelID() override { return "labelID-NI"; }
  std::string location() override { return iLocation; }
  EnclosurePropertiesInterface& setLocation(const std::string& text) override {
    iLocation = text;
    return *this;
  }
  std::string displayMessage() override { return {}; }
  std::string realState() override { return {}; }
  std::string stateText() override { return {}; }
  std::string failureSummary() override { return {}; }
  std::string temperatureState() override { return {}; }
  std::string powerStatus() override { return {}; }
  std::string fanStatus() override { return {}; }
  std::string controllerStatus() override { return {}; }
  std::string displayStatus() override { return {}; }
  std::string resiliency() override { return {}; }
  const std::vector<VDevice*>& devices() override { return iDevices; }
  StringColl hosts() override { return {}; }
  std::string name(const std::string&) override { return {}; }
  std::string hostStatus(const std::string&) override { return {}; }
  StringColl supportedTypes() override { return {"T", "V"}; }
  std::string typeDescription(const std::string& t) override { return t + " description"; }
  std::string portSpeed(const std::string&) override { return {}; }
  EnclosurePropertiesInterface& setType(const std::string&) override { return *this; }
  std::string deviceVPD() override { return {}; }
  std::string attributesText() override { return {}; }
  EnclosurePropertiesInterface& setIdentify(bool) override { return *this; }
  EnclosurePropertiesInterface& refresh() override { return *this; }
  bool isEmpty() override { return true; }
  bool isSmartDrawer() override { return false; }
  bool isSlotEmpty(int) override { return true; }

  std::vector<VDevice*> iDevices{nullptr, nullptr};
  std::string iLocation;
};

void drainPosted() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(EnclosureWindow, F1AsksForTheWindowsHelpPage) {
  TwoSlots enclosure;
  EncPrpWn window(nullptr);
  window.setEnclosurePropertiesInterface(&enclosure);
  window.planModeThis.setState(1);
  window.initializePart();
  std::vector<int> asked;
  installHelpHook([&](int panel) { asked.push_back(panel); });
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(&window, &f1);
  installHelpHook(nullptr);
  EXPECT_EQ(asked, std::vector<int>{EncPrpWn::kWindowId});
}

TEST(EnclosureWindow, ABurstOfNotificationsRebuildsTheTableOnceAndAGoneWindowNone) {
  TwoSlots enclosure;
  NetworkImages set;
  auto window = std::make_unique<EncPrpWn>(nullptr);
  window->setEnclosurePropertiesInterface(&enclosure);
  window->setManagementSet(&set);
  window->planModeThis.setState(1);
  window->initializePart();
  EncPrpMediator& m = window->mediator();
  EXPECT_EQ(window->findControl<QTreeWidget>(EncPrpWn::kSlotTable)->topLevelItemCount(), 2);
  const int before = m.rebuilds();
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) set.notifyObservers(NetworkImages::topologyEventId);
    set.notifyObservers(INotificationId("NetworkImages::somethingElse"));
  });
  worker.join();
  drainPosted();
  EXPECT_EQ(m.rebuilds(), before + 1);

  // Posted, then the window goes before the GUI thread gets to it.
  set.notifyObservers(NetworkImages::networkChangedId);
  window.reset();
  drainPosted();
  EXPECT_EQ(set.observerCount(), 0U);
}

}  // namespace
}  // namespace kovra
