#pragma once
// A pop-up menu opened on the drawing, as data: the window id, where it opens and its items. The
// canvas shows it as a QMenu (or hands it to a test's menu handler) and delivers the chosen
// command after the menu has closed.

#include <string>
#include <vector>

#include "canvas/gfx/geom.h"

namespace kovra {

struct PopupMenuItem {
  int id = 0;
  std::string text;
  bool enabled = true;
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
};

// The menu of a resource id with the items our menu tables give it (texts by number).
PopupMenu menuFromResource(int menuId, Point at);

}  // namespace kovra
