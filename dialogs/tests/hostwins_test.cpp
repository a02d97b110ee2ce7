// The hosts, host properties and logical-disk windows, driven with QTest over sets discovered
// from the simulated agent and over a planned set.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <future>

#include "agent/llaccess.h"
#include "core/resattrs.h"
#include "dialogs/base/gathmsg.h"
#include "dialogs/base/modal.h"
#include "dialogs/facades/hostsmed.h"
#include "dialogs/hostswin.h"
#include "dialogs/props/hostprop.h"
#include "dialogs/props/ldprop.h"
#include "dialogs/testing/modaldriver.h"
#include "dialogs/tests/uitest.h"
#include "discover/tests/simfixture.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "mset/tests/planset.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

using kovra::test::eventuallyGui;
using kovra::test::ModalDriver;

QString text(QWidget& w, int id) {
  if (auto* label = kovra::findControl<QLabel>(&w, id)) return label->text();
  return "<no label " + QString::number(id) + ">";
}

QStringList items(QWidget& w, int id) {
  QStringList out;
  auto* list = kovra::findControl<QListWidget>(&w, id);
  for (int i = 0; list && i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

void click(QWidget& w, int id) {
  auto* button = kovra::findControl<QPushButton>(&w, id);
  ASSERT_NE(button, nullptr) << id;
  ASSERT_TRUE(button->isEnabled()) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

void selectItem(QWidget& w, int id, const QString& itemText) {
  auto* list = kovra::findControl<QListWidget>(&w, id);
  auto found = list->findItems(itemText, Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty()) << itemText.toStdString();
  QRect r = list->visualItemRect(found.front());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

StringColl sorted(StringColl names) {
  std::sort(names.begin(), names.end());
  return names;
}

class HostWindows : public SimulatedHosts {
 protected:
  void discoverSharedLoop(const std::string& extra = "") {
    std::ifstream shipped(scenarioPath("shared-loop.scn"));
    std::stringstream scenario;
    scenario << shipped.rdbuf() << extra;
    serve(agentsim::Scenario::parse(scenario.str()));
    openSet({"127.0.0.2", "127.0.0.3"});
    ASSERT_NE(discover(), nullptr);
    set->processDiscoverResults();
  }
  std::string lamp(PhysicalDisk& disk) {
    LLAccess agent("127.0.0.2", true, nullptr);
    std::unique_ptr<ResourceAttrs> now = agent.getBaseAttributes(disk.resourceId(), true);
    return now ? now->attributes().elementWithKey("RDE_Identify").valueString() : "?";
  }
};

using W = MSHostsWin;

// The hosts window over a set as its opener makes it ready.
struct HostsWindowOnSet {
  explicit HostsWindowOnSet(NetworkImages& set) : owner(set), win(owner, nullptr) {
    orphans = set.orphans();
    win.mediator().setHosts(set.hostNames());
    win.mediator().setOrphans(orphans);
    win.initializePart();
  }
  SetHostsOwner owner;
  MSHostsWin win;
  StringColl orphans;
};

TEST_F(HostWindows, TheHostsWindowAddsValidatedHostsAndCancelPutsTheSetBack) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2"});
  const StringColl before = set->hostNames();
  HostsWindowOnSet opened(*set);
  MSHostsWin& win = opened.win;
  ModalDriver driver;
  driver.then([&](QDialog&) {
    EXPECT_EQ(items(win, W::kHostsList), QStringList{"127.0.0.2"});
    EXPECT_FALSE(win.findControl(W::kAddButton)->isEnabled());
    QTest::keyClicks(win.findControl(W::kNameField), "127.0.0.3");
    click(win, W::kAddButton);
    // The agent is asked in the background: the name joins the list when it has answered.
    ASSERT_TRUE(eventuallyGui([&] { return !win.checking(); }));
    EXPECT_EQ(items(win, W::kHostsList), (QStringList{"127.0.0.2", "127.0.0.3"}));
    // No agent answers a name that resolves nowhere: the error box, and the list stays as it
    // was.
    QTest::keyClicks(win.findControl(W::kNameField), "no-such-host.invalid");
    click(win, W::kAddButton);
    ASSERT_TRUE(eventuallyGui([&] { return !win.checking(); }));
    EXPECT_EQ(items(win, W::kHostsList).size(), 2);
    selectItem(win, W::kHostsList, "127.0.0.2");  // no devices yet: an orphan
    click(win, W::kDeleteButton);
    EXPECT_EQ(items(win, W::kHostsList), QStringList{"127.0.0.3"});
    click(win, W::kCancelButton);
  });
  EXPECT_EQ(runModal(win, nullptr, 0), QDialog::Rejected);
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[1].className, "QMessageBox");
  EXPECT_FALSE(win.oKPressed.state());
  EXPECT_EQ(win.mediator().addedHosts(), StringColl{"127.0.0.3"});
  EXPECT_EQ(win.mediator().deletedHosts(), StringColl{"127.0.0.2"});
  rollBackHosts(*set, win.mediator().addedHosts());
  EXPECT_EQ(sorted(set->hostNames()), sorted(before));
}

// Enter in the name field adds the typed name and leaves the window open; Enter with the field
// empty is OK, which adds a name still typed before it closes.
TEST_F(HostWindows, EnterInTheNameFieldAddsTheNameAndOkAddsANameStillTyped) {
  serveFile("shared-loop.scn");
  openSet({});
  {
    HostsWindowOnSet opened(*set);
    MSHostsWin& win = opened.win;
    ModalDriver driver;
    driver.then([&](QDialog&) {
      QWidget* field = win.findControl(W::kNameField);
      QTest::keyClicks(field, "127.0.0.2");
      QTest::keyClick(field, Qt::Key_Return);
      EXPECT_TRUE(win.isVisible());
      // The agent is asked in the background: the field is empty at once for the next name.
      ASSERT_TRUE(eventuallyGui([&] { return !win.checking(); }));
      EXPECT_EQ(items(win, W::kHostsList), QStringList{"127.0.0.2"});
      EXPECT_TRUE(static_cast<QLineEdit*>(field)->text().isEmpty());
      QTest::keyClicks(field, "127.0.0.3");
      click(win, W::kOkButton);
    });
    EXPECT_EQ(runModal(win, nullptr, 0), QDialog::Accepted);
    EXPECT_TRUE(win.oKPressed.state());
    EXPECT_EQ(sorted(set->hostNames()), (StringColl{"127.0.0.2", "127.0.0.3"}));
    EXPECT_EQ(sorted(win.mediator().addedHosts()), (StringColl{"127.0.0.2", "127.0.0.3"}));
  }

  // A name that cannot be added keeps the window open with its error; Enter on the empty field
  // then closes it as OK.
  HostsWindowOnSet again(*set);
  ModalDriver second;
  second.then([&](QDialog&) {
    QWidget* field = again.win.findControl(W::kNameField);
    QTest::keyClicks(field, "127.0.0.2");
    click(again.win, W::kOkButton);
    ASSERT_TRUE(eventuallyGui([&] { return !again.win.checking(); }));
    EXPECT_TRUE(again.win.isVisible());
    static_cast<QLineEdit*>(field)->clear();
    QTest::keyClick(field, Qt::Key_Return);
  });
  EXPECT_EQ(runModal(again.win, nullptr, 0), QDialog::Accepted);
  ASSERT_EQ(second.opened().size(), 2u);
  EXPECT_EQ(second.opened()[1].className, "QMessageBox");
  EXPECT_EQ(sorted(set->hostNames()), (StringColl{"127.0.0.2", "127.0.0.3"}));
}

TEST_F(HostWindows, OkTellsTheOpenerWhatToDiscoverAndADiscoveredHostCannotGo) {
  discoverSharedLoop();
  HostsWindowOnSet opened(*set);
  MSHostsWin& win = opened.win;
  ModalDriver driver;
  driver.then([&](QDialog&) {
    selectItem(win, W::kHostsList, "127.0.0.2");
    EXPECT_FALSE(win.findControl(W::kDeleteButton)->isEnabled()) << "it has adapters";
    QWidget* topology = win.findControl(W::kTopologyRadio);
    QTest::mouseClick(topology, Qt::LeftButton, {}, QPoint(6, topology->height() / 2));
    click(win, W::kOkButton);
  });
  EXPECT_EQ(runModal(win, nullptr, 0), QDialog::Accepted);
  EXPECT_TRUE(win.oKPressed.state());
  EXPECT_FALSE(win.fullDiscoverSelected());
  EXPECT_TRUE(win.mediator().addedHosts().empty());
}

TEST_F(HostWindows, TheHostPropertiesShowWhatTheHostSees) {
  discoverSharedLoop();
  ModalDriver driver;
  using H = HostPropertiesWindow;
  driver.then([&](QDialog& d) {
    EXPECT_EQ(text(d, H::kName), "127.0.0.2");
    EXPECT_EQ(items(d, H::kAdapters).size(), 1);
    EXPECT_EQ(items(d, H::kDisks).size(), 4);
    ASSERT_EQ(items(d, H::kLogicalDisks).size(), 1);
    EXPECT_TRUE(items(d, H::kLogicalDisks)[0].startsWith("hdisk1"));
    auto* notebook = kovra::findControl<QTabWidget>(&d, H::kNotebook);
    EXPECT_EQ(notebook->count(), 4);
    // Every page's tab shows: none is reached by scrolling the tabs.
    EXPECT_GE(notebook->tabBar()->width(), notebook->tabBar()->sizeHint().width());
    click(d, H::kOkButton);
  });
  showHostProperties(*set, "127.0.0.2", nullptr);
  showHostProperties(*set, "127.0.0.9", nullptr);  // unknown: the failure box
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[0].value, 1);
  EXPECT_EQ(driver.opened()[1].title, resourceText(18205));
}

TEST_F(HostWindows, IdentifyLightsTheMembersAndClosingTheWindowSwitchesThemOff) {
  discoverSharedLoop();
  LogicalDisk* r5 = set->logicalDisk("hdisk1");
  ASSERT_NE(r5, nullptr);
  PhysicalDisk* member = *r5->physicalDisks().begin();
  ModalDriver driver;
  using L = LogicalDiskPropWin;
  std::string lampWhileOpen;
  driver.then([&](QDialog& d) {
    EXPECT_EQ(text(d, L::kName), "hdisk1");
    EXPECT_EQ(text(d, L::kHost), "127.0.0.2");
    EXPECT_EQ(text(d, L::kRaid), "5");
    EXPECT_EQ(items(d, L::kDisks).size(), 4);
    click(d, L::kIdentifyButton);
    lampWhileOpen = lamp(*member);
    d.close();  // by the frame: still switched off
  });
  showLogicalDiskProperties(*set, "127.0.0.2", "hdisk1", nullptr);
  ASSERT_EQ(driver.opened().size(), 1u) << "fully gathered: no refresh first";
  EXPECT_EQ(lampWhileOpen, "1");
  EXPECT_EQ(lamp(*member), "0");
}

// Each host's logical-disk window over the shared loop: the array the second host sees through
// the first host's adapter opens with its properties under that host's names, and the real state
// reads as a state's name, not its code.
TEST_F(HostWindows, EachHostsLogicalDiskWindowShowsItsPropertiesAndTheStateByName) {
  discoverSharedLoop();
  using L = LogicalDiskPropWin;
  struct Case {
    const char* host;
    const char* disk;
    StringColl members;
  } const cases[] = {{"127.0.0.2", "hdisk1", {"d3", "d4", "hdisk2", "hdisk3"}},
                     {"127.0.0.3", "r5", {"d3", "d4", "hdisk10", "hdisk11"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    ModalDriver driver;
    QString name, host, realState;
    StringColl members;
    driver.then([&](QDialog& d) {
      name = text(d, L::kName);
      host = text(d, L::kHost);
      realState = text(d, L::kRealState);
      for (const QString& item : items(d, L::kDisks)) members.push_back(item.toStdString());
      click(d, L::kOkButton);
    });
    showLogicalDiskProperties(*set, c.host, c.disk, nullptr);
    ASSERT_EQ(driver.opened().size(), 1u) << driver.opened().back().text;
    EXPECT_EQ(driver.opened()[0].className, "kovra::LogicalDiskPropWin");
    EXPECT_EQ(name.toStdString(), c.disk);
    EXPECT_EQ(host.toStdString(), c.host);
    EXPECT_EQ(sorted(members), c.members);
    EXPECT_FALSE(realState.isEmpty());
    EXPECT_TRUE(std::any_of(realState.begin(), realState.end(), [](QChar ch) {
      return ch.isLetter();
    })) << realState.toStdString();
  }
}

TEST_F(HostWindows, RefreshWhileTheAgentIsSlowShowsTheGatherMessageAndEndsCleanly) {
  discoverSharedLoop("fault 127.0.0.2 delay 150 proc=15\n");
  ModalDriver driver;
  using L = LogicalDiskPropWin;
  driver.then([&](QDialog& d) {
    click(d, L::kRefreshButton);
    EXPECT_EQ(text(d, L::kRaid), "5");
    click(d, L::kOkButton);
  });
  driver.then([](QDialog&) {});  // the gather window: the worker closes it
  showLogicalDiskProperties(*set, "127.0.0.2", "hdisk1", nullptr);
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[1].className, "kovra::gatherMessage");
  EXPECT_EQ(driver.opened()[1].title, resourceText(15602));
  EXPECT_EQ(driver.depth(), 0);
}

TEST(GatherWindow, ADoneBeforeTheModalRunStillClosesItAndAFailureIsReported) {
  ModalDriver driver;
  driver.then([](QDialog&) {});  // left to the worker
  EXPECT_TRUE(refreshWithMessage(nullptr, 15602, 15600, 15601, [] {}));
  driver.then([](QDialog&) {});
  EXPECT_FALSE(
      refreshWithMessage(nullptr, 15602, 15600, 15601, [] { throw IAccessError("agent gone"); }));
  ASSERT_EQ(driver.opened().size(), 3u);
  EXPECT_EQ(driver.opened()[2].text, resourceText(15601));
}

// Stands in for a window lock that lets events through while it registers a window: the gather
// window's "done" is then delivered before its modal run has started. Two event-loop turns into
// the run, the test ends it itself if the window has not.
class EventsWhilePushing : public ModalLockHook, public QObject {
 public:
  EventsWhilePushing() : iScope(this) {}
  Token push(QWidget* window, int) override {
    auto* gather = qobject_cast<gatherMessage*>(window);
    if (gather) pushed.set_value();
    while (gather && !gather->closeRequested()) QCoreApplication::processEvents();
    window->installEventFilter(this);
    return 1;
  }
  void pop(Token) override {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* window = static_cast<QDialog*>(watched);
    QMetaObject::invokeMethod(
        window,
        [this, window] {
          runStarted = true;
          QMetaObject::invokeMethod(
              window,
              [this, window] {
                rejectedByTest = true;
                window->reject();
              },
              Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return false;
  }
  bool runStarted = false;
  bool rejectedByTest = false;
  std::promise<void> pushed;

 private:
  ScopedModalLockHook iScope;
};

TEST(GatherWindow, ADoneDeliveredBeforeTheModalRunStartsEndsTheRun) {
  EventsWhilePushing hook;
  std::future<void> pushed = hook.pushed.get_future();
  // The job ends only once the window is being registered, so its modal run is certain to come.
  EXPECT_TRUE(refreshWithMessage(nullptr, 15602, 15600, 15601, [&] { pushed.wait(); }));
  EXPECT_TRUE(hook.runStarted);
  EXPECT_FALSE(hook.rejectedByTest) << "the run waited for someone else to end it";
}

struct PlanWindows : kovra::test::PlanSetFixture {};

TEST_F(PlanWindows, APlannedHostShowsItsDevicesByUniqueIdWithoutALogicalDiskPage) {
  ModalDriver driver;
  using H = HostPropertiesWindow;
  driver.then([&](QDialog& d) {
    EXPECT_EQ(items(d, H::kAdapters),
              (QStringList{QString::fromStdString(adapters[0]->uniqueId()),
                           QString::fromStdString(adapters[2]->uniqueId())}));
    EXPECT_EQ(kovra::findControl<QTabWidget>(&d, H::kNotebook)->count(), 3);
    d.accept();
  });
  showHostProperties(set, "alpha.example", nullptr);
  EXPECT_EQ(driver.opened().size(), 1u);
}

TEST_F(PlanWindows, ThePlannedHostsWindowAddsAndCancelRestoresExactly) {
  const StringColl before = set.hostNames();
  SetHostsOwner owner(set);
  MSHostsWin win(owner, nullptr);
  win.mediator().setHosts(set.hostNames());
  win.initializePart();
  ModalDriver driver;
  driver.then([&](QDialog&) {
    EXPECT_FALSE(win.findControl(W::kFullRadio)->isEnabled());
    QTest::keyClicks(win.findControl(W::kNameField), "gamma");
    click(win, W::kAddButton);
    selectItem(win, W::kHostsList, "beta.example");
    click(win, W::kDeleteButton);
    win.reject();
  });
  runModal(win, nullptr, 0);
  EXPECT_EQ(sorted(win.mediator().hosts()), sorted({"alpha.example", "gamma"}));
  rollBackHosts(set, win.mediator().addedHosts());
  EXPECT_EQ(sorted(set.hostNames()), sorted(before));
}

}  // namespace
}  // namespace discovertest
