#pragma once
// AppWindow: the program's one main window. Its constructor is the whole start-up, in order: the
// command line, the profile, the rules (loaded with their progress window), the management set
// and the drawing area, the tool bars and menus of the mode, the help, the title and last the
// management set named on the command line. Commands of menus and tool buttons arrive at
// command(); the ones built so far have an action, every other entry stays disabled whatever the
// mode says, so the window never offers what it cannot do. GUI thread only.

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/workgauge.h"
#include "canvas/base/viewwins.h"
#include "dialogs/events/evhost.h"
#include "dialogs/viewwins.h"
#include "model/fwd.h"
#include "platform/notifier.h"

class QAction;
class QActionGroup;
class QLabel;
class QScrollArea;
class QToolBar;
class QToolButton;
class RuleSet;

namespace kovra {

class Canvas;
class CanvasPrinter;
class PrintLock;
class NetworkImages;
class HelpPanelHandler;
class HelpWindow;
class CategoryMenuHandler;
class ShutDownHandler;

struct CanvasPreferences;
// What a new management set takes from the program's settings.
CanvasPreferences canvasPreferences(const DefaultSettings& settings);

// The menu command whose action a tool-bar button shares (8194 deletes as 205 does); other ids
// answer themselves.
int sharedCommand(int id);

class AppWindow : public QMainWindow, public EventWindowHost {
  Q_OBJECT
 public:
  static constexpr int windowId = 11;
  static constexpr int toolBarId = 8192;
  static constexpr int paletteBarId = 4096;

  // Starts the program with the arguments after its name and the profile's file name. Raises
  // IException "Invalid Parms." (bad command line) or "Rules not loaded." after telling the user
  // why; every later failure is shown and start-up goes on. The window is shown when it returns.
  explicit AppWindow(const std::vector<std::string>& arguments,
                     const std::string& profile = profileFileName());
  ~AppWindow() override;

  // Closes the set without a question and then the window (a stop signal).
  void closeWithoutAsking();

  // Runs the command of a menu entry, tool button or accelerator; always answers true. A
  // half-drawn cable is given up first.
  bool command(int id);
  // Gives a command its action, which also makes its entries and buttons usable from the next
  // mode switch on. Later parts of the window add theirs here.
  void setCommandAction(int id, std::function<void()> action);
  bool hasCommandAction(int id) const;

  // A menu entry, tool-bar button or palette button by its id; nullptr when there is none.
  QAction* commandAction(int id) const;
  QToolButton* paletteButton(int id) const;
  QToolBar* toolBar() const { return iToolBar; }
  QToolBar* paletteBar() const { return iPaletteBar; }

  // The three states of the window: a plan-mode set open, a live-mode set open, no set open.
  void planModeMenus();
  void liveModeMenus();
  void closedModeMenus();

  // The two parts of the title: the set text and, while a set is open, the mode text.
  void setTitleSetText(const QString& text);
  void setTitleModeText(const QString& text);

  bool planMode() const { return iPlanMode; }
  int canvasMode() const;
  int toolMode() const;
  bool showDrawers() const;
  const std::string& commandLineFile() const { return iCommandLineFile; }
  const RuleSet& rules() const { return *iRules; }
  Canvas& canvas() const { return *iCanvas; }
  NetworkImages& managementSet() const;
  DefaultSettings& settings() const { return *iSettings; }
  WorkGauge& workGauge() const { return *iWorkGauge; }
  const std::string& profile() const { return iProfile; }
  HelpWindow* helpWindow() const { return iHelpWindow.get(); }
  QScrollArea* canvasView() const;
  // The words over an empty live set's drawing (updateEmptySetHint); owned by the drawing's view.
  QLabel* emptySetHint() const;

  // Scrolls the drawing so that the point is in the middle of the visible area.
  void centerCanvasOn(int x, int y);

  // --- What the set's windows ask of the set (forward.cpp)
  StringColl networksAsString() const;
  // The place of the first "." in the name, from 1; 0 when it has none.
  std::size_t hostHasDomain(const std::string& hostName) const;
  StringColl domains() const;
  std::string localDomainName() const;
  // Validates (and in live mode qualifies) the name; IAccessError when it is refused.
  std::string validateHost(std::string& hostName) const;
  Host* addHost(const std::string& hostName);
  // A host still in use stays; that is only traced.
  void removeHost(const std::string& hostName);
  bool blockedHosts() const;
  void removeOrphanHosts();

  // --- File commands (filecmd.cpp)
  // Where a file command asks for a name: the owner, the dialog's title and OK text and the name
  // it starts with (a folder and "*.EXT"); an empty answer is Cancel. A file dialog by default;
  // tests give their own.
  using FileChooser = std::function<std::string(QWidget* owner, const QString& title,
                                                const QString& okText, const std::string& initial)>;
  void setFileChooser(FileChooser chooser) { iFileChooser = std::move(chooser); }
  // The file last read or written through a file dialog (or its folder after New).
  const std::string& currentFileName() const { return iCurrentFileName; }
  void setCurrentFileName(const std::string& name) { iCurrentFileName = name; }
  // The extension of set files in the window's mode: "KPS" or "KLS".
  std::string modeExtension() const { return iPlanMode ? "KPS" : "KLS"; }

  // --- Notifications and discovery (appnotify.cpp)
  // The window events of a discovery's progress window and the main window's own.
  enum DiscoverEvent : int {
    ID_DISCOVER_STARTED = 1884,
    ID_TOPOLOGY_EVENT = 1893,
    ID_LOGICAL_DISK_EVENT = 1894,
    ID_ERROR_LOG_EVENT = 1895,
  };
  // The main window's handler of its own discovery events; false for any other event.
  bool dispatchDiscoverEvent(int event);
  QWidget* hostWindow() override { return this; }
  std::string progressMessage() const override;
  bool gatherFullAttrs() const override;
  bool discoveryWhole() const override;
  void discoverComplete() override;
  void discoverKilled() override;
  void killDiscover() override;
  void postTopologyEvent() override;
  void locateDevice(const std::string& deviceId) override;
  void discoverError();
  void discoverCompleteWithEvents();
  void updateDiscoverMenu();
  // Ends a half-done mouse gesture on the canvas before a window pops up.
  void cancelCanvasAction();
  // What answers the desktop session's end for this window.
  ShutDownHandler& shutDownHandler() { return *iShutDownHandler; }
  // Opens the event monitor, or brings the open one forward; the event picture is reset.
  void showEventMonitor();
  int eventIconId() const { return iEventIconId; }

  // Members the command and notification half of the window shares.
  bool iHelpAvailable = true;
  bool iForwardEvents = false;
  std::atomic<int> iEventIconId{8201};
  bool iLastDiscoverFull = true;
  // The discovery running was started by the automatic refresh, with nobody to answer its window.
  bool iUnattendedDiscovery = false;

 Q_SIGNALS:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // An empty status tip (the pointer leaving a tool button or a menu item) brings back what the
  // drawing's tool says.
  bool event(QEvent* event) override;
  // The bars are shown and hidden from the View menu only, which keeps their marks.
  QMenu* createPopupMenu() override { return nullptr; }

 private:
  class NotificationBridge;
  // The notification observer's work, on the notifying thread.
  void notified(const INotificationEvent& event);
  // Runs on the GUI thread: now when called there, else queued.
  void onGui(std::function<void()> work);
  void forwardToProgressWindow(int event, bool send);
  void clearDiscoveryFlags();
  void processingCompleteWithEvents();
  void agentChange(int event, const char* closingTrace, const char* postingTrace);
  void changeEventIcon(int picture, const char* trace);
  void discoverStarted();
  void changeEvent(const char* name, const char* first, const char* creation);
  void startAutoRefresh();
  void endOfCountdown();
  void processDiscover();
  void endOfDiscovery(const char* function, const char* calling);

  // Command dispatch (appcmd.cpp).
  void registerCommands();
  void addType(int id);
  void toolCommand(int id, int mode);
  void discoverCommand(int id);
  // Whether the set has hosts and every one of them is recorded as missing.
  bool everyHostLost() const;
  // After a live set was opened: discovers it when events are forwarded and none runs yet.
  void discoverOpenedSet();
  // While an open live set has hosts and nothing drawn, the drawing says what to do (discover;
  // for the demo, start the simulated agent first); hidden otherwise.
  void updateEmptySetHint();
  void startOpenedSetDiscovery();
  void toggleForwarding();
  // The forwarding switch (snmpfwd.cpp): 0 off, nonzero on.
  void setForwardEvents(int on);
  // Says that no agent takes forwarded events, or why the ring to it cannot be used (when
  // `ringError` is not empty); over the main window, once that is shown. A discovery of the set
  // opened at start-up waits until that box is answered, so that it never opens over it.
  void tellNoAgent(const std::string& ringError);
  bool iAgentBoxPending = false;
  bool iDiscoverAfterAgentBox = false;
  // A box to show from the event loop; one the start-up has to show comes once the window is up
  // and the file given on the command line is open.
  void showWhenUp(std::function<void()> box);
  bool iStartingUp = true;
  std::vector<std::function<void()>> iStartUpBoxes;
  // The management set's file name that forwarded events carry; empty with no set open.
  void nameForwardedSet(const std::string& fileName);
  void toggleToolBar(int id);
  void checkBars();
  void closeAutoRefresh();
  // A polling time for the open set: stored, and the set's running services take its interval.
  void setPollingTime(const std::string& choice);

  // File commands (filecmd.cpp).
  void newCommand();
  void closeCommand();
  void exitCommand();
  // With a discovery's window up: cuts the discovery off, has the command run after it and
  // answers true.
  bool runsAfterDiscovery(int commandId);
  // The discovery's window over the main window, whose File menu's Close and Exit stay open to
  // the user meanwhile.
  void runDiscoverWindow(QDialog& window);
  void pictureCommand(int id);
  bool closeSetAsking();

  // Set-file commands (setfiles.cpp).
  void openCommand();
  void mergeCommand();
  void saveCommand();
  void saveAsCommand();
  void reportCommand(std::uint32_t dialogTitle, const std::string& kind);
  bool writeSet(bool& ended);
  bool checkNewFile(const QString& title, const std::string& ext, const std::string& wrongExtension,
                    std::uint32_t dotted, std::uint32_t replace, bool& created);
  std::string chooseFile(const QString& title, const QString& okText, const std::string& ext,
                         int helpPanel);

  void buildMenus();
  void buildToolBars();
  void buildPalette();
  void readCommandLine(const std::vector<std::string>& arguments);
  std::string rulesFileName();
  // Waits, a short while at most, for the window system to show the window just shown.
  void waitUntilShown();
  void openCommandLineFile();
  void setUpHelp();
  void showAbout();
  void enable(int id, bool on);
  void enable(std::initializer_list<int> ids, bool on);
  void check(int id, bool on);
  void setCanvasMode(int mode);
  void setToolMode(int mode);
  void setShowDrawers(bool on);
  void updateTitle();

  std::string iProfile;
  bool iPlanMode = true;
  std::string iCommandLineFile;
  std::unique_ptr<RuleSet> iRules;
  std::unique_ptr<DefaultSettings> iSettings;
  // The views open the program's windows while the main window (and so its canvas) lives.
  ScopedViewWindows iViewWindows{dialogViewWindows()};
  // Shows the canvas's long steps and keeps the window painted through them; outlives the
  // canvas, which reports to it.
  std::unique_ptr<WorkGauge> iWorkGauge;
  std::unique_ptr<Canvas> iCanvas;
  QPointer<QLabel> iEmptySetHint;
  // Printing: the canvas's print commands; gone before the canvas.
  std::unique_ptr<PrintLock> iPrintLock;
  std::unique_ptr<CanvasPrinter> iPrinter;
  std::unique_ptr<HelpWindow> iHelpWindow;
  // Gives the print windows their help while the help window lives.
  std::unique_ptr<HelpPanelHandler> iPrintHelp;
  std::vector<std::unique_ptr<CategoryMenuHandler>> iCategoryMenuHandlers;
  std::unique_ptr<ShutDownHandler> iShutDownHandler;
  std::shared_ptr<NotificationBridge> iBridge;
  bool iInstalledLock = false;
  bool iExiting = false;
  // Close or Exit chosen while a discovery's window was up: the discovery is cut off and the
  // command runs once that window has gone; 0 for none.
  int iCommandAfterDiscovery = 0;
  // A discovery's window is up and the main window waits for it but for Close and Exit.
  bool iHeldByDiscovery = false;
  FileChooser iFileChooser;
  std::string iCurrentFileName;

  QToolBar* iToolBar = nullptr;
  QToolBar* iPaletteBar = nullptr;
  QActionGroup* iPaletteGroup = nullptr;
  std::map<int, QAction*> iActions;
  std::map<int, std::function<void()>> iCommandActions;
  bool iShowDrawers = true;
  QString iSetText;
  QString iModeText;
};

}  // namespace kovra
