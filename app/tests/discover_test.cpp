// A discovery started from the real main window against the simulated agent: the window keeps
// turning while it runs, its progress window follows it and the results reach the set; a
// discovery that cannot reach any agent ends and frees the window again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <iterator>

#include "app/tests/livewindow.h"
#include "app/tests/ownnetwork.h"
#include "canvas/canvas.h"
#include "canvas/device/vdisk.h"
#include "dialogs/base/builder.h"
#include "dialogs/base/notice.h"
#include "dialogs/events/discprog.h"
#include "dialogs/hostswin.h"
#include "dialogs/props/dkprop.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using test::adaptersIn;
using test::eventuallyGui;

class DiscoveryFromTheWindow : public test::LiveWindow {
 protected:
  // A live window with a new set of these hosts.
  void openLive(const std::vector<std::string>& hosts) {
    start({"-L"});
    newLiveSet(hosts);
    before = driver.opened().size();
  }

  std::size_t before = 0;  // windows opened before the discovery
};

TEST_F(DiscoveryFromTheWindow, RunsWhileTheWindowTurnsAndItsResultsReachTheSet) {
  serveFile("shared-loop.scn");
  openLive({"127.0.0.2", "127.0.0.3"});
  closeProgressWhenDone(3);
  window->command(410);
  EXPECT_TRUE(window->iDiscoveryRunning);
  window->command(404);  // a second discovery is not started meanwhile
  ASSERT_TRUE(
      eventuallyGui([&] { return driver.opened().size() > before && driver.depth() == 0; }));
  EXPECT_EQ(driver.opened()[before].className, "kovra::discoverProgressWindow");
  EXPECT_EQ(driver.opened().size(), before + 1);
  EXPECT_EQ(turnsWhileOpen, 3);
  EXPECT_FALSE(window->iDiscoveryRunning);
  EXPECT_EQ(adaptersIn(window->managementSet()), 2u);
  // ... and are drawn: a view for each of the loop's devices.
  EXPECT_FALSE(window->canvas().visibleStore().bitmaps().empty());
  // A complete discovery with full attributes marks 410.
  EXPECT_TRUE(window->commandAction(410)->isChecked());
  EXPECT_FALSE(window->commandAction(404)->isChecked());
  // The monitor was opened by the start of the discovery.
  EXPECT_TRUE(eventuallyGui([&] { return !window->iEventMonitor.isNull(); }));
}

// Work on the window's thread keeps the window painted and shows how far it is: the gauge in
// the status bar is painted while what a discovery found is drawn and while Edit > Re-layout runs
// (both run to their end without the event loop turning: what was queued meanwhile runs after),
// and the gauge goes when the work ends.
TEST_F(DiscoveryFromTheWindow, DrawingAndRelayoutKeepTheWindowPaintedAndShowTheirProgress) {
  serveFile("two-loops-drawer.scn");
  openLive({"127.0.0.2"});
  window->show();  // painted as a person sees it
  window->workGauge().setDelay(std::chrono::milliseconds(0));
  struct Watch : QObject {
    AppWindow* window = nullptr;
    int paints = 0;
    bool queuedRanDuringWork = false;
    bool queuedRan = false;
    bool inWork = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::Paint) return false;
      ++paints;
      if (paints == 1)
        QMetaObject::invokeMethod(
            window, [this] { queuedRan = true, queuedRanDuringWork = inWork; },
            Qt::QueuedConnection);
      return false;
    }
  } watch;
  watch.window = window.get();
  QProgressBar& gauge = window->workGauge().gauge();
  gauge.installEventFilter(&watch);

  discover();
  EXPECT_GT(watch.paints, 0);
  EXPECT_FALSE(gauge.isVisible());
  ASSERT_FALSE(window->canvas().visibleStore().bitmaps().empty());

  watch.paints = 0;
  watch.queuedRan = false;
  watch.inWork = true;
  window->command(225);
  watch.inWork = false;
  EXPECT_GT(watch.paints, 0);
  EXPECT_FALSE(gauge.isVisible());
  EXPECT_TRUE(eventuallyGui([&] { return watch.queuedRan; }));
  EXPECT_FALSE(watch.queuedRanDuringWork);
  gauge.removeEventFilter(&watch);
}

// The merge of a rediscovery runs on the window's thread and changes the set as it goes: the
// gauge is painted while it runs, but nothing of the drawing, which shows the set, until the
// merge is over.
TEST_F(DiscoveryFromTheWindow, ARediscoverysMergeShowsItsProgressWithoutPaintingTheDrawing) {
  serveFile("two-loops-drawer.scn");
  openLive({"127.0.0.2"});
  window->show();
  window->workGauge().setDelay(std::chrono::milliseconds(0));
  discover();
  ASSERT_FALSE(window->canvas().visibleStore().bitmaps().empty());
  struct Watch : QObject {
    const NetworkImages* set = nullptr;
    int gaugePaintsMerging = 0;
    int drawingPaintsMerging = 0;
    int drawingPaints = 0;
    QObject* gauge = nullptr;
    QWidget* drawing = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
      // As the gauge comes up the drawing has a repaint pending, as it has whenever the merge
      // changes what a view shows.
      if (watched == gauge && event->type() == QEvent::Show && set->merging()) drawing->update();
      if (event->type() != QEvent::Paint) return false;
      if (watched == gauge) {
        gaugePaintsMerging += set->merging() ? 1 : 0;
      } else {
        ++drawingPaints;
        drawingPaintsMerging += set->merging() ? 1 : 0;
      }
      return false;
    }
  } watch;
  watch.set = &window->managementSet();
  QProgressBar& gauge = window->workGauge().gauge();
  watch.gauge = &gauge;
  watch.drawing = &window->canvas().drawingArea();
  gauge.installEventFilter(&watch);
  window->canvas().drawingArea().installEventFilter(&watch);

  discover();
  EXPECT_GT(watch.gaugePaintsMerging, 0) << "the gauge shows the merge";
  EXPECT_EQ(watch.drawingPaintsMerging, 0) << "the drawing waits for the merge's end";
  EXPECT_FALSE(gauge.isVisible());
  EXPECT_TRUE(eventuallyGui([&] { return watch.drawingPaints > 0; }))
      << "the drawing is painted again once the merge is over";
  window->canvas().drawingArea().removeEventFilter(&watch);
  gauge.removeEventFilter(&watch);
}

// The disk window as the user opens it on a discovered disk: what the agent reports shows by
// name and with its unit; Diagnostics answers; Refresh keeps the location typed and the host
// chosen; Identify says the lamp is lit.
TEST_F(DiscoveryFromTheWindow, TheDiskWindowShowsWhatTheAgentReportsAndKeepsWhatWasTyped) {
  using D = DiskPropWin;
  serveFile("shared-loop.scn");
  openLive({"127.0.0.2", "127.0.0.3"});
  discover(410);
  VDisk* disk = nullptr;
  for (part* p : window->canvas().visibleStore().bitmaps()) {
    auto* view = dynamic_cast<VDisk*>(p);
    if (view && view->name("127.0.0.2") == "hdisk2") disk = view;
  }
  ASSERT_NE(disk, nullptr);
  auto text = [](std::uint32_t id) { return QString::fromStdString(resourceText(id)); };
  const std::size_t opened = driver.opened().size();
  driver.then([&](QDialog& d) {
    auto label = [&](int id) { return findControl<QLabel>(&d, id)->text(); };
    auto* host = findControl<QComboBox>(&d, D::kHost);
    auto chooseHost = [&](const QString& name) {
      const int at = host->findText(name);
      ASSERT_GE(at, 0);
      host->setCurrentIndex(at);
      host->activated(at);
    };
    chooseHost("127.0.0.2");
    EXPECT_EQ(label(D::kCapacity), "9100" + text(15570));
    EXPECT_EQ(label(D::kStatus), text(12047));
    EXPECT_EQ(label(D::kPrimary), "ssa0");
    EXPECT_EQ(label(D::kRealState), text(12023));
    EXPECT_EQ(label(D::kUse), text(12211));
    EXPECT_EQ(label(D::kSerial), "SN200001");
    QTest::mouseClick(findControl<QPushButton>(&d, D::kDiagnosticsButton), Qt::LeftButton);
    auto* location = findControl<QLineEdit>(&d, D::kLocation);
    location->setText("rack 4, shelf 1");
    chooseHost("127.0.0.3");
    driver.then([](QDialog&) {});  // the gathering message of Refresh
    QTest::mouseClick(findControl<QPushButton>(&d, D::kRefreshButton), Qt::LeftButton);
    EXPECT_EQ(location->text(), "rack 4, shelf 1");
    EXPECT_EQ(host->currentText(), "127.0.0.3");
    EXPECT_EQ(label(D::kName), "hdisk10");
    auto* identify = findControl<QPushButton>(&d, D::kIdentifyButton);
    QTest::mouseClick(identify, Qt::LeftButton);
    EXPECT_EQ(identify->text(), text(17903));
    EXPECT_FALSE(identify->isEnabled());
    d.reject();
  });
  disk->showProperties({0, 0}, false);
  ASSERT_GE(driver.opened().size(), opened + 3);
  EXPECT_EQ(driver.opened()[opened].className, "kovra::DiskPropWin");
  EXPECT_EQ(driver.opened()[opened + 1].text, resourceText(7825));
}

TEST_F(DiscoveryFromTheWindow, ADiscoveryReachingNoAgentEndsAndFreesTheWindow) {
  // A name that resolves nowhere: no agent can answer it, whatever other tests serve meanwhile
  // through the same port mapper.
  openLive({"no-such-host.invalid"});
  closeProgressWhenDone();
  window->command(404);
  ASSERT_TRUE(
      eventuallyGui([&] { return driver.opened().size() > before && driver.depth() == 0; }));
  EXPECT_FALSE(window->iDiscoveryRunning);
  EXPECT_FALSE(window->managementSet().discoverRunning());
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(adaptersIn(window->managementSet()), 0u);
  // The window takes the next discovery.
  window->managementSet().removeHost("no-such-host.invalid");
  ASSERT_NE(window->managementSet().addHost("127.0.0.2"), nullptr);
  serveFile("shared-loop.scn");
  closeProgressWhenDone();
  window->command(410);
  ASSERT_TRUE(
      eventuallyGui([&] { return driver.opened().size() == before + 2 && driver.depth() == 0; }));
  EXPECT_EQ(adaptersIn(window->managementSet()), 1u);
}

// A discovery in which hosts cannot be asked says which and why, in its window and in the event
// log, and one in which calls failed for good says how many and through which host; it shows its
// tick only when nothing failed: one host refused, a host whose listings fail, no host
// answering, and every host answering.
TEST_F(DiscoveryFromTheWindow,
       TheEndSaysWhichHostsCouldNotBeAskedAndWhyAndTicksOnlyWhenNothingFailed) {
  struct Case {
    const char* name;
    const char* fault;  // nullptr: no agent at all (the agent is served only once, first)
    std::vector<std::string> leftOut;
    const char* failedThrough = nullptr;  // the host whose calls failed for good
  };
  const Case cases[] = {
      {"every host answers", "", {}},
      {"one host refuses", "fault 127.0.0.3 refuse\n", {"127.0.0.3"}},
      {"one host's listings fail", "fault 127.0.0.3 status 5 \"busy\" proc=14\n", {}, "127.0.0.3"},
      {"no agent", nullptr, {"127.0.0.2", "127.0.0.3"}}};
  std::ifstream in(KOVRA_SOURCE_DIR "/resources/scenarios/shared-loop.scn");
  const std::string loop(std::istreambuf_iterator<char>(in), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    eventLog::instance().clear();
    if (c.fault == nullptr)
      stopServing();
    else if (server)
      server->reload(agentsim::Scenario::parse(loop + c.fault));
    else
      serve(agentsim::Scenario::parse(loop + c.fault));
    openLive({"127.0.0.2", "127.0.0.3"});
    // Nobody answers until the window has its result: then what it shows is read and OK pressed.
    std::string status;
    bool warning = false, still = false;
    driver.then([&](QDialog& dialog) {
      auto* progress = qobject_cast<discoverProgressWindow*>(&dialog);
      ASSERT_NE(progress, nullptr);
      auto* poll = new QTimer(&dialog);
      QObject::connect(poll, &QTimer::timeout, &dialog, [&, progress, poll] {
        auto* picture = progress->findControl<Animation>(6006);
        if (!progress->complete() || window->iDiscoveryRunning || !picture->isStill()) return;
        poll->stop();
        status = progress->findControl<QLabel>(6008)->text().toStdString();
        warning = picture->showsWarning();
        still = picture->isStill();
        progress->findControl<QPushButton>(6004)->click();
      });
      poll->start(5);
    });
    window->command(410);
    ASSERT_TRUE(
        eventuallyGui([&] { return driver.opened().size() > before && driver.depth() == 0; }));
    EXPECT_TRUE(still);
    EXPECT_EQ(warning, !c.leftOut.empty() || c.failedThrough != nullptr) << status;
    std::string log;
    for (const EventEntry& entry : eventLog::instance().eventEntries()) log += entry.text + "\n";
    for (const std::string& host : c.leftOut) {
      // The window names the host and why it was left out (the agent call's own words).
      const std::size_t named = status.find(host);
      ASSERT_NE(named, std::string::npos) << status;
      EXPECT_NE(status.find("(", named), std::string::npos) << status;
      EXPECT_EQ(status.find("()"), std::string::npos) << status;
      // So does the log, one sentence for the host and the end of the discovery naming it.
      EXPECT_NE(log.find("Host " + host +
                         " is left out of this discovery: its agent could not be "
                         "asked for its version ("),
                std::string::npos)
          << log;
    }
    if (c.failedThrough != nullptr) {
      // How many calls failed, and where: the count the set kept, through the host.
      const auto failed = window->managementSet().failedCalls();
      ASSERT_EQ(failed.size(), 1u);
      EXPECT_EQ(failed[0].host, c.failedThrough);
      EXPECT_GE(failed[0].count, 1u);
      EXPECT_EQ(
          status,
          formatText(12095, {resourceText(12085), std::to_string(failed[0].count),
                             formatText(12096, {c.failedThrough, std::to_string(failed[0].count),
                                                failed[0].why})}));
      EXPECT_NE(log.find(status), std::string::npos) << log;
    } else if (c.leftOut.empty()) {
      EXPECT_EQ(status, resourceText(12085));
      EXPECT_EQ(log.find("is left out"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(status), std::string::npos) << log;  // the end as the window shows it
    }
  }
}

// A discovery whose results cannot be merged (here the set's observer fails as the networks are
// told) ends as a failure: its window gives the reason beside the warning sign, and so does the
// log; nothing says it was processed.
TEST_F(DiscoveryFromTheWindow, AMergeThatFailsEndsWithItsReasonInTheWindowAndTheLog) {
  serveFile("one-loop.scn");
  openLive({"127.0.0.2"});
  eventLog::instance().clear();
  bool failed = false;
  IFunctionObserver failing([&failed](const INotificationEvent& event) {
    if (failed || event.notificationId() != NetworkImages::networkChangedId) return;
    failed = true;
    throw IException("a fault of the test");
  });
  window->managementSet().addObserver(failing);
  std::string status;
  bool warning = false;
  driver.then([&](QDialog& dialog) {
    auto* progress = qobject_cast<discoverProgressWindow*>(&dialog);
    ASSERT_NE(progress, nullptr);
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&, progress, poll] {
      auto* picture = progress->findControl<Animation>(6006);
      if (!progress->complete() || window->iDiscoveryRunning || !picture->isStill()) return;
      poll->stop();
      status = progress->findControl<QLabel>(6008)->text().toStdString();
      warning = picture->showsWarning();
      progress->findControl<QPushButton>(6004)->click();
    });
    poll->start(5);
  });
  window->command(410);
  ASSERT_TRUE(
      eventuallyGui([&] { return driver.opened().size() > before && driver.depth() == 0; }));
  window->managementSet().removeObserver(failing);
  ASSERT_TRUE(failed);
  const std::string ending = formatText(12080, {"a fault of the test"});
  EXPECT_EQ(status, ending);
  EXPECT_TRUE(warning);
  std::string log;
  for (const EventEntry& entry : eventLog::instance().eventEntries()) log += entry.text + "\n";
  EXPECT_NE(log.find(ending), std::string::npos) << log;
  EXPECT_EQ(log.find("processed"), std::string::npos) << log;
}

// Exit's key while a discovery's window is up ends the program as Exit does at other times: the
// discovery is cut off as Cancel does (no host is taken for failed), the question about the open
// set is asked, and agreed to, the set closes and the window goes; refused, the program goes on
// with the set and takes the next discovery.
TEST_F(DiscoveryFromTheWindow, ExitsKeyDuringADiscoveryCutsItOffAndAsksAboutTheSet) {
  struct Case {
    const char* name;
    QMessageBox::StandardButton answer;
    bool ends;
  };
  const Case cases[] = {{"agreed", QMessageBox::Yes, true}, {"refused", QMessageBox::No, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    eventLog::instance().clear();
    serveFile("shared-loop.scn");
    openLive({"127.0.0.2", "127.0.0.3"});
    bool closed = false;
    QObject::connect(window.get(), &AppWindow::closed, [&] { closed = true; });
    // The agent holds its answers: the discovery is still running when the key comes.
    server->hold();
    bool runningAtKey = false;
    driver.then([&](QDialog& dialog) {
      dialog.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
      runningAtKey = window->managementSet().discoverRunning();
      QTest::keyClick(&dialog, Qt::Key_Q, Qt::ControlModifier);
      // A window the key left open would hold the test for good: it is closed much later, and
      // the question the test waits for never came.
      QTimer::singleShot(30000, &dialog, [&dialog] {
        if (auto* progress = qobject_cast<discoverProgressWindow*>(&dialog))
          progress->closeByProgram();
      });
    });
    driver.then(test::answer(c.answer));
    window->command(410);
    ASSERT_TRUE(
        eventuallyGui([&] { return driver.opened().size() == before + 2 && driver.depth() == 0; }));
    server->release();
    EXPECT_TRUE(runningAtKey);
    EXPECT_EQ(driver.opened()[before].className, "kovra::discoverProgressWindow");
    EXPECT_EQ(driver.opened()[before + 1].text, resourceText(14177));
    EXPECT_EQ(closed, c.ends);
    EXPECT_EQ(window->isVisible(), !c.ends);
    EXPECT_EQ(window->managementSet().isOpened(), !c.ends);
    EXPECT_FALSE(window->iDiscoveryRunning);
    if (c.ends) continue;
    EXPECT_FALSE(window->managementSet().discoverRunning());
    EXPECT_EQ(window->managementSet().statusText(), resourceText(12084));
    for (const EventEntry& entry : eventLog::instance().eventEntries())
      EXPECT_EQ(entry.text.find("failure"), std::string::npos) << entry.text;
    discover(410);
    EXPECT_EQ(adaptersIn(window->managementSet()), 2u);
  }
}

// Each network placed is scrolled to as it is placed; once a discovery's networks are all on the
// drawing, the view shows the first of them, at the top, rather than the last one further down.
TEST_F(DiscoveryFromTheWindow, TheViewOpensOnTheFirstNetworkPlaced) {
  serveFile("two-loops-drawer.scn");
  openLive({"127.0.0.2"});
  discover();
  Canvas& canvas = window->canvas();
  Rect first;
  std::size_t loops = 0;
  for (Network* network : window->managementSet().allNetworks()) {
    const Rect drawn = canvas.visibleStore().bounds(network);
    if (network->controllers().empty() || drawn.isNull()) continue;
    ++loops;
    if (first.isNull() || drawn.minY() < first.minY()) first = drawn;
  }
  ASSERT_EQ(loops, 2u);
  const Rect seen = canvas.visibleRect();
  ASSERT_LT(seen.height(), canvas.size().height) << "the drawing is taller than the view";
  EXPECT_TRUE(seen.contains(first.minPoint()))
      << "seen " << seen.asString() << ", first network " << first.asString();
}

// The hosts window that New opens in live mode, as a user types into it: sixteen names, each
// followed by Enter, go one after another into the name field, which keeps the focus and is empty
// again after each Enter; OK then discovers every one of them.
TEST_F(DiscoveryFromTheWindow, SixteenHostsTypedEachWithEnterAreAllAddedAndDiscovered) {
  std::string scenario;
  StringColl names;
  for (int k = 2; k <= 17; ++k) {
    const std::string host = "127.0.0." + std::to_string(k);
    const std::string adapter = "ssa" + std::to_string(k);
    names.push_back(host);
    scenario += "host " + host + "\nadapter " + adapter + " host=" + host + "\nattr " + adapter +
                " RDE_VPD vpd \"SKERRY-LA4 SN1000" + std::to_string(10 + k) + "\"\n";
  }
  serve(agentsim::Scenario::parse(scenario, "sixteen hosts"));
  start({"-L"});
  const std::size_t opened = driver.opened().size();
  driver.then([&](QDialog& dialog) {
    ASSERT_NE(qobject_cast<MSHostsWin*>(&dialog), nullptr);
    auto* field = findControl<QLineEdit>(&dialog, MSHostsWin::kNameField);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (const std::string& name : names) {
      ASSERT_EQ(QApplication::focusWidget(), field) << name;
      QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(name));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      ASSERT_TRUE(dialog.isVisible()) << name;
      EXPECT_TRUE(field->text().isEmpty()) << name;
    }
    QTest::mouseClick(findControl<QPushButton>(&dialog, MSHostsWin::kOkButton), Qt::LeftButton);
  });
  closeProgressWhenDone();
  window->command(105);
  ASSERT_TRUE(eventuallyGui([&] {
    return driver.opened().size() >= opened + 2 && driver.depth() == 0 &&
           !window->managementSet().discoverRunning() && !window->iDiscoveryRunning;
  }));
  EXPECT_EQ(driver.opened()[opened].className, "kovra::MSHostsWin");
  EXPECT_EQ(driver.opened()[opened + 1].className, "kovra::discoverProgressWindow");
  EXPECT_EQ(window->managementSet().hostNames(), names);
  EXPECT_EQ(adaptersIn(window->managementSet()), names.size());
}

// A discovery waiting on a host whose power is off leaves the main window's File menu open to
// the user: a click on the menu bar opens it, and so does its key in the discovery's window. Only
// its Close and Exit can be chosen, and the other menus wait, as the rest of the window does. Its
// Close cuts the discovery off (the time-out is an hour) and closes the set once the user agrees;
// the window's commands are then those of a window without a set. Runs in a network of its own,
// where the host can be powered off.
TEST_F(DiscoveryFromTheWindow, TheFileMenuOpensWhileADiscoveryWaitsOnAHostPoweredOff) {
  if (!test::inOwnNetwork()) {
    ASSERT_NO_FATAL_FAILURE(test::runAgainInOwnNetwork());
    return;
  }
  if (!test::powerCanBeCut()) GTEST_SKIP() << "no host can be powered off here: see above";
  serveFile("shared-loop.scn");
  openLive({"127.0.0.2", "127.0.0.3"});
  setRpcTimeoutBase(3600);
  ASSERT_TRUE(test::setPoweredOff("127.0.0.3", true));
  QMenuBar* bar = window->menuBar();
  QAction* fileEntry = bar->actions().at(0);
  QAction* editEntry = bar->actions().at(1);
  QMenu* file = fileEntry->menu();
  ASSERT_NE(file, nullptr);
  bool byClick = false, byKey = false, running = false, editOpened = true;
  std::vector<std::string> choosable;
  driver.then([&](QDialog& dialog) {
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&, poll] {
      if (!window->managementSet().discoverRunning()) return;
      poll->stop();
      running = true;
      auto click = [&](QAction* entry) {
        const QPoint at = bar->mapTo(window.get(), bar->actionGeometry(entry).center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
      };
      click(editEntry);
      editOpened = editEntry->menu()->isVisible();
      editEntry->menu()->hide();
      click(fileEntry);
      byClick = file->isVisible();
      for (QAction* item : file->actions())
        if (!item->isSeparator() && item->isEnabled())
          choosable.push_back(item->text().remove('&').toStdString());
      file->hide();
      dialog.activateWindow();
      if (!QTest::qWaitForWindowActive(&dialog)) return;
      QTest::keyClick(dialog.windowHandle(), Qt::Key_F, Qt::AltModifier);
      byKey = file->isVisible();
      if (!byKey) return;
      QAction* close = window->commandAction(130);
      QTest::mouseClick(file->windowHandle(), Qt::LeftButton, {},
                        file->actionGeometry(close).center());
    });
    poll->start(5);
    // A window the menu could not reach would hold the test for good.
    QTimer::singleShot(60000, &dialog, [&dialog] {
      if (auto* progress = qobject_cast<discoverProgressWindow*>(&dialog)) progress->quit();
    });
  });
  driver.then(test::answer(QMessageBox::Yes));
  window->command(410);
  ASSERT_TRUE(
      eventuallyGui([&] { return driver.opened().size() == before + 2 && driver.depth() == 0; }));
  EXPECT_TRUE(test::setPoweredOff("127.0.0.3", false));
  EXPECT_TRUE(running);
  EXPECT_FALSE(editOpened);
  EXPECT_TRUE(byClick);
  EXPECT_TRUE(byKey);
  const auto name = [](std::uint32_t id) {
    return QString::fromStdString(resourceText(id)).remove('&').toStdString();
  };
  EXPECT_EQ(choosable, (std::vector<std::string>{name(23130), name(23190)}));
  ASSERT_EQ(driver.opened().size(), before + 2);
  EXPECT_EQ(driver.opened()[before + 1].text, resourceText(14177));
  EXPECT_FALSE(window->managementSet().isOpened());
  EXPECT_FALSE(window->managementSet().discoverRunning());
  EXPECT_FALSE(window->iDiscoveryRunning);
  EXPECT_TRUE(window->commandAction(125)->isEnabled());
  EXPECT_FALSE(window->commandAction(130)->isEnabled());
  EXPECT_TRUE(editEntry->isEnabled());
}

// An automatic refresh that starts while a modal window is up (here the set's properties) runs
// its window modally above that one, whose owner stays blocked: the refresh's window takes the
// user's input, and closes itself once processed, before the window below is closed.
TEST_F(DiscoveryFromTheWindow, ARefreshOverAModalWindowRunsItsWindowModallyAboveIt) {
  serveFile("shared-loop.scn");
  openLive({"127.0.0.2", "127.0.0.3"});
  bool progressOnTop = false;
  driver.then([&](QDialog& properties) {
    window->command(412);
    auto* poll = new QTimer(&properties);
    QObject::connect(poll, &QTimer::timeout, &properties, [&, poll] {
      if (driver.depth() != 1 || window->managementSet().discoverRunning()) return;
      poll->stop();
      properties.reject();
    });
    poll->start(5);
  });
  driver.then(
      [&](QDialog& progress) { progressOnTop = QApplication::activeModalWidget() == &progress; });
  window->command(160);
  ASSERT_TRUE(
      eventuallyGui([&] { return driver.opened().size() == before + 2 && driver.depth() == 0; }));
  EXPECT_EQ(driver.opened()[before + 1].className, "kovra::discoverProgressWindow");
  EXPECT_TRUE(progressOnTop);
  EXPECT_EQ(adaptersIn(window->managementSet()), 2u);
}

}  // namespace
}  // namespace kovra
