// The network navigator over a plan of its own: the plan's columns and buttons, a burst of the
// set's notifications from another thread rebuilds the list once, a rebuild posted to a window
// that has gone is dropped, and Delete acts on the networks by name, each after its question.
#include "dialogs/netnav.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <thread>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "canvas/vnetwork.h"
#include "model/disk/physdisk.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "mset/netimage.h"

namespace kovra {
namespace {

using N = NetworkNavigator;

void drainPosted() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A plan of `count` loops, each an adapter and a disk.
struct Plan {
  explicit Plan(int count) {
    canvas = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, nullptr);
    canvas->setQuestionHandler([this](int, int) {
      ++questions;
      if (onQuestion) onQuestion();
      return answer;
    });
    canvas->newManagementSet();
    NetworkImages& set = canvas->managementSet();
    for (int n = 0; n < count; ++n) {
      auto* a = new IntController(set);
      auto* d = new PhysicalDisk(set);
      a->makeConnection(1, d, 1);
      d->makeConnection(2, a, 2);
    }
    set.resolveStorageNetworks();
  }
  std::unique_ptr<N> open() {
    auto window = std::make_unique<N>(nullptr);
    window->setKovraCanvasThis(canvas.get());
    window->planModeThis.setState(1);
    window->initializePart();
    return window;
  }
  std::unique_ptr<Canvas> canvas;
  int questions = 0;
  bool answer = true;
  std::function<void()> onQuestion;
};

QStringList headings(QTreeWidget* list) {
  QStringList h;
  for (int c = 0; c < list->columnCount(); ++c) h << list->headerItem()->text(c);
  return h;
}

void select(QTreeWidget* list, std::initializer_list<int> rows) {
  list->clearSelection();
  for (int r : rows) list->topLevelItem(r)->setSelected(true);
}

bool enabled(N& w, int id) { return w.findControl<QPushButton>(id)->isEnabled(); }

TEST(NetworkNavigator, APlanListsItsNetworksWithThePlanColumnsAndButtons) {
  Plan plan(3);
  auto window = plan.open();
  auto* list = window->findControl<QTreeWidget>(N::kNetworkList);
  EXPECT_EQ(headings(list), (QStringList{"Icon", "Name", "State", "Display"}));
  ASSERT_EQ(list->topLevelItemCount(), 3);  // the empty default network is left out
  for (const NetworkContainerObject& row : window->mediator().rows()) {
    EXPECT_EQ(row.icon, 9301);
    EXPECT_EQ(row.displayText, "Hidden");  // nothing has been drawn
  }
  for (int id : {N::kHighlightButton, N::kPropertiesButton, N::kShowButton, N::kHideButton,
                 N::kDeleteButton})
    EXPECT_FALSE(enabled(*window, id)) << id;
  select(list, {0, 2});
  EXPECT_TRUE(enabled(*window, N::kHighlightButton));
  EXPECT_FALSE(enabled(*window, N::kPropertiesButton));  // two rows
  EXPECT_TRUE(enabled(*window, N::kShowButton));
  EXPECT_FALSE(enabled(*window, N::kHideButton));   // all hidden
  EXPECT_TRUE(enabled(*window, N::kDeleteButton));  // any plan network
}

TEST(NetworkNavigator, ABurstOfNotificationsRebuildsTheListOnceAndAGoneWindowNone) {
  Plan plan(2);
  auto window = plan.open();
  NetworkImages& set = plan.canvas->managementSet();
  NetworkNavigatorMediator& m = window->mediator();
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

TEST(NetworkNavigator, DeleteAsksForEachNetworkAndFindsEachAgainByName) {
  Plan plan(3);
  auto window = plan.open();
  NetworkImages& set = plan.canvas->managementSet();
  auto* list = window->findControl<QTreeWidget>(N::kNetworkList);
  const std::string first = window->mediator().rows()[0].name;
  const std::string second = window->mediator().rows()[1].name;
  const std::string third = window->mediator().rows()[2].name;

  // No: nothing changes, and the rows of the same names are selected again.
  select(list, {0, 1});
  plan.answer = false;
  window->findControl<QPushButton>(N::kDeleteButton)->click();
  EXPECT_EQ(plan.questions, 2);
  EXPECT_EQ(set.networks().size(), 3u);
  EXPECT_EQ(window->mediator().selectedNets(), (StringColl{first, second}));
  EXPECT_EQ(list->selectedItems().size(), 2);
  EXPECT_TRUE(enabled(*window, N::kDeleteButton));  // the same rows, ready to act on again

  // Yes, while the first question is up the second network is renamed and the list rebuilt:
  // the delete acts on the names taken before, and a name the set no longer holds is skipped.
  select(list, {0, 1});
  plan.answer = true;
  bool renamed = false;
  plan.onQuestion = [&] {
    if (std::exchange(renamed, true)) return;
    set.network(second)->setName("Renamed");
    set.notifyObservers(NetworkImages::networkChangedId);
    drainPosted();
  };
  window->findControl<QPushButton>(N::kDeleteButton)->click();
  EXPECT_EQ(plan.questions, 3);  // the renamed one was not asked for
  StringColl listed;
  for (const NetworkContainerObject& row : window->mediator().rows()) listed.push_back(row.name);
  EXPECT_EQ(listed, (StringColl{first, "Renamed", third}));  // no views here: the models stay
  EXPECT_TRUE(window->mediator().observing());
}

// A plan's default network holds what is not cabled yet; drawn, it cannot be hidden, alone or
// picked with another network, while a drawn network of its own can.
TEST(NetworkNavigator, ThePlansDefaultNetworkCannotBeHidden) {
  Plan plan(1);
  NetworkImages& set = plan.canvas->managementSet();
  auto* loose = new PhysicalDisk(set);
  ASSERT_EQ(loose->network(), set.defaultNetwork());
  int x = 100;
  for (Network* network : set.networks()) {
    std::vector<PhysicalDevice*> devices;
    for (Controller* c : network->controllers()) devices.push_back(c);
    for (PhysicalDisk* d : network->physicalDisks().elements()) devices.push_back(d);
    for (PhysicalDevice* device : devices) {
      plan.canvas->visibleStore().addBitmapShown(
          *newDeviceView(*device, {x, 100}, *plan.canvas, true));
      x += 100;
    }
  }
  auto window = plan.open();
  auto* list = window->findControl<QTreeWidget>(N::kNetworkList);
  const auto& rows = window->mediator().rows();
  ASSERT_EQ(rows.size(), 2u);
  const int fallback = rows[0].isDefault ? 0 : 1;
  const int own = 1 - fallback;
  ASSERT_TRUE(rows[fallback].isDefault);
  for (const NetworkContainerObject& row : rows) EXPECT_FALSE(row.isHidden) << row.name;

  select(list, {own});
  EXPECT_TRUE(enabled(*window, N::kHideButton));
  select(list, {fallback});
  EXPECT_FALSE(enabled(*window, N::kHideButton));
  EXPECT_TRUE(enabled(*window, N::kHighlightButton));
  select(list, {own, fallback});
  EXPECT_FALSE(enabled(*window, N::kHideButton));
}

}  // namespace
}  // namespace kovra
