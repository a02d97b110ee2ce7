#pragma once
// AppWindow: the program's one main window. Its constructor is the whole start-up, in order: the
// command line, the profile, the rules (loaded with their progress window), the management set
// and the drawing area, the tool bars and menus of the mode, the help, the title and last the
// management set named on the command line. Commands of menus and tool buttons arrive at
// command(); the ones built so far have an action, every other entry stays disabled whatever the
// mode says, so the window never offers what it cannot do. GUI thread only.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"

class QAction;
class QActionGroup;
class QScrollArea;
class QToolBar;
class QToolButton;
class RuleSet;

namespace kovra {

class Canvas;
class NetworkImages;
class HelpWindow;
class CategoryMenuHandler;
class ShutDownHandler;

struct CanvasPreferences;
// What a new management set takes from the program's settings.
CanvasPreferences canvasPreferences(const DefaultSettings& settings);

// The menu command whose action a tool-bar button shares (8194 deletes as 205 does); other ids
// answer themselves.
int sharedCommand(int id);

class AppWindow : public QMainWindow {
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

  // Runs the command of a menu entry, tool button or accelerator; always answers true.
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
  const std::string& profile() const { return iProfile; }
  HelpWindow* helpWindow() const { return iHelpWindow.get(); }
  QScrollArea* canvasView() const;

  // Scrolls the drawing so that the point is in the middle of the visible area.
  void centerCanvasOn(int x, int y);

  // Members the command and notification half of the window shares.
  bool iHelpAvailable = true;
  bool iForwardEvents = false;
  int iEventStatusPicture = 8201;
  int iAutoRefreshSeconds = 35;
  bool iAutoRefreshPending = false;
  bool iDiscoveryRunning = false;
  bool iGatheredFullAttrs = true;
  unsigned long iDiscoverId = 0;

 signals:
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void buildToolBars();
  void buildPalette();
  void readCommandLine(const std::vector<std::string>& arguments);
  std::string rulesFileName();
  void openCommandLineFile();
  void setUpHelp();
  void showAbout();
  void showOverview();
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
  std::unique_ptr<Canvas> iCanvas;
  std::unique_ptr<HelpWindow> iHelpWindow;
  std::vector<std::unique_ptr<CategoryMenuHandler>> iCategoryMenuHandlers;
  std::unique_ptr<ShutDownHandler> iShutDownHandler;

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
