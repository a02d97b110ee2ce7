#pragma once
// The pop-up menus of the placing tools: each lists the types the rules allow for the tool's
// kind (box colours for the box tool) and checks the current default; choosing an entry sends
// the main window command base + position (1200 adapters, 1300 box colours, 1400 enclosures,
// 1500 disks, 1600 cables; cables grouped in one submenu per category, 1701 on, each cable
// keeping its place in the whole sorted list). GUI thread.

#include <QObject>
#include <string>
#include <vector>

class QMenu;
class QToolButton;

namespace kovra {

class AppWindow;

// Negative, zero or positive as a sorts before, with or after b, ignoring letter case.
int compareTypeNames(const std::string& a, const std::string& b);

// One entry of a category menu: a command (checked when it is the default), a separator (id 0),
// or a submenu (its entries in `items`).
struct CategoryEntry {
  int id;
  std::string text;
  bool checked = false;
  std::vector<CategoryEntry> items = {};
};

// The category base of a palette tool (0 for a tool without a menu).
int categoryBase(int tool);
// The list a category's commands count in: sorted without regard to case, colours as given.
std::vector<std::string> categoryList(int base);
// The entries of the tool's menu, given its current default.
std::vector<CategoryEntry> categoryEntries(int tool, const std::string& current);

// The current default of a category, as the next placed object takes it.
std::string categoryDefault(const AppWindow& window, int base);

// Builds the tool button's menu into `menu` (entries send their command to the window).
void fillCategoryMenu(AppWindow& window, QMenu& menu, int tool);
// Builds the menu of the button and opens it beside the button.
void addCategorySubmenus(AppWindow& window, QToolButton* button);

// Opens a placing tool's menu when the right mouse button goes down on it (no other context menu
// opens there), or on a click of another button in its lower right corner (both coordinates
// beyond 27), which goes on to the button.
class CategoryMenuHandler : public QObject {
  Q_OBJECT
 public:
  CategoryMenuHandler(AppWindow& window, QToolButton* button);
  ~CategoryMenuHandler() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppWindow& iWindow;
  QToolButton* iButton;
};

}  // namespace kovra
