// The network navigator (View > Network Navigator) driven through the real main window over a
// live set discovered from the simulated agent: it lists the loops, hides, shows and highlights
// them, follows a discovery that merges into the set while it is open, and deletes a missing
// loop after the question (No changes nothing), also while a discovery merges meanwhile, and
// leaves alone a loop that such a merge joined to another or found again while the question
// was up.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/tests/livewindow.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/device/vdevkind.h"
#include "canvas/vnetwork.h"
#include "dialogs/netnav.h"
#include "dialogs/tests/uitest.h"
#include "dialogs/viewnets.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"

namespace kovra {
namespace {

using N = NetworkNavigator;
using V = ViewNetworksWin;

// The two-loop scenario with its blank fillers taken out (their slots are empty), without its
// second adapter, or cabled as one loop through both adapters.
agentsim::Scenario withoutBlanks(bool secondAdapter, bool joined) {
  std::ifstream in(std::string(KOVRA_SOURCE_DIR) + "/resources/scenarios/two-loops-drawer.scn");
  const std::map<std::string, std::string> recabled{{"cable a4.2 ssa0.2", "cable a4.2 ssa1.1"},
                                                    {"cable ssa1.1 b1.1", "cable ssa1.2 b1.1"},
                                                    {"cable b4.2 ssa1.2", "cable b4.2 ssa0.2"}};
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    if (line.find(" blank") != std::string::npos) continue;
    if (!secondAdapter && (line.find("ssa1") != std::string::npos || line.rfind("cable b", 0) == 0))
      continue;
    auto it = recabled.find(line);
    out << (joined && it != recabled.end() ? it->second : line) << '\n';
  }
  return agentsim::Scenario::parse(out.str(), "two-loops-drawer without blanks");
}

QTreeWidget* listOf(QDialog& d) { return findControl<QTreeWidget>(&d, N::kNetworkList); }

int rowOf(QDialog& d, const std::string& name) {
  const auto& rows = static_cast<N&>(d).mediator().rows();
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (rows[k].name == name) return static_cast<int>(k);
  return -1;
}

// The user picks the row with the mouse (a plain click makes it the only selection).
void pick(QDialog& d, const std::string& name) {
  QTreeWidget* list = listOf(d);
  const int row = rowOf(d, name);
  ASSERT_GE(row, 0) << name;
  QTreeWidgetItem* item = list->topLevelItem(row);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  ASSERT_TRUE(item->isSelected());
}

QPushButton* button(QDialog& d, int id) { return findControl<QPushButton>(&d, id); }
void click(QDialog& d, int id) { QTest::mouseClick(button(d, id), Qt::LeftButton); }

bool holds(const StringColl& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The disk views of the network in any of the drawing's stores.
std::size_t diskViewsOf(const Canvas& canvas, Network* network) {
  std::size_t views = 0;
  for (const VNetwork* store :
       {&canvas.visibleStore(), &canvas.hiddenStore(), &canvas.rolledUpStore()})
    for (part* p : store->viewsOfNetwork(network))
      if (p->partType() == PT_VDisk) ++views;
  return views;
}

class NavigatorWindow : public test::LiveWindow {
 protected:
  // Discovers the two loops and answers their names.
  void discoverTwoLoops() {
    serveFile("two-loops-drawer.scn");
    start({"-L"});
    newLiveSet({"127.0.0.2"});
    discover();
    for (Network* n : window->managementSet().networks()) {
      for (Controller* c : n->controllers()) {
        // The first loop first: the second is the one taken away later.
        const std::string name = c->name("127.0.0.2");
        if (name == "ssa0") loops.insert(loops.begin(), n->name());
        if (name == "ssa1") loops.push_back(n->name());
      }
    }
    ASSERT_EQ(loops.size(), 2u);
  }

  // A discovery started from inside a modal window, run to its end there: its progress window
  // opens over that window and closes once the results are merged.
  void rediscoverWhileOpen() {
    const std::size_t before = driver.opened().size();
    const int depth = driver.depth();
    closeProgressWhenDone();
    window->command(410);
    ASSERT_TRUE(test::eventuallyGui([&] {
      return driver.opened().size() > before && driver.depth() == depth &&
             !window->iDiscoveryRunning;
    }));
  }

  // Rediscovers with the navigator open and waits for its list to follow: the name of the loop it
  // lists as missing (empty when none is).
  std::string missingAfterRediscovery(QDialog& d) {
    auto& nav = static_cast<N&>(d);
    const int before = nav.mediator().rebuilds();
    rediscoverWhileOpen();
    EXPECT_TRUE(test::eventuallyGui([&] { return nav.mediator().rebuilds() > before; }));
    std::string missing;
    for (const NetworkContainerObject& row : nav.mediator().rows())
      if (row.missing) missing = row.name;
    return missing;
  }

  // Opens the navigator, picks the loop a rediscovery lists as missing and deletes it: with
  // Delete's question up, `meanwhile` runs and Yes is answered; `after` looks at the navigator
  // before it is closed. Gives the missing loop's name.
  std::string deleteMissingWhileTheQuestionIsUp(
      const std::function<void(const std::string&)>& meanwhile,
      const std::function<void(QDialog&, const std::string&)>& after) {
    std::string missing;
    driver.then([&](QDialog& d) {
      missing = missingAfterRediscovery(d);
      ASSERT_FALSE(missing.empty());
      pick(d, missing);
      ASSERT_TRUE(button(d, N::kDeleteButton)->isEnabled());
      driver.then([&](QDialog& question) {
        meanwhile(missing);
        test::answer(QMessageBox::Yes)(question);
      });
      click(d, N::kDeleteButton);
      after(d, missing);
      click(d, N::kCloseButton);
    });
    window->command(430);
    EXPECT_EQ(driver.depth(), 0);
    EXPECT_EQ(driver.stepsLeft(), 0u);
    return missing;
  }

  StringColl loops;
};

TEST_F(NavigatorWindow, ListsTheLoopsAndHidesShowsAndHighlightsThem) {
  discoverTwoLoops();
  Canvas& canvas = window->canvas();
  const std::string west = loops[0];
  driver.then([&](QDialog& d) {
    auto& nav = static_cast<N&>(d);
    QTreeWidget* list = listOf(d);
    QStringList headings;
    for (int c = 0; c < list->columnCount(); ++c) headings << list->headerItem()->text(c);
    EXPECT_EQ(headings, (QStringList{"Icon", "Name", "State", "Status", "Display"}));
    test::expectColumnsWhole(*list);
    for (const std::string& loop : loops) {
      const int row = rowOf(d, loop);
      ASSERT_GE(row, 0) << loop;
      EXPECT_EQ(list->topLevelItem(row)->text(4), "Visible");
      EXPECT_FALSE(list->topLevelItem(row)->icon(0).isNull());
    }

    pick(d, west);
    EXPECT_TRUE(button(d, N::kHideButton)->isEnabled());
    EXPECT_FALSE(button(d, N::kShowButton)->isEnabled());
    EXPECT_FALSE(button(d, N::kDeleteButton)->isEnabled());  // found by the last discovery
    click(d, N::kHideButton);
    EXPECT_FALSE(holds(canvas.visibleNetworkNames(), west));
    EXPECT_EQ(list->topLevelItem(rowOf(d, west))->text(4), "Hidden");
    EXPECT_TRUE(list->topLevelItem(rowOf(d, west))->isSelected());  // kept by name
    // The buttons follow the row kept selected: it can be shown again at once.
    EXPECT_TRUE(button(d, N::kShowButton)->isEnabled());
    EXPECT_FALSE(button(d, N::kHideButton)->isEnabled());
    click(d, N::kShowButton);
    EXPECT_TRUE(holds(canvas.visibleNetworkNames(), west));
    EXPECT_EQ(list->topLevelItem(rowOf(d, west))->text(4), "Visible");

    pick(d, west);
    click(d, N::kHighlightButton);
    const PartCollection selected = canvas.selection().selectedParts();
    ASSERT_FALSE(selected.empty());
    Network* network = window->managementSet().network(west);
    for (part* p : selected) {
      if (isDeviceViewType(p->partType())) {
        EXPECT_EQ(static_cast<VDevice*>(p)->network(), network);
      }
    }
    EXPECT_GT(nav.mediator().rebuilds(), 3);
    click(d, N::kCloseButton);
  });
  const std::size_t before = driver.opened().size();
  window->command(430);
  ASSERT_EQ(driver.opened().size(), before + 1);
  EXPECT_EQ(driver.opened()[before].className, "kovra::NetworkNavigator");
  EXPECT_EQ(driver.opened()[before].value, 0);
  EXPECT_EQ(driver.depth(), 0);
}

TEST_F(NavigatorWindow, AMissingLoopIsDeletedAfterTheQuestionAlsoWhileADiscoveryMerges) {
  discoverTwoLoops();
  NetworkImages& set = window->managementSet();
  std::string east;  // the loop of the second adapter, as the set names it once missing
  serve(test::withoutSecondLoop());

  driver.then([&](QDialog& d) {
    auto& nav = static_cast<N&>(d);
    // The discovery's merge marks the second loop missing, and the list follows while the
    // navigator is open: the agent no longer reports the second adapter.
    east = missingAfterRediscovery(d);
    ASSERT_FALSE(east.empty());
    const std::string west = loops[0];
    ASSERT_NE(east, west);

    pick(d, west);
    EXPECT_FALSE(button(d, N::kDeleteButton)->isEnabled());  // still found: not deleted
    pick(d, east);
    ASSERT_TRUE(button(d, N::kDeleteButton)->isEnabled());

    // No: nothing changes.
    driver.then(test::answer(QMessageBox::No));
    click(d, N::kDeleteButton);
    EXPECT_NO_THROW(set.network(east));
    EXPECT_GE(rowOf(d, east), 0);

    // Yes, given while a discovery merges its results into the set.
    pick(d, east);
    driver.then([&](QDialog& question) {
      rediscoverWhileOpen();
      test::answer(QMessageBox::Yes)(question);
    });
    click(d, N::kDeleteButton);
    EXPECT_THROW(set.network(east), IException);
    EXPECT_EQ(rowOf(d, east), -1);
    EXPECT_GE(rowOf(d, west), 0);
    EXPECT_TRUE(nav.mediator().observing());
    click(d, N::kCloseButton);
  });
  window->command(430);
  EXPECT_EQ(driver.depth(), 0);
  EXPECT_EQ(driver.stepsLeft(), 0u);
}

TEST_F(NavigatorWindow, AMissingLoopDeletedLeavesTheSetAndTheList) {
  discoverTwoLoops();
  NetworkImages& set = window->managementSet();
  Canvas& canvas = window->canvas();
  serve(test::withoutSecondLoop());
  const std::string east =
      deleteMissingWhileTheQuestionIsUp([](const std::string&) {},
                                        [&](QDialog& d, const std::string& east) {
                                          EXPECT_THROW(set.network(east), IException);
                                          EXPECT_EQ(rowOf(d, east), -1);
                                          EXPECT_GE(rowOf(d, loops[0]), 0);
                                        });
  ASSERT_FALSE(east.empty());
  EXPECT_FALSE(holds(canvas.hiddenNetworkNames(), east));
  EXPECT_EQ(diskViewsOf(canvas, set.network(loops[0])), 4u);
}

TEST_F(NavigatorWindow, ALoopJoinedToAnotherWhileTheQuestionIsUpIsLeftAsItIs) {
  serve(withoutBlanks(true, false));
  start({"-L"});
  newLiveSet({"127.0.0.2"});
  discover();
  NetworkImages& set = window->managementSet();
  Canvas& canvas = window->canvas();
  ASSERT_EQ(set.networks().size(), 2u);
  serve(withoutBlanks(false, false));
  // While the question is up the second adapter comes back on the first one's loop: the
  // discovery's merge makes one network of the two, and the missing one is no more.
  deleteMissingWhileTheQuestionIsUp(
      [&](const std::string& east) {
        serve(withoutBlanks(true, true));
        rediscoverWhileOpen();
        EXPECT_THROW(set.network(east), IException);
      },
      [&](QDialog& d, const std::string& east) {
        EXPECT_EQ(rowOf(d, east), -1);
        EXPECT_TRUE(static_cast<N&>(d).mediator().observing());
      });

  // Nothing was deleted: the joined loop keeps both adapters and all eight disks, and is drawn.
  Network* joined = nullptr;
  for (Network* n : set.networks())
    if (n->controllers().size() == 2) joined = n;
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->physicalDisks().size(), 8u);
  EXPECT_TRUE(holds(canvas.visibleNetworkNames(), joined->name()));
  EXPECT_EQ(diskViewsOf(canvas, joined), 8u);
}

// View > Networks: loops moved to the hidden list are hidden on OK also when one of them left the
// set while the window was open (a missing loop deleted meanwhile): that loop is passed over and
// the move listed after it still happens.
TEST_F(NavigatorWindow, ViewNetworksPassesOverALoopThatLeftTheSetWhileItWasOpen) {
  discoverTwoLoops();
  NetworkImages& set = window->managementSet();
  Canvas& canvas = window->canvas();
  serve(test::withoutSecondLoop());
  rediscoverWhileOpen();
  const std::string west = loops[0];
  std::string east;
  for (Network* n : set.networks())
    if (n->state().iMissing != 0) east = n->name();
  ASSERT_FALSE(east.empty());
  ASSERT_NE(east, west);
  driver.then([&](QDialog& d) {
    auto* viewList = findControl<QListWidget>(&d, V::kViewListBox);
    for (const std::string& name : {east, west}) {
      const auto found = viewList->findItems(QString::fromStdString(name), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << name;
      QTest::mouseClick(viewList->viewport(), Qt::LeftButton, {},
                        viewList->visualItemRect(found.front()).center());
      QTest::mouseClick(findControl<QAbstractButton>(&d, V::kHideButton), Qt::LeftButton);
    }
    driver.then(test::answer(QMessageBox::Yes));
    canvas.deleteNetworks({east});
    EXPECT_THROW(set.network(east), IException);
    QTest::mouseClick(findControl<QAbstractButton>(&d, V::kOKButton), Qt::LeftButton);
  });
  window->command(432);
  EXPECT_EQ(driver.depth(), 0);
  EXPECT_EQ(driver.stepsLeft(), 0u);
  EXPECT_TRUE(holds(canvas.hiddenNetworkNames(), west));
  EXPECT_FALSE(holds(canvas.visibleNetworkNames(), west));
}

TEST_F(NavigatorWindow, AMissingLoopFoundAgainWhileTheQuestionIsUpIsNotDeleted) {
  discoverTwoLoops();
  NetworkImages& set = window->managementSet();
  Canvas& canvas = window->canvas();
  serve(test::withoutSecondLoop());
  // While the question is up the agent reports the second adapter again: the discovery's merge
  // finds the loop under its own name.
  const std::string east = deleteMissingWhileTheQuestionIsUp(
      [&](const std::string&) {
        serveFile("two-loops-drawer.scn");
        rediscoverWhileOpen();
      },
      [&](QDialog& d, const std::string& east) {
        const int row = rowOf(d, east);
        ASSERT_GE(row, 0);
        const NetworkContainerObject& listed =
            static_cast<N&>(d).mediator().rows()[static_cast<std::size_t>(row)];
        EXPECT_FALSE(listed.missing);
        EXPECT_EQ(listed.displayText, "Visible");
      });

  // The loop found again keeps its adapter, its four disks and their views.
  Network* found = set.network(east);
  EXPECT_EQ(found->controllers().size(), 1u);
  EXPECT_EQ(found->physicalDisks().size(), 4u);
  EXPECT_TRUE(holds(canvas.visibleNetworkNames(), east));
  EXPECT_EQ(diskViewsOf(canvas, found), 4u);
}

}  // namespace
}  // namespace kovra
