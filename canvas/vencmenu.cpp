// The pop-up menus of the drawer and quadrant views: split and delete for a drawer, and a row
// per slot to put a new blank in or take the device out. The chosen command goes to the canvas.
#include <QMenu>

#include "canvas/canvas.h"
#include "canvas/drawarea.h"
#include "canvas/vdrawer.h"
#include "canvas/vquad.h"
#include "platform/restext.h"

namespace kovra {
namespace {

constexpr int kSplitText = 7060;
constexpr int kDeleteText = 7061;
constexpr int kAddBlankText = 7062;
constexpr int kRemoveText = 7063;

void addCommand(QMenu& menu, const std::string& text, int command, bool enabled) {
  QAction* action = menu.addAction(QString::fromStdString(text));
  action->setData(command);
  action->setEnabled(enabled);
}

void showMenu(Canvas& canvas, Point p, const std::vector<SlotMenuRow>& rows, const VDrawer* whole) {
  auto* menu = new QMenu(&canvas.drawingArea());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (whole) {
    addCommand(*menu, resourceText(kSplitText), VDrawer::kSplitCommand, whole->quads().size() >= 2);
    addCommand(*menu, resourceText(kDeleteText), VDrawer::kDeleteCommand, whole->isDeletable());
  }
  QMenu* add = menu->addMenu(QString::fromStdString(resourceText(kAddBlankText)));
  QMenu* remove = menu->addMenu(QString::fromStdString(resourceText(kRemoveText)));
  for (const SlotMenuRow& row : rows) {
    addCommand(*add, row.text, VDrawer::kAddBlankCommand + row.slot, row.addEnabled);
    addCommand(*remove, row.text, VDrawer::kRemoveCommand + row.slot, row.removeEnabled);
  }
  // The command reaches the canvas once the menu has closed.
  Canvas* target = &canvas;
  QObject::connect(menu, &QMenu::triggered, menu, [target](QAction* action) {
    const int command = action->data().toInt();
    QMetaObject::invokeMethod(
        &target->drawingArea(), [target, command] { target->handleMenuCommand(command); },
        Qt::QueuedConnection);
  });
  menu->popup(canvas.drawingArea().mapToGlobal(QPoint(p.x, p.y)));
}

}  // namespace

void VDrawer::showPopupMenu(Point p) { showMenu(canvas(), p, slotMenuRows(slotNumbers()), this); }

void VQuad::showPopupMenu(Point p) {
  if (!drawerView()) return;
  showMenu(canvas(), p, drawerView()->slotMenuRows(slotNumbers()), nullptr);
}

}  // namespace kovra
