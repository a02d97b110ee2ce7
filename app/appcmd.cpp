// The main window's command table: the canvas tools, view switches, tool bars, overview,
// discovery, event monitor, event forwarding and the add-type commands. The file commands are in
// filecmd.cpp. GUI thread.

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

#include "app/appwin.h"
#include "app/catmenu.h"
#include "app/message.h"
#include "app/overview.h"
#include "canvas/base/viewprefs.h"
#include "canvas/canvas.h"
#include "dialogs/base/modal.h"
#include "dialogs/base/winlock.h"
#include "dialogs/events/autorfr.h"
#include "dialogs/events/eventmon.h"
#include "model/host/host.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// The long work of a command runs under the wait pointer; the default one comes back after it,
// also when the work fails.
class WaitPointer {
 public:
  explicit WaitPointer(QWidget* window) : iWindow(window) { iWindow->setCursor(Qt::WaitCursor); }
  ~WaitPointer() { iWindow->unsetCursor(); }

 private:
  QWidget* iWindow;
};

}  // namespace

void AppWindow::registerCommands() {
  const std::pair<int, int> tools[] = {{53, 0}, {18, 1}, {17, 3}, {19, 4},
                                       {54, 5}, {55, 6}, {49, 7}};
  for (const auto& [id, mode] : tools)
    setCommandAction(id, [this, id = id, mode = mode] { toolCommand(id, mode); });
  setCommandAction(105, [this] { newCommand(); });
  setCommandAction(130, [this] { closeCommand(); });
  setCommandAction(125, [this] { openCommand(); });
  setCommandAction(135, [this] { saveCommand(); });
  setCommandAction(140, [this] { saveAsCommand(); });
  setCommandAction(145, [this] { mergeCommand(); });
  setCommandAction(142, [this] { reportCommand(16660, "Host"); });
  setCommandAction(143, [this] { reportCommand(16659, "Topology"); });
  setCommandAction(190, [this] { exitCommand(); });
  setCommandAction(170, [this] { pictureCommand(170); });
  // The pages' caption names the set they draw (its file, or none yet), not the last file a
  // dialog chose: that may be a report or a picture.
  for (int print : {187, 188, 189})
    setCommandAction(print, [this, print] {
      iCanvas->printCanvas(iCanvas->msFileName(), static_cast<std::uint32_t>(print));
    });
  setCommandAction(175, [this] { pictureCommand(175); });
  for (int id : {225, 830})
    setCommandAction(id, [this] {
      WaitPointer wait(this);
      iCanvas->layoutAllNetworks();
    });
  setCommandAction(315, [this] {
    QImage picture;
    try {
      WaitPointer wait(this);
      picture = iCanvas->captureDrawing();
    } catch (const IException&) {
      showMessage(this, text(15200), text(16642));
      return;
    }
    CanvasOverviewWindow overview(this, picture, [this](int x, int y) { centerCanvasOn(x, y); });
    runModal(overview, this, 1);
    iCanvas->drawPageBoundaries(iCanvas->showPageBoundaries(), false);
  });
  setCommandAction(325, [this] {
    iCanvas->drawPageBoundaries(!iCanvas->showPageBoundaries(), false);
    check(325, iCanvas->showPageBoundaries());
  });
  setCommandAction(326, [this] {
    setShowDrawers(!showDrawers());
    check(326, showDrawers());
  });
  setCommandAction(335, [this] {
    iCanvas->setSnapToGrid(iCanvas->snapToGrid() ? 0 : 1);
    check(335, iCanvas->snapToGrid() != 0);
  });
  setCommandAction(340, [this] {
    iCanvas->setShowGrid(iCanvas->showGrid() ? 0 : 1);
    check(340, iCanvas->showGrid() != 0);
  });
  setCommandAction(345, [this] { toggleToolBar(345); });
  setCommandAction(350, [this] { toggleToolBar(350); });
  for (int id : {404, 410, 412}) setCommandAction(id, [this, id] { discoverCommand(id); });
  setCommandAction(205, [this] { iCanvas->deleteSelection(); });
  setCommandAction(215, [this] { iCanvas->acknowledgeChanges(); });
  setCommandAction(220, [this] { iCanvas->deleteMissing(); });
  setCommandAction(505, [this] { showEventMonitor(); });
  setCommandAction(510, [this] { toggleForwarding(); });
}

void AppWindow::toolCommand(int id, int mode) {
  setToolMode(mode);
  if (QAction* action = commandAction(id)) action->setChecked(true);
  // Through the canvas, which owns the status line while a tool works: a tip of the drawing
  // area would bring this help back each time the pointer enters it, over what the tool says.
  iCanvas->setStatusText(text(30000 + id).toStdString());
}

// The hundreds choose the category, the rest is the 1-based place in its list; the name there
// becomes the default the next placed object of that kind takes.
void AppWindow::addType(int id) {
  const int base = id / 100 * 100;
  const std::size_t position = static_cast<std::size_t>(id - base);
  if (base < 1200 || base > 1600 || position == 0) return;
  const std::vector<std::string> list = categoryList(base);
  if (position > list.size()) return;
  const std::string& name = list[position - 1];
  switch (base) {
    case 1200:
      ViewPreferences::iMSDefaultAdapterType = name;
      break;
    case 1300:
      ViewPreferences::iMSDefaultBoxColor = name;
      break;
    case 1400:
      ViewPreferences::iMSDefaultDrawerType = name;
      break;
    case 1500:
      ViewPreferences::iMSDefaultDiskType = name;
      break;
    case 1600:
      ViewPreferences::iMSDefaultCableType = name;
      break;
  }
}

// A tool bar is hidden or shown again where it stood; the first comes back in front of the
// second.
void AppWindow::toggleToolBar(int id) {
  QToolBar* bar = id == 345 ? iPaletteBar : iToolBar;
  bar->setVisible(!bar->isVisibleTo(this));
  checkBars();
}

void AppWindow::closeAutoRefresh() {
  if (AutoRfrMsg* message = iAutoRefreshMessage.data()) {
    message->stopCountdown();
    message->closeByProgram();
  }
  iAutoRefreshPending = false;
}

bool AppWindow::everyHostLost() const {
  const std::vector<Host*>& hosts = managementSet().hosts().elements();
  return !hosts.empty() && std::all_of(hosts.begin(), hosts.end(),
                                       [](const Host* host) { return host->isMissing(); });
}

void AppWindow::discoverCommand(int id) {
  if (id != 412) closeAutoRefresh();
  if (iDiscoveryRunning) return;
  if (id == 412 && everyHostLost()) {
    // It could only ask hosts known lost again; the poll that finds one answering brings the
    // next countdown.
    ITrace::write(" AppWindow - every host is lost: the automatic rediscovery waits for an answer");
    WindowLockManager::instance().unlockTopWindow();
    iAutoRefreshPending = false;
    return;
  }
  const bool full = id != 404;
  const bool pollFirst = id == 412;
  // Running only once the discovery has really started: a refused start leaves the window free.
  if (managementSet().discover(full, pollFirst) == NetworkImages::DiscoverId()) {
    ITrace::write(" AppWindow - the discovery did not start");
    WindowLockManager::instance().unlockTopWindow();
    return;
  }
  iDiscoveryRunning = true;
  iUnattendedDiscovery = id == 412;
}

void AppWindow::showEventMonitor() {
  eventmon* monitor = iEventMonitor.data();
  if (monitor == nullptr) {
    // Along the bottom of the drawing's visible part, at least 300 wide and as tall as its
    // menu and a few lines of the log need.
    const Rect visible = iCanvas->visibleRect();
    const int width = std::max(visible.width(), 300);
    const QRect client = centralWidget() ? centralWidget()->geometry() : rect();
    const QPoint bottomLeft = mapToGlobal(QPoint(client.left(), client.bottom() - 16));
    monitor = new eventmon(*this);
    // A dialog of the main window's (with the frame buttons of a window): the desktop keeps
    // it in front of the main window.
    monitor->setParent(this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    monitor->setAttribute(Qt::WA_DeleteOnClose, true);
    const int height = std::max(100, monitor->sizeHint().height());
    monitor->setGeometry(bottomLeft.x(), bottomLeft.y() - height, width, height);
    iEventMonitor = monitor;
  }
  if (monitor->isMinimized()) monitor->showNormal();
  // Opened by a discovery's start, the monitor waits behind its window as the main window does,
  // leaving it the keyboard.
  if (iHeldByDiscovery) {
    monitor->setEnabled(false);
    monitor->setAttribute(Qt::WA_ShowWithoutActivating, true);
    monitor->show();
    monitor->setAttribute(Qt::WA_ShowWithoutActivating, false);
  } else {
    monitor->show();
    monitor->raise();
    monitor->activateWindow();
  }
  if (iEventIconId != 8201) changeEventIcon(8201, nullptr);
}

}  // namespace kovra
