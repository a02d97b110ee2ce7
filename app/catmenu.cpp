#include "app/catmenu.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <strings.h>

#include "app/appwin.h"
#include "canvas/base/viewprefs.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return compareTypeNames(a, b) < 0;
  });
  return names;
}

std::vector<std::string> boxColorNames() {
  std::vector<std::string> names;
  for (std::uint32_t id = 14103; id <= 14118; ++id) names.push_back(resourceText(id));
  return names;
}

// 1-based position of the first equal name; 0 when absent.
int positionIn(const std::vector<std::string>& names, const std::string& name) {
  auto at = std::find(names.begin(), names.end(), name);
  return at == names.end() ? 0 : static_cast<int>(at - names.begin()) + 1;
}

}  // namespace

int compareTypeNames(const std::string& a, const std::string& b) {
  return ::strcasecmp(a.c_str(), b.c_str());
}

int categoryBase(int tool) {
  switch (tool) {
    case 18: return 1200;
    case 55: return 1300;
    case 19: return 1400;
    case 17: return 1500;
    case 49: return 1600;
    default: return 0;
  }
}

std::vector<std::string> categoryList(int base) {
  switch (base) {
    case 1200: return sorted(NetworkImages::supportedAdapterTypes());
    case 1300: return boxColorNames();
    case 1400: return sorted(NetworkImages::supportedDrawerTypes());
    case 1500: return sorted(NetworkImages::supportedDiskTypes());
    case 1600: return sorted(NetworkImages::cableTypes());
    default: return {};
  }
}

std::vector<CategoryEntry> categoryEntries(int tool, const std::string& current) {
  int base = categoryBase(tool);
  std::vector<CategoryEntry> entries;
  if (base == 0) return entries;
  std::vector<std::string> all = categoryList(base);
  if (base != 1600) {
    // Ids above 99 entries would reach the next category's; such entries are left out.
    for (std::size_t i = 0; i < all.size() && i < 99; ++i)
      entries.push_back({base + static_cast<int>(i) + 1, all[i], all[i] == current});
    return entries;
  }
  if (!current.empty()) {
    entries.push_back({1600 + positionIn(all, current), current, true});
    entries.push_back({0, ""});
  }
  std::vector<std::string> categories = sorted(NetworkImages::cableCategories());
  for (std::size_t k = 0; k < categories.size(); ++k) {
    ITrace::write("Adding submenu for category -> " + categories[k]);
    CategoryEntry submenu{1701 + static_cast<int>(k), categories[k]};
    for (const std::string& type : sorted(NetworkImages::cableTypes(categories[k]))) {
      int position = positionIn(all, type);
      if (position > 99) continue;
      submenu.items.push_back({1600 + position, type, type == current});
    }
    entries.push_back(std::move(submenu));
  }
  return entries;
}

std::string categoryDefault(const AppWindow&, int base) {
  // The canvas's defaults: the settings' when a set starts, the file's when one is read, and
  // what the add-type commands chose since.
  switch (base) {
    case 1200: return ViewPreferences::iMSDefaultAdapterType;
    case 1300: return ViewPreferences::iMSDefaultBoxColor;
    case 1400: return ViewPreferences::iMSDefaultDrawerType;
    case 1500: return ViewPreferences::iMSDefaultDiskType;
    case 1600: return ViewPreferences::iMSDefaultCableType;
    default: return std::string();
  }
}

void fillCategoryMenu(AppWindow& window, QMenu& menu, int tool) {
  std::function<void(QMenu&, const std::vector<CategoryEntry>&)> fill =
      [&](QMenu& into, const std::vector<CategoryEntry>& entries) {
        for (const CategoryEntry& entry : entries) {
          if (entry.id == 0) {
            into.addSeparator();
          } else if (entry.id > 1700) {
            QMenu* sub = into.addMenu(QString::fromStdString(entry.text));
            sub->menuAction()->setProperty("commandId", entry.id);
            fill(*sub, entry.items);
          } else {
            QAction* action = into.addAction(QString::fromStdString(entry.text));
            action->setProperty("commandId", entry.id);
            action->setCheckable(true);
            action->setChecked(entry.checked);
            int id = entry.id;
            QObject::connect(action, &QAction::triggered, &window, [&window, id] {
              window.command(id);
            });
          }
        }
      };
  fill(menu, categoryEntries(tool, categoryDefault(window, categoryBase(tool))));
}

void addCategorySubmenus(AppWindow& window, QToolButton* button) {
  int tool = button->defaultAction() ? button->defaultAction()->property("commandId").toInt() : 0;
  QMenu menu(&window);
  menu.setProperty("windowId", 32776);
  if (categoryBase(tool) != 0) fillCategoryMenu(window, menu, tool);
  QRect r = button->geometry();
  QPoint beside(r.right() + 1, (r.top() + r.bottom() + 1) / 2);
  QWidget* bar = button->parentWidget() ? button->parentWidget() : button;
  menu.exec(bar->mapToGlobal(beside));
}

CategoryMenuHandler::CategoryMenuHandler(AppWindow& window, QToolButton* button)
    : iWindow(window), iButton(button) {
  iButton->installEventFilter(this);
}

CategoryMenuHandler::~CategoryMenuHandler() { iButton->removeEventFilter(this); }

bool CategoryMenuHandler::eventFilter(QObject* watched, QEvent* event) {
  if (watched != iButton) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // The right button opens the menu as it goes down; the button itself ignores it.
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::RightButton) return false;
      addCategorySubmenus(iWindow, iButton);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) return true;
      // Another button released in the lower right corner: the menu opens, and the click goes
      // on to select the tool.
      QPoint at = mouse->position().toPoint();
      if (at.x() > 27 && at.y() > 27 && iButton->rect().contains(at))
        addCategorySubmenus(iWindow, iButton);
      return false;
    }
    case QEvent::ContextMenu:
      // The type menu is the button's own menu; no other one opens over it.
      return true;
    default:
      return false;
  }
}

}  // namespace kovra
