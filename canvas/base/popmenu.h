#pragma once
// A pop-up menu opened on the drawing, as data: the window id, where it opens and its items. The
// canvas shows it as a QMenu (or hands it to a test's menu handler) and delivers the chosen
// command after the menu has closed. Items naming a submenu are shown gathered under that title.

#include <string>
#include <utility>
#include <vector>

#include "canvas/gfx/geom.h"

namespace kovra {

struct PopupMenuItem {
  PopupMenuItem() = default;
  PopupMenuItem(int i, std::string t, bool on = true, std::string sub = {})
      : id(i), text(std::move(t)), enabled(on), submenu(std::move(sub)) {}

  int id = 0;
  std::string text;
  bool enabled = true;
  std::string submenu;
};

struct PopupMenu {
  int windowId = 0;
  Point at;
  std::vector<PopupMenuItem> items;

  const PopupMenuItem* item(int id) const {
    for (const PopupMenuItem& i : items)
      if (i.id == id) return &i;
    return nullptr;
  }
  PopupMenuItem* item(int id) {
    return const_cast<PopupMenuItem*>(static_cast<const PopupMenu*>(this)->item(id));
  }
  void remove(int id) {
    std::erase_if(items, [id](const PopupMenuItem& i) { return i.id == id; });
  }
};

// The menu of a resource id with the items our menu tables give it (texts by number).
PopupMenu menuFromResource(int menuId, Point at);

}  // namespace kovra
