// The main window's menu bar, tool bars and palette, and the three states of the window.

#include <QActionGroup>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "app/appwin.h"
#include "app/catmenu.h"
#include "app/pictures.h"
#include "core/eventlog.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// One entry of the menu bar: a command (0 a separator), with the entries of its submenu.
struct MenuItem {
  int id;
  std::vector<MenuItem> items = {};
  bool checkable = false;
};

const MenuItem kSeparator{0};

// Top-level menus carry ids 1 to 6 (texts 23001 to 23006); the others are commands.
const std::vector<MenuItem>& menuBarItems() {
  static const std::vector<MenuItem> items = {
      {1,
       {{105},
        {125},
        {130},
        {135},
        {140},
        {145},
        kSeparator,
        {141, {{142}, {143}}},
        {165, {{170}, {175}}},
        kSeparator,
        {185, {{187}, {188}, {189}}},
        kSeparator,
        {160},
        {162},
        kSeparator,
        {190}}},
      {2, {{205}, {215}, {220}, kSeparator, {225}}},
      {3,
       {{315},
        kSeparator,
        {325, {}, true},
        {326, {}, true},
        {335, {}, true},
        {340, {}, true},
        kSeparator,
        {345, {}, true},
        {350, {}, true},
        kSeparator,
        {430},
        {431},
        {432}}},
      {4, {{415}, {420}, kSeparator, {402, {{404, {}, true}, {410, {}, true}}}}},
      {5, {{505}, {510, {}, true}}},
      {6, {{630}, {620}, {640}, {650}, kSeparator, {610}}},
  };
  return items;
}

// Tool-bar buttons and the menu command each shares its action with, in the order they are made.
const std::pair<int, int> kToolButtons[] = {{8194, 205}, {8210, 105}, {8196, 125},
                                            {8197, 135}, {8199, 187}, {8211, 315},
                                            {8201, 505}, {8212, 510}, {8200, 630}};

const std::map<int, QKeySequence>& shortcuts() {
  static const std::map<int, QKeySequence> keys = {
      {105, QKeySequence::New},
      {125, QKeySequence::Open},
      {135, QKeySequence::Save},
      // Exit's key whatever the platform's own keys are: some have none for quitting.
      {190, QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {315, QKeySequence(Qt::CTRL | Qt::Key_W)},
  };
  return keys;
}

bool isSubmenu(int id) { return id == 141 || id == 165 || id == 185 || id == 402; }

}  // namespace

int sharedCommand(int id) {
  for (const auto& [button, shared] : kToolButtons)
    if (button == id) return shared;
  return id;
}

void AppWindow::buildMenus() {
  std::function<void(QMenu*, const std::vector<MenuItem>&)> fill = [&](QMenu* menu,
                                                                       const auto& items) {
    for (const MenuItem& item : items) {
      if (item.id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action;
      if (!item.items.empty()) {
        QMenu* sub = menu->addMenu(text(23000 + item.id));
        fill(sub, item.items);
        action = sub->menuAction();
      } else {
        action = menu->addAction(text(23000 + item.id));
        action->setCheckable(item.checkable);
        int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { command(id); });
      }
      action->setProperty("commandId", item.id);
      action->setStatusTip(text(20000 + item.id));
      if (auto key = shortcuts().find(item.id); key != shortcuts().end())
        action->setShortcut(key->second);
      iActions[item.id] = action;
    }
  };
  for (const MenuItem& top : menuBarItems())
    fill(menuBar()->addMenu(text(23000 + top.id)), top.items);
}

void AppWindow::buildToolBars() {
  iToolBar = new QToolBar(text(16600), this);
  iToolBar->setObjectName("toolBar");
  iToolBar->setProperty("windowId", toolBarId);
  iToolBar->setIconSize(QSize(32, 32));
  // The palette is named as its View menu entry names it.
  iPaletteBar = new QToolBar(text(23345).remove('&'), this);
  iPaletteBar->setObjectName("paletteBar");
  iPaletteBar->setProperty("windowId", paletteBarId);
  iPaletteBar->setIconSize(QSize(32, 32));
  addToolBar(Qt::TopToolBarArea, iToolBar);
  addToolBar(Qt::LeftToolBarArea, iPaletteBar);
  for (const auto& [button, shared] : kToolButtons) {
    auto* action = new QAction(toolIcon(button), text(23000 + shared), this);
    action->setProperty("commandId", button);
    action->setStatusTip(text(20000 + button));
    action->setToolTip(text(20000 + button));
    action->setCheckable(button == 8212);  // latched while events are forwarded
    int id = button;
    connect(action, &QAction::triggered, this, [this, id] { command(id); });
    iActions[button] = action;
  }
}

void AppWindow::buildPalette() {
  iPaletteGroup = new QActionGroup(this);
  iPaletteGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  std::vector<int> tools = {53, 54, 55, 19};
  if (iPlanMode) tools = {53, 54, 55, 18, 17, 19, 49};
  for (int tool : tools) {
    auto* action = new QAction(toolIcon(tool), text(23000 + tool), iPaletteGroup);
    action->setCheckable(true);
    action->setProperty("commandId", tool);
    action->setStatusTip(text(20000 + tool));
    action->setToolTip(text(20000 + tool));
    connect(action, &QAction::triggered, this, [this, tool] { command(tool); });
    iActions[tool] = action;
  }
  // The tool bars are filled in their own order, not that of making.
  for (int button : {8210, 8196, 8197, 8199, 8194, 8211, 8201, 8212, 8200})
    iToolBar->addAction(iActions[button]);
  for (int tool : tools) iPaletteBar->addAction(iActions[tool]);
  for (int tool : {55, 19, 18, 17, 49}) {
    if (QToolButton* button = paletteButton(tool))
      iCategoryMenuHandlers.push_back(std::make_unique<CategoryMenuHandler>(*this, button));
  }
}

void AppWindow::enable(int id, bool on) {
  auto found = iActions.find(id);
  if (found == iActions.end()) return;
  bool usable = isSubmenu(id) || hasCommandAction(sharedCommand(id));
  found->second->setEnabled(on && usable);
}

void AppWindow::enable(std::initializer_list<int> ids, bool on) {
  for (int id : ids) enable(id, on);
}

void AppWindow::check(int id, bool on) {
  if (QAction* action = commandAction(id)) action->setChecked(on);
}

void AppWindow::setPollingTime(const std::string& choice) {
  managementSet().setPollingTime(choice);
  if (EventServicesHook* services = managementSet().eventServices())
    services->setPollingInterval(managementSet().pollingInterval());
}

// The View menu's marks say whether each bar is shown, or will be once the window shows: before
// the window is first shown every child is still hidden.
void AppWindow::checkBars() {
  check(345, iPaletteBar->isVisibleTo(this));
  check(350, iToolBar->isVisibleTo(this));
}

void AppWindow::planModeMenus() {
  setCanvasMode(1);
  enable({53, 54, 55, 49, 18, 17, 19}, true);
  enable({8197, 8194, 8211, 8199}, true);
  enable({130, 135, 140, 141}, true);
  enable(142, false);
  // A plan lists its hosts as well: Hosts... opens the list that Hosts and Discover... opens.
  enable({185, 187, 188, 189, 145, 325, 165, 160, 205, 415, 420, 315, 335, 340}, true);
  enable({220, 215}, false);
  enable({225, 430}, true);
  enable({431, 432}, true);
  check(53, true);
  setToolMode(0);
  setShowDrawers(true);
  enable(326, true);
  check(326, showDrawers());
  checkBars();
  setTitleModeText(text(16608));
}

void AppWindow::liveModeMenus() {
  setCanvasMode(2);
  enable({53, 54, 55, 19}, true);
  enable({8197, 8194, 8211, 8199}, true);
  enable({130, 135, 140, 141, 185, 187, 188, 189, 325, 165, 160, 205, 220, 215, 430}, true);
  enable({505, 510, 8212}, true);
  enable({431, 432}, true);
  check(8212, iForwardEvents);
  enable({420, 415, 402}, true);
  if (iSettings->iDefaultForwardEvents) enable(404, false);
  if (iForwardEvents && iSettings->iDefaultPollingTime == resourceText(12535)) {
    setPollingTime(resourceText(12530));
    eventLog::instance().add(LoggedEvent(42, "Event Polling Time Interval set to 15 seconds", ""));
  }
  enable({315, 335, 340, 225}, true);
  setShowDrawers(true);
  enable(326, true);
  check(326, showDrawers());
  check(53, true);
  setToolMode(0);
  checkBars();
  setTitleModeText(text(16611));
}

void AppWindow::closedModeMenus() {
  setCanvasMode(0);
  updateEmptySetHint();
  enable({53, 54, 55, 19}, false);
  if (iPlanMode) {
    enable({49, 18, 17}, false);
  } else {
    enable({505, 510}, true);
    check(510, iSettings->iDefaultForwardEvents != 0);
    enable(8212, true);
    check(8212, iSettings->iDefaultForwardEvents != 0);
    enable(8201, true);
    setPollingTime(iSettings->iDefaultPollingTime);
    enable({105, 8210}, true);
  }
  enable({8197, 8194, 8199, 8211}, false);
  enable({130, 135, 140, 141, 185, 187, 188, 189, 325, 145, 165, 160,
          205, 420, 415, 335, 340, 220, 215, 402, 225, 315, 430, 326},
         false);
  enable({431, 432}, false);
  check(53, false);
  setToolMode(0);
  checkBars();
  nameForwardedSet("");
  setTitleSetText(text(iPlanMode ? 16609 : 16610));
}

}  // namespace kovra
