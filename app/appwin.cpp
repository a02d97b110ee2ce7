#include "app/appwin.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <utility>

#include "agent/agentowner.h"
#include "app/about.h"
#include "app/appbridge.h"
#include "app/catmenu.h"
#include "app/cmdline.h"
#include "app/errtext.h"
#include "app/help.h"
#include "app/launch.h"
#include "app/message.h"
#include "app/pictures.h"
#include "app/printlock.h"
#include "app/rulesload.h"
#include "app/shipped.h"
#include "app/shutdown.h"
#include "canvas/canvas.h"
#include "core/eventlog.h"
#include "dialogs/base/builder.h"
#include "dialogs/base/modal.h"
#include "dialogs/base/winlock.h"
#include "dialogs/events/autorfr.h"
#include "dialogs/events/eventmon.h"
#include "dialogs/events/evmsg.h"
#include "events/forward/snmpprox.h"
#include "events/services/evntsvcs.h"
#include "mset/netimage.h"
#include "platform/background.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "print/printcmd.h"
#include "print/printer.h"
#include "rules/ruleset.h"

namespace kovra {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

}  // namespace

AppWindow::AppWindow(const std::vector<std::string>& arguments, const std::string& profile)
    : QMainWindow(nullptr), iProfile(profile) {
  setObjectName("AppWindow");
  setProperty("windowId", windowId);
  setAttribute(Qt::WA_QuitOnClose, true);
  setWindowTitle(text(16601));
  buildMenus();
  buildToolBars();
  statusBar();

  readCommandLine(arguments);
  iRules = loadRules(this, rulesFileName(), iProfile);
  NetworkImages::setRules(iRules.get());
  iSettings = std::make_unique<DefaultSettings>(iProfile);
  DefaultSettings::install(iSettings.get());
  iCanvas = std::make_unique<Canvas>(
      14,
      [this](const std::string& help) { statusBar()->showMessage(QString::fromStdString(help)); },
      this, this, iRules.get());
  // The set polls its agents for changes while it is open in live mode; what the agent calls
  // report (connection and communications failures) goes into the program's event log.
  managementSet().setEventServices(std::make_unique<EventServices>());
  setAgentEventSink([](std::uint32_t type, const std::string& text) {
    eventLog::instance().add(LoggedEvent(static_cast<std::uint8_t>(type), text, ""));
  });
  iWorkGauge = std::make_unique<WorkGauge>(*statusBar());
  iCanvas->setProgressSink(
      [this](std::size_t done, std::size_t total) { iWorkGauge->step(done, total); });
  iCanvas->setPreferenceSource([this] { return canvasPreferences(*iSettings); });
  iCanvas->loadPreferences();
  iCanvas->setAppPlanMode(iPlanMode);
  iCanvas->setQuestionHandler(
      [this](int title, int question) { return askYesNo(this, text(title), text(question)); });
  // The canvas's own messages open as every box of the window does: registered with the lock.
  iCanvas->setMessageHandler([this](int title, const std::string& message) {
    showMessage(this, text(title), QString::fromStdString(message));
  });

  iPrintLock = makePrintLock();
  iPrinter = std::make_unique<CanvasPrinter>(*iCanvas, this, iPrintLock.get());

  // Every modal window registers with the window lock, unless a test watches them itself.
  WindowLockManager& locks = WindowLockManager::instance();
  if (modalLockHook() == nullptr) {
    installModalLockHook(&locks);
    iInstalledLock = true;
  }
  locks.setMainWindow(this, [this] { return iDiscoveryRunning.load(); });
  iBridge = std::make_shared<NotificationBridge>(this);
  managementSet().addObserver(*iBridge);
  eventLog::instance().addObserver(*iBridge);

  // The forwarder exists in both modes; only live mode switches it on.
  setSNMPGroup(readSNMPGroup(iProfile).c_str());
  SNMPproxy::instance();
  if (!iPlanMode) setForwardEvents(iSettings->iDefaultForwardEvents);

  registerCommands();
  setCommandAction(610, [this] { showAbout(); });
  installLaunchers(*this);
  buildPalette();

  // The frame: the screen less 30 on every side.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = screen->availableGeometry().adjusted(30, 30, -30, -30);
    if (frame.width() <= 0 || frame.height() <= 0) frame = QRect(0, 0, 0, 0);
    setGeometry(frame);
  }
  setCentralWidget(&iCanvas->viewPort());

  // What has no action yet is not offered, whatever the mode.
  for (const auto& [id, action] : iActions) enable(id, action->isEnabled());
  enable(8211, false);
  // Plan mode forwards nothing: its switch is greyed, in the menu as on the tool bar.
  if (iPlanMode) enable({8201, 8212, 510}, false);
  check(8212, iForwardEvents);
  closedModeMenus();

  // The session's end closes the window as Exit does; a set the user keeps open keeps the
  // session going.
  iShutDownHandler = std::make_unique<ShutDownHandler>([this] {
    command(190);
    return iExiting;
  });
  iShutDownHandler->handleEventsFor(this);

  setWindowIcon(programIcon());
  setUpHelp();
  setTitleSetText(text(iPlanMode ? 16601 : 16602));
  // Answers that come on other threads and change the model (a host's connection test) are taken
  // here, between the window's own changes; a job still queued when the window goes is dropped.
  setWindowPoster([this](std::function<void()> job) {
    QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
  });
  show();
  setFocus();
  if (!iCommandLineFile.empty()) {
    // A large set takes seconds to open: the window is on the screen first, and shows how far the
    // open is as it goes.
    waitUntilShown();
    openCommandLineFile();
  }
  iStartingUp = false;
  for (std::function<void()>& box : std::exchange(iStartUpBoxes, {})) showWhenUp(std::move(box));
  ITrace::write(" AppWindow - started: " + windowTitle().toStdString());
}

AppWindow::~AppWindow() {
  ITrace::write("AppWindow::~AppWindow()");
  setWindowPoster({});
  if (iShutDownHandler) iShutDownHandler->stopHandlingEventsFor(this);
  eventLog::instance().removeObserver(*iBridge);
  managementSet().removeObserver(*iBridge);
  iBridge->detach();
  // A discovery still running reports into a set that is about to go.
  if (managementSet().isOpened()) managementSet().killDiscover();
  managementSet().waitForDiscovery();
  SNMPproxy::deleteInstance();
  // The notification windows go before the window they report to.
  delete iAutoRefreshMessage.data();
  delete iEventMessage.data();
  delete iEventMonitor.data();
  WindowLockManager& locks = WindowLockManager::instance();
  locks.setMainWindow(nullptr, {});
  if (iInstalledLock) installModalLockHook(nullptr);
  installHelpHook(nullptr);
  if (iPrintHelp) PrinterSettings::instance().setWindowHook(nullptr);
  iCategoryMenuHandlers.clear();
  DefaultSettings::install(nullptr);
  iPrinter.reset();
  iCanvas.reset();
  setAgentEventSink(nullptr);
  iSettings.reset();
  if (NetworkImages::rules() == iRules.get()) NetworkImages::setRules(nullptr);
}

void AppWindow::readCommandLine(const std::vector<std::string>& arguments) {
  try {
    CommandLine line = parseCommandLine(arguments);
    iPlanMode = line.planMode;
    iCommandLineFile = line.file;
  } catch (const IException& e) {
    std::string message = allTexts(e);
    ITrace::write(" AppWindow - command line refused: " + message);
    showMessage(this, text(16601).section(' ', 0, 0), QString::fromStdString(message));
    // Start-up ends the same way when the options were asked for, only not as a failure.
    if (dynamic_cast<const IOptionsShown*>(&e)) throw IOptionsShown("Invalid Parms.");
    throw IException("Invalid Parms.");
  }
}

std::string AppWindow::rulesFileName() {
  std::string directory = readRulesDirectory(iProfile);
  if (directory.empty()) {
    // A user without a profile (or one without the key) starts with the shipped rules.
    std::string shipped = shippedFile("kovra.rul");
    if (!shipped.empty()) {
      directory = std::filesystem::path(shipped).parent_path().generic_string();
      if (!writeRulesDirectory(iProfile, directory))
        ITrace::write(" AppWindow - the profile " + iProfile + " could not be written");
    }
  }
  if (directory.empty()) directory = ".";
  return (std::filesystem::path(directory) / "kovra.rul").generic_string();
}

void AppWindow::showWhenUp(std::function<void()> box) {
  if (iStartingUp)
    iStartUpBoxes.push_back(std::move(box));
  else
    QTimer::singleShot(0, this, std::move(box));
}

void AppWindow::waitUntilShown() {
  QWindow* shown = windowHandle();
  if (shown == nullptr || shown->isExposed()) return;
  // The window system shows a new window when it gets round to it: until it has, nothing on
  // the window's thread can paint it. A window system that never shows it is waited for only
  // so long. The boxes of the start-up are not posted yet: none comes in the wait.
  QEventLoop wait;
  struct Exposed : QObject {
    explicit Exposed(QEventLoop& loop) : iLoop(loop) {}
    bool eventFilter(QObject*, QEvent* event) override {
      // Once the window has painted what was exposed, the wait ends.
      if (event->type() == QEvent::Expose)
        QMetaObject::invokeMethod(&iLoop, &QEventLoop::quit, Qt::QueuedConnection);
      return false;
    }
    QEventLoop& iLoop;
  } exposed(wait);
  shown->installEventFilter(&exposed);
  QTimer::singleShot(std::chrono::seconds(2), &wait, &QEventLoop::quit);
  wait.exec(QEventLoop::ExcludeUserInputEvents);
  shown->removeEventFilter(&exposed);
}

void AppWindow::openCommandLineFile() {
  closedModeMenus();
  iCurrentFileName = iCommandLineFile;
  iCanvas->setFileName(iCommandLineFile);
  try {
    setCursor(Qt::WaitCursor);
    iCanvas->open();
    unsetCursor();
  } catch (const IException& e) {
    unsetCursor();
    if (!managementSet().isOpened()) closedModeMenus();
    showError(this, text(14170), QString::fromStdString(allTexts(e)));
    return;
  }
  if (iPlanMode) {
    planModeMenus();
    setTitleSetText(text(16618) + QString::fromStdString(iCommandLineFile));
  } else {
    nameForwardedSet(iCommandLineFile);
    liveModeMenus();
    setTitleSetText(text(16627) + QString::fromStdString(iCommandLineFile));
    discoverOpenedSet();
  }
}

void AppWindow::setUpHelp() {
  std::string folder = shippedFile("help");
  if (folder.empty()) {
    iHelpAvailable = false;
    setCommandAction(57, [this] { showMessage(this, text(14198), text(2005)); });
    showWhenUp([this] { command(57); });
    return;
  }
  iHelpWindow = std::make_unique<HelpWindow>(folder, this);
  setCommandAction(630, [this] { iHelpWindow->showPage(HelpWindow::General); });
  setCommandAction(620, [this] { iHelpWindow->showPage(HelpWindow::Contents); });
  setCommandAction(640, [this] { iHelpWindow->showPage(HelpWindow::UsingHelp); });
  setCommandAction(650, [this] { iHelpWindow->showPanel(740); });
  for (int id : {620, 630, 640, 650, 8200}) enable(id, true);
  iHelpWindow->attachPanel(this, HelpWindow::mainWindowPanel);
  // F1 in the print windows opens the page on printing, whichever command started the print.
  iPrintHelp = std::make_unique<HelpPanelHandler>(*iHelpWindow, HelpWindow::printingPanel);
  PrinterSettings::instance().setWindowHook(
      [help = iPrintHelp.get()](QWidget* window) { help->handleEventsFor(window); });
  installHelpHook([help = QPointer<HelpWindow>(iHelpWindow.get())](int panel) {
    if (help) help->showPanel(panel);
  });
}

void AppWindow::showAbout() {
  AboutDialog about(this);
  about.run();
}

bool AppWindow::command(int id) {
  if (iCanvas->toolMode() == TM_Connecting) iCanvas->cancelConnection();
  iCanvas->cancelMove();
  if (id >= 1200 && id <= 1699) {
    addType(id);
    return true;
  }
  auto found = iCommandActions.find(sharedCommand(id));
  if (found != iCommandActions.end()) {
    try {
      found->second();
    } catch (const IException& e) {
      ITrace::write(" AppWindow - command " + std::to_string(id) + " failed: " + allTexts(e));
      showMessage(this, windowTitle(), QString::fromStdString(allTexts(e)));
    }
  }
  return true;
}

void AppWindow::setCommandAction(int id, std::function<void()> action) {
  iCommandActions[id] = std::move(action);
}

bool AppWindow::hasCommandAction(int id) const { return iCommandActions.count(id) != 0; }

QAction* AppWindow::commandAction(int id) const {
  auto found = iActions.find(id);
  return found == iActions.end() ? nullptr : found->second;
}

QToolButton* AppWindow::paletteButton(int id) const {
  QAction* action = commandAction(id);
  if (!action || !iPaletteBar) return nullptr;
  return qobject_cast<QToolButton*>(iPaletteBar->widgetForAction(action));
}

void AppWindow::setTitleSetText(const QString& setText) {
  iSetText = setText;
  updateTitle();
}

void AppWindow::setTitleModeText(const QString& modeText) {
  iModeText = modeText;
  updateTitle();
}

void AppWindow::updateTitle() {
  QString title = iSetText;
  if (canvasMode() != 0 && !iModeText.isEmpty()) title += " - " + iModeText;
  setWindowTitle(title);
}

void AppWindow::setCanvasMode(int mode) {
  iCanvas->setMode(static_cast<CanvasMode>(mode));
  if (mode == 0) statusBar()->clearMessage();
  updateTitle();
}

void AppWindow::setToolMode(int mode) { iCanvas->setToolMode(static_cast<ToolMode>(mode)); }

// The flag is the main window's until the canvas applies it to its enclosure views.
void AppWindow::setShowDrawers(bool on) {
  iShowDrawers = on;
  if (iCanvas) iCanvas->setShowDrawers(on ? 1 : 0);
}

int AppWindow::canvasMode() const { return iCanvas ? iCanvas->mode() : 0; }
int AppWindow::toolMode() const { return iCanvas->toolMode(); }
bool AppWindow::showDrawers() const { return iShowDrawers; }
NetworkImages& AppWindow::managementSet() const { return iCanvas->managementSet(); }
QScrollArea* AppWindow::canvasView() const { return &iCanvas->viewPort(); }

void AppWindow::centerCanvasOn(int x, int y) { iCanvas->centerOn(Point{x, y}); }

CanvasPreferences canvasPreferences(const DefaultSettings& s) {
  CanvasPreferences p;
  p.diskLabelTypes = s.iDiskLabelTypes;
  p.diskLabelTypesLiveMode = s.iDiskLabelTypesLiveMode;
  p.defaultDiskType = s.iDefaultDisk;
  p.adapterLabelTypes = s.iAdapterLabelTypes;
  p.adapterLabelTypesLiveMode = s.iAdapterLabelTypesLiveMode;
  p.defaultAdapterType = s.iDefaultAdapter;
  p.drawerLabelTypes = s.iDrawerLabelTypes;
  p.drawerLabelTypesLiveMode = s.iDrawerLabelTypesLiveMode;
  p.defaultDrawerType = s.iDefaultDrawer;
  p.populateWithDisks = s.iDefaultDrawerPopulate;
  p.showPortInfo = s.iShowPortInfo;
  p.showPortInfoLiveMode = s.iShowPortInfoLiveMode;
  p.defaultCableType = s.iDefaultCable;
  p.defaultBoxColor = s.iDefaultBoxColor;
  p.autoMonitor = s.iDefaultAutoMonitor;
  p.pollingTime = s.iDefaultPollingTime;
  p.domains = s.iDefaultDomains;
  return p;
}

void AppWindow::closeEvent(QCloseEvent* event) {
  // The title bar's close asks about the open set as Exit does; declined, the window stays.
  if (!iExiting && !closeSetAsking()) {
    event->ignore();
    return;
  }
  if (iHelpWindow) iHelpWindow->close();
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) Q_EMIT closed();
}

// Escape and Delete first end what the mouse was doing; then Escape goes back to selecting and
// Delete deletes the selection.
bool AppWindow::event(QEvent* event) {
  // The hint a tool puts on the status line must outlast the tool button or the menu item that
  // chose it: Qt clears the line with an empty tip as the pointer leaves them.
  if (event->type() == QEvent::StatusTip && iCanvas &&
      static_cast<QStatusTipEvent*>(event)->tip().isEmpty()) {
    statusBar()->showMessage(QString::fromStdString(iCanvas->statusText()));
    return true;
  }
  return QMainWindow::event(event);
}

void AppWindow::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The drawing waits for the discovery's window as its commands do.
  if (iHeldByDiscovery || (key != Qt::Key_Escape && key != Qt::Key_Delete)) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  if (iCanvas->cancelConnection() || iCanvas->cancelGroupSelect() || iCanvas->cancelBox() ||
      iCanvas->cancelShow() || iCanvas->cancelMove())
    return;
  if (key == Qt::Key_Escape && iCanvas->toolMode() != TM_Select) {
    toolCommand(53, 0);
    return;
  }
  if (key == Qt::Key_Delete) {
    iCanvas->deleteSelection();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace kovra
