// Planning with drawers and annotations through real mouse events (offscreen): the drawer tool,
// disks put into slots by the disk tool and by drops, slot menus and their commands, cables from
// drawer ports (a resilient cable inside the drawer giving way), the text and box tools, and the
// selection's menu commands: delete, split and join, straighten.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <set>

#include "canvas/annot/box.h"
#include "canvas/annot/text.h"
#include "canvas/annot/textedit.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/vquad.h"
#include "canvas/tests/setedit.h"
#include "canvas/tests/toolfix.h"
#include "model/disk/physdisk.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "model/host/intcont.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/testing/textlines.h"

namespace kovra::test {
namespace {

class PlanCanvas : public ToolCanvas {
 protected:
  // A cable drawn with the connect tool from a port of one view to a port of another (port 0:
  // the only port offered, no menu).
  void cable(part& from, int fromPort, part& to, int toPort) {
    canvas->setToolMode(TM_Connect);
    choices.clear();
    if (fromPort) choices.push_back(fromPort + 1);
    if (toPort) choices.push_back(toPort + 1);
    click(from.center());
    click(to.center());
    canvas->cancelConnection();
  }

  // Every cable of the model: "<left>.<port>-<right>.<port> <type>" with the ends in a fixed
  // order, sorted.
  std::vector<std::string> modelCableList() const {
    std::vector<std::string> all;
    for (const Network* net : canvas->managementSet().allNetworks()) {
      for (const Connection* c : net->connections()) {
        std::string a =
            c->leftDevice()->uniqueId() + "." + std::to_string(c->portNumber(c->leftDevice()));
        std::string b =
            c->rightDevice()->uniqueId() + "." + std::to_string(c->portNumber(c->rightDevice()));
        if (b < a) std::swap(a, b);
        all.push_back(a + "-" + b + " " + c->typeText());
      }
    }
    std::sort(all.begin(), all.end());
    return all;
  }
  static std::string end(const VModelDevice* v, int port) {
    return v->physicalDevice()->uniqueId() + "." + std::to_string(port);
  }
  static std::string cableText(const std::string& a, const std::string& b,
                               const std::string& type) {
    return (a < b ? a + "-" + b : b + "-" + a) + " " + type;
  }
  // The model's disks, adapters and blanks over all networks.
  struct Counts {
    std::size_t disks = 0, adapters = 0, blanks = 0;
    bool operator==(const Counts&) const = default;
  };
  Counts modelCounts() const {
    Counts n;
    for (const Network* net : canvas->managementSet().allNetworks()) {
      n.disks += net->physicalDisks().size();
      n.adapters += net->controllers().size();
      n.blanks += net->blanks().size();
    }
    return n;
  }
  // A command of the selection's menu, as the canvas receives it.
  bool selectionCommand(int id) {
    canvas->setMenuTarget(&canvas->selection());
    return canvas->handleMenuCommand(id);
  }
  void press(Point p) {
    QTest::mousePress(area(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
  }
  void moveTo(Point p) { QTest::mouseMove(area(), QPoint(p.x, p.y)); }
  void release(Point p) {
    QTest::mouseRelease(area(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
  }
  Text* textTool(Point p, const QString& typed, bool enter) {
    canvas->setToolMode(TM_AddText);
    typeIntoNextTextWindow(typed, enter);
    const std::size_t before = canvas->visibleStore().annotations().size();
    click(p);
    if (canvas->visibleStore().annotations().size() == before) return nullptr;
    return dynamic_cast<Text*>(canvas->visibleStore().annotations().back());
  }

  // The text entry window that the text tool opens gets this text and Enter (or Escape).
  void typeIntoNextTextWindow(const QString& text, bool enter) {
    QTimer::singleShot(0, [text, enter] {
      auto* window = qobject_cast<TextAnnotationWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      window->field()->setText(text);
      QTest::keyClick(window, enter ? Qt::Key_Return : Qt::Key_Escape);
    });
  }
};

// A saved file's lines up to its event log, with its save time and checksum masked: what two saves
// of the same drawing share.
std::vector<std::string> comparable(const std::string& fileName) {
  std::vector<std::string> kept;
  for (std::string line : linesOf(readWhole(fileName))) {
    if (line.find("object_type: EventLog") != std::string::npos) break;
    if (line.find("checksum: ") != std::string::npos) line = "checksum: <digits>";
    if (line.starts_with("iLastSaveTime: ")) line = "iLastSaveTime: <time>";
    kept.push_back(line);
  }
  return kept;
}

TEST_F(PlanCanvas, TheDrawerToolPlacesAPlannedDrawerOfTheDefaultTypeSelected) {
  VDrawer* drawer = placeDrawer({300, 260});
  EXPECT_EQ(drawer->center(), (Point{300, 260}));
  EXPECT_EQ(drawer->drawer()->ruleName(), "VexilDrawer");
  EXPECT_EQ(drawer->slotNumbers().size(), 16u);
  EXPECT_EQ(canvas->selection().selectedParts(), (PartCollection{drawer}));
  EXPECT_EQ(canvas->managementSet().allDrawers().size(), 1u);
  // A left press on it with the drawer tool places another drawer rather than dragging this one.
  placeDrawer({600, 260});
  EXPECT_EQ(drawer->center(), (Point{300, 260}));
  EXPECT_EQ(canvas->visibleStore().enclosures().size(), 2u);
}

TEST_F(PlanCanvas, ADrawerPopulatedWithDisksHasAPlannedDiskInEverySlot) {
  populate = 1;
  canvas->loadPreferences();
  VDrawer* drawer = placeDrawer({300, 260});
  for (int slot : drawer->slotNumbers()) {
    const VDevice* view = drawer->deviceInSlot(slot);
    ASSERT_NE(view, nullptr) << slot;
    EXPECT_EQ(view->partType(), PT_VDisk) << slot;
    EXPECT_EQ(static_cast<const PhysicalDisk*>(view->model())->ruleName(), "Fjell9100");
  }
  EXPECT_EQ(modelCounts().disks, 16u);
  // Rolled up into the drawer: nothing but the drawer is on the drawing.
  EXPECT_TRUE(canvas->visibleStore().bitmaps().empty());
}

// A drawer filled with disks as it is placed: a new disk over it finds every slot taken and the
// status line says so; once Remove the device empties a slot, a new disk dropped on the drawer
// goes into that slot, and the disk taken out goes into the next one emptied.
TEST_F(PlanCanvas, AFullDrawerSaysSoAndASlotEmptiedByRemoveTakesAnyDisk) {
  populate = 1;
  canvas->loadPreferences();
  VDrawer* drawer = placeDrawer({300, 260});
  canvas->setToolMode(TM_AddDisk);
  menus.clear();
  click(drawer->slotCentre(5));
  ASSERT_EQ(menus.size(), 1u);
  for (const PopupMenuItem& item : menus[0].items) EXPECT_FALSE(item.enabled) << item.id;
  EXPECT_EQ(canvas->statusText(), resourceText(17901));
  ASSERT_EQ(canvas->visibleStore().bitmaps().size(), 1u);
  auto* newDisk = static_cast<VModelDevice*>(canvas->visibleStore().bitmaps()[0]);
  canvas->setToolMode(TM_Select);
  drag(newDisk->center(), {650, 450});
  ASSERT_EQ(newDisk->center(), (Point{650, 450}));

  auto takeOut = [&](int slot) {
    VDevice* out = drawer->deviceInSlot(slot);
    canvas->select(drawer);
    EXPECT_TRUE(selectionCommand(VDrawer::kRemoveCommand + slot));
    EXPECT_EQ(out->drawerView(), nullptr);
    EXPECT_TRUE(
        static_cast<VModelDevice*>(out)->physicalDevice()->getAllOtherConnections(nullptr).empty());
    canvas->select(nullptr);
    return static_cast<VModelDevice*>(out);
  };
  VModelDevice* out5 = takeOut(5);
  drag(out5->center(), {650, 100});
  menus.clear();
  drag(newDisk->center(), drawer->slotCentre(9));
  EXPECT_TRUE(menus.empty());  // the one slot offered is taken at once
  EXPECT_EQ(drawer->deviceInSlot(5), newDisk);
  EXPECT_EQ(newDisk->physicalDevice()->getAllOtherConnections(nullptr).size(), 2u);

  takeOut(11);
  drag(out5->center(), drawer->slotCentre(2));
  EXPECT_EQ(drawer->deviceInSlot(11), out5);
  EXPECT_EQ(modelCounts().disks, 17u);
}

// Remove the device, chosen from the drawer's own menu for slots 1 and 2 in turn, puts each disk
// back on the drawing beside the drawer: right of it, clear of the drawer, of each other, of an
// adapter standing there and of every other view, and off the cable that runs down from that
// adapter (on it, a disk would look wired into it); their slots are empty again.
TEST_F(PlanCanvas, DisksTakenOutOfADrawerLandBesideItApartFromEveryView) {
  populate = 1;
  canvas->loadPreferences();
  VDrawer* drawer = placeDrawer({300, 260});
  const Rect frame = drawer->boundingRect();
  VModelDevice* adapter = place(TM_AddAdapter, {frame.maxX() + 50, frame.minY() + 30});
  VModelDevice* below = place(TM_AddAdapter, {frame.maxX() + 50, frame.maxY() + 200});
  cable(*adapter, 1, *below, 1);
  ASSERT_EQ(canvas->visibleStore().connections().size(), 1u);
  const auto* downward = static_cast<VConnectionView*>(canvas->visibleStore().connections()[0]);
  canvas->setToolMode(TM_Select);
  std::vector<VModelDevice*> out;
  for (int slot : {1, 2}) {
    auto* disk = static_cast<VModelDevice*>(drawer->deviceInSlot(slot));
    ASSERT_NE(disk, nullptr);
    canvas->select(drawer);
    menus.clear();
    choices = {VDrawer::kRemoveCommand + slot};
    click(drawer->center(), Qt::RightButton);
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(disk->drawerView(), nullptr) << slot;
    EXPECT_TRUE(drawer->deviceInSlot(slot) == nullptr ||
                drawer->deviceInSlot(slot)->partType() == PT_VEmpty)
        << slot;
    out.push_back(disk);
  }
  const VNetwork& shown = canvas->visibleStore();
  for (VModelDevice* disk : out) {
    const Rect r = disk->boundingRect();
    EXPECT_NE(std::find(shown.bitmaps().begin(), shown.bitmaps().end(), disk),
              shown.bitmaps().end());
    EXPECT_GE(r.minX(), frame.maxX()) << r.asString();
    EXPECT_LT(r.minY(), frame.maxY()) << r.asString();
    for (const PartCollection* parts :
         {&shown.bitmaps(), &shown.enclosures(), &shown.annotations()}) {
      for (const part* p : *parts) {
        if (p == disk) continue;
        EXPECT_FALSE(r.intersects(p->boundingRect()))
            << disk->physicalDevice()->uniqueId() << " " << r.asString() << " over "
            << p->boundingRect().asString();
      }
    }
  }
  EXPECT_FALSE(out[0]->boundingRect().intersects(adapter->boundingRect()));
  // Every pixel of the cable's route lies outside both disks.
  const std::vector<Point>& route = downward->route();
  for (VModelDevice* disk : out) {
    int covered = 0;
    for (std::size_t i = 1; i < route.size(); ++i) {
      const Point a = route[i - 1], b = route[i];
      const int steps = std::max({std::abs(b.x - a.x), std::abs(b.y - a.y), 1});
      for (int k = 0; k <= steps; ++k)
        if (disk->boundingRect().contains(
                {a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps}))
          ++covered;
    }
    EXPECT_EQ(covered, 0) << disk->boundingRect().asString();
  }
}

// The drawer's menu as it is shown: on a drawer whose every slot holds a disk, Add a blank offers
// nothing and is greyed as a whole, while Remove the device offers every slot; once a slot is
// empty, Add a blank offers that slot alone.
TEST_F(PlanCanvas, AddABlankIsGreyedOnADrawerWithoutAFreeSlot) {
  populate = 1;
  canvas->loadPreferences();
  VDrawer* drawer = placeDrawer({300, 260});
  canvas->setToolMode(TM_Select);
  struct Shown {
    bool add = false, remove = false;
    std::vector<QString> offered;  // the enabled items of Add a blank
  };
  const auto shownMenu = [&] {
    Shown shown;
    canvas->setMenuHandler(nullptr);
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* a : menu->actions()) {
        if (!a->menu()) continue;
        if (a->text().toStdString() == resourceText(7062)) {
          shown.add = a->isEnabled();
          for (QAction* item : a->menu()->actions())
            if (item->isEnabled()) shown.offered.push_back(item->text());
        }
        if (a->text().toStdString() == resourceText(7063)) shown.remove = a->isEnabled();
      }
      menu->close();
    });
    watch.start();
    canvas->select(drawer);
    click(drawer->center(), Qt::RightButton);
    return shown;
  };
  Shown full = shownMenu();
  EXPECT_FALSE(full.add);
  EXPECT_TRUE(full.offered.empty());
  EXPECT_TRUE(full.remove);

  canvas->select(drawer);
  ASSERT_TRUE(selectionCommand(VDrawer::kRemoveCommand + 5));
  Shown one = shownMenu();
  EXPECT_TRUE(one.add);
  EXPECT_EQ(one.offered, std::vector<QString>{QString::fromStdString(drawer->slotLabel(5) + ": ")});
}

TEST_F(PlanCanvas, ANewDiskOverADrawerGoesIntoTheSlotChosenFromTheSlotMenu) {
  VDrawer* drawer = placeDrawer({300, 260});
  VModelDevice* disk = diskIntoSlot(drawer, 5);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].windowId, 32776);
  ASSERT_EQ(menus[0].items.size(), 16u);
  EXPECT_EQ(menus[0].items[0].id, 1081);
  EXPECT_EQ(menus[0].items[0].text, drawer->slotLabel(1));
  EXPECT_EQ(menus[0].at, drawer->center());
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->drawerView(), drawer);
  EXPECT_EQ(static_cast<PhysicalDevice*>(disk->model())->slot()->iNumber, 5);
  EXPECT_TRUE(canvas->visibleStore().bitmaps().empty());

  // Closing the slot menu without a choice leaves the new disk where it was placed.
  choices = {0};
  click(drawer->slotCentre(9));
  EXPECT_EQ(drawer->deviceInSlot(9), nullptr);
  ASSERT_EQ(canvas->visibleStore().bitmaps().size(), 1u);
  EXPECT_EQ(canvas->visibleStore().bitmaps()[0]->center(), drawer->slotCentre(9));
}

TEST_F(PlanCanvas, ADroppedDiskGoesIntoASlotAndAnInvalidDeviceOrSeveralPartsAreRefused) {
  VDrawer* drawer = placeDrawer({300, 260});
  VModelDevice* disk = place(TM_AddDisk, {600, 100});
  VModelDevice* adapter = place(TM_AddAdapter, {600, 300});
  VModelDevice* other = place(TM_AddDisk, {650, 450});
  canvas->setToolMode(TM_Select);

  // An adapter is not valid for the drawer: refused, nothing moved.
  messages.clear();
  drag(adapter->center(), drawer->slotCentre(2));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, 14184);
  EXPECT_EQ(messages[0].text, resourceText(14185));
  EXPECT_EQ(adapter->center(), (Point{600, 300}));
  EXPECT_EQ(adapter->drawerView(), nullptr);
  EXPECT_EQ(canvas->toolMode(), TM_Select);

  // Two selected disks dropped on it: refused, both stay.
  messages.clear();
  canvas->select(disk);
  canvas->addToSelection(other);
  drag(disk->center(), drawer->slotCentre(2));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, resourceText(16650));
  EXPECT_EQ(disk->center(), (Point{600, 100}));
  EXPECT_EQ(other->center(), (Point{650, 450}));

  // One disk: into the slot picked from the menu.
  messages.clear();
  canvas->select(nullptr);
  menus.clear();
  choices = {Canvas::kPlaceInSlotCommand + 7};
  drag(disk->center(), drawer->slotCentre(2));
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(drawer->deviceInSlot(7), disk);
  EXPECT_EQ(canvas->toolMode(), TM_Select);
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_FALSE(canvas->drawingArea().hasPointerCapture());
}

TEST_F(PlanCanvas, APlannedBlankGoesIntoAFreeSlotOrLeavesNothingBehind) {
  VDrawer* drawer = placeDrawer({300, 260});
  VModelDevice* disk = diskIntoSlot(drawer, 3);
  ASSERT_NE(disk, nullptr);
  canvas->setToolMode(TM_Select);
  canvas->select(drawer);
  EXPECT_TRUE(selectionCommand(VDrawer::kAddBlankCommand + 4));
  ASSERT_NE(drawer->deviceInSlot(4), nullptr);
  EXPECT_EQ(drawer->deviceInSlot(4)->partType(), PT_VBlank);
  EXPECT_EQ(canvas->menuTarget(), nullptr);
  const std::size_t blanks = modelCounts().blanks;
  ASSERT_EQ(blanks, 1u);

  // No enclosure selected: neither a view nor a model stays.
  const std::size_t rolledUp = canvas->rolledUpStore().bitmaps().size();
  canvas->select(nullptr);
  EXPECT_TRUE(selectionCommand(VDrawer::kAddBlankCommand + 6));
  EXPECT_EQ(modelCounts().blanks, blanks);
  EXPECT_EQ(canvas->rolledUpStore().bitmaps().size(), rolledUp);
  EXPECT_TRUE(canvas->visibleStore().bitmaps().empty());

  // Taking the disk out of its slot puts it back on the drawing.
  canvas->select(drawer);
  EXPECT_TRUE(selectionCommand(VDrawer::kRemoveCommand + 3));
  EXPECT_NE(drawer->deviceInSlot(3), disk);
  EXPECT_EQ(disk->drawerView(), nullptr);
}

// The drawer's own menu, opened with the right button on the selected drawer: one row pair per
// slot labelled with what it holds, enabled as the drawer allows; its commands act on the drawer.
TEST_F(PlanCanvas, TheDrawerMenuListsItsSlotsAndItsCommandsActOnTheDrawer) {
  VDrawer* drawer = placeDrawer({300, 260});
  VModelDevice* disk = diskIntoSlot(drawer, 3);
  ASSERT_NE(disk, nullptr);
  canvas->setToolMode(TM_Select);
  canvas->select(drawer);
  const std::string uid = disk->physicalDevice()->uniqueId();
  auto openMenu = [&](Point at, std::deque<int> pick) {
    menus.clear();
    choices = std::move(pick);
    click(at, Qt::RightButton);
    EXPECT_EQ(menus.size(), 1u);
    return menus.empty() ? PopupMenu{} : menus[0];
  };

  PopupMenu menu = openMenu(drawer->center(), {0});
  EXPECT_EQ(menu.windowId, 706);
  struct Row {
    int id;
    std::string text;
    bool enabled;
  };
  const std::vector<Row> rows = {
      {VDrawer::kAddBlankCommand + 3, drawer->slotLabel(3) + ": " + uid, false},
      {VDrawer::kRemoveCommand + 3, drawer->slotLabel(3) + ": " + uid, true},
      {VDrawer::kAddBlankCommand + 4, drawer->slotLabel(4) + ": ", true},
      {VDrawer::kRemoveCommand + 4, drawer->slotLabel(4) + ": ", false},
      {VDrawer::kSplitCommand, resourceText(7060), true},
      {738, resourceText(7064), false},
      {739, resourceText(7065), false},
      {VDrawer::kDeleteCommand, resourceText(14712), true},
  };
  for (const Row& row : rows) {
    const PopupMenuItem* item = menu.item(row.id);
    ASSERT_NE(item, nullptr) << row.id;
    EXPECT_EQ(item->text, row.text) << row.id;
    EXPECT_EQ(item->enabled, row.enabled) << row.id;
  }
  EXPECT_EQ(menu.items.size(), 5u + 2 * 16);
  EXPECT_EQ(menu.item(737), nullptr);

  // A blank into slot 4, the disk out of slot 3, then split: each through the menu.
  openMenu(drawer->center(), {VDrawer::kAddBlankCommand + 4});
  ASSERT_NE(drawer->deviceInSlot(4), nullptr);
  EXPECT_EQ(drawer->deviceInSlot(4)->partType(), PT_VBlank);
  EXPECT_EQ(modelCounts().blanks, 1u);
  canvas->select(drawer);
  openMenu(drawer->center(), {VDrawer::kRemoveCommand + 3});
  EXPECT_EQ(disk->drawerView(), nullptr);
  canvas->select(drawer);
  openMenu(drawer->center(), {VDrawer::kSplitCommand});
  ASSERT_TRUE(drawer->isSplitIntoQuads());

  // A quadrant's menu lists only its own slots, and joins the drawer again.
  VQuad* quad = drawer->quads()[3];
  canvas->select(quad);
  menu = openMenu(quad->center(), {737});
  EXPECT_EQ(menu.windowId, 707);
  std::set<int> listed;
  for (const PopupMenuItem& item : menu.items)
    if (item.id > VDrawer::kAddBlankCommand && item.id <= VDrawer::kAddBlankCommand + 16)
      listed.insert(item.id - VDrawer::kAddBlankCommand);
  const std::vector<int> own = quad->slotNumbers();
  EXPECT_EQ(listed, std::set<int>(own.begin(), own.end()));
  for (int never : {738, 739}) {
    ASSERT_NE(menu.item(never), nullptr) << never;
    EXPECT_FALSE(menu.item(never)->enabled) << never;
  }
  EXPECT_FALSE(drawer->isSplitIntoQuads());
}

// Two drawers selected: the menu lists every slot row as it is, and a slot command reaches the
// selected drawers.
TEST_F(PlanCanvas, TheMenuOfSeveralDrawersListsEverySlotRow) {
  VDrawer* left = placeDrawer({200, 260});
  VDrawer* right = placeDrawer({600, 260});
  canvas->setToolMode(TM_Select);
  canvas->select(left);
  canvas->addToSelection(right);
  menus.clear();
  choices = {VDrawer::kAddBlankCommand + 2};
  click(left->center(), Qt::RightButton);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].windowId, 706);
  for (int never : {738, 739}) {
    ASSERT_NE(menus[0].item(never), nullptr) << never;
    EXPECT_FALSE(menus[0].item(never)->enabled) << never;
  }
  for (int n = 1; n <= 16; ++n) {
    for (int first : {VDrawer::kAddBlankCommand, VDrawer::kRemoveCommand}) {
      const PopupMenuItem* item = menus[0].item(first + n);
      ASSERT_NE(item, nullptr) << first + n;
      EXPECT_EQ(item->text, resourceText(15573) + std::to_string(n));
      EXPECT_TRUE(item->enabled);
    }
  }
  // A new blank for each drawer.
  EXPECT_EQ(modelCounts().blanks, 2u);
  for (const VDrawer* d : {left, right}) {
    const VDevice* v = d->deviceInSlot(2);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->partType(), PT_VBlank);
  }

  menus.clear();
  canvas->select(left);
  canvas->addToSelection(right);
  choices = {VDrawer::kRemoveCommand + 2};
  click(right->center(), Qt::RightButton);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(modelCounts().blanks, 0u);
  for (const VDrawer* d : {left, right}) {
    const VDevice* v = d->deviceInSlot(2);
    EXPECT_TRUE(!v || v->partType() != PT_VBlank);
  }
}

// Two drawers filled with disks, both selected: Remove the device empties slot 3 of each, and
// Add a blank puts a blank of its own into each, cabled along that drawer's backplane to its
// own disks in slots 2 and 4. The set saves and opens that way.
TEST_F(PlanCanvas, ABlankAddedOverTwoDrawersGoesIntoEachWiredToItsOwnNeighbours) {
  populate = 1;
  canvas->loadPreferences();
  placeDrawer({200, 260});
  placeDrawer({600, 260});
  canvas->setToolMode(TM_Select);
  const auto drawers = [this] {
    std::vector<VDrawer*> all;
    for (part* p : canvas->visibleStore().enclosures())
      if (p->partType() == PT_VDrawer) all.push_back(static_cast<VDrawer*>(p));
    return all;
  };
  // A command of the menu of both drawers, right-clicked on the first.
  const auto onBoth = [&](int command) {
    const std::vector<VDrawer*> both = drawers();
    ASSERT_EQ(both.size(), 2u);
    canvas->select(both[0]);
    canvas->addToSelection(both[1]);
    menus.clear();
    choices = {command};
    click(both[0]->center(), Qt::RightButton);
    ASSERT_EQ(menus.size(), 1u);
  };
  // Slot 3 of each drawer holds a blank whose cables lead to that drawer's disks in slots 2 and
  // 4, and those disks are cabled to nothing of the other drawer.
  const auto expectOwnBlanks = [&] {
    for (VDrawer* d : drawers()) {
      const VDevice* view = d->deviceInSlot(3);
      ASSERT_NE(view, nullptr);
      ASSERT_EQ(view->partType(), PT_VBlank);
      PhysicalDevice* blank = static_cast<const VModelDevice*>(view)->physicalDevice();
      EXPECT_EQ(blank->slot()->drawer().uniqueId(), d->drawer()->uniqueId());
      std::set<const PhysicalDevice*> ends;
      for (int port = 1; port <= 2; ++port) ends.insert(blank->deviceConnectedToPort(port));
      const std::set<const PhysicalDevice*> neighbours{
          static_cast<const VModelDevice*>(d->deviceInSlot(2))->physicalDevice(),
          static_cast<const VModelDevice*>(d->deviceInSlot(4))->physicalDevice()};
      EXPECT_EQ(ends, neighbours) << d->drawer()->uniqueId();
      for (const PhysicalDevice* disk : neighbours) {
        for (int port = 1; port <= 2; ++port) {
          const PhysicalDevice* far = disk->deviceConnectedToPort(port);
          ASSERT_NE(far, nullptr);
          ASSERT_NE(far->slot(), nullptr);
          EXPECT_EQ(far->slot()->drawer().uniqueId(), d->drawer()->uniqueId());
        }
      }
    }
    EXPECT_EQ(modelCounts().blanks, 2u);
  };

  onBoth(VDrawer::kRemoveCommand + 3);
  for (VDrawer* d : drawers()) {
    const VDevice* view = d->deviceInSlot(3);
    EXPECT_TRUE(!view || view->partType() == PT_VEmpty);
  }
  messages.clear();
  onBoth(VDrawer::kAddBlankCommand + 3);
  EXPECT_TRUE(messages.empty());
  expectOwnBlanks();

  const std::string file = tempName("two-drawers-blanks.kps");
  canvas->save(file);
  canvas->setFileName(file);
  canvas->setAppPlanMode(1);
  canvas->open(false);
  expectOwnBlanks();
}

// A planned drawer deleted takes its cables with it: nothing goes missing, so nothing is logged.
TEST_F(PlanCanvas, DeletingAPlannedDrawerLogsNoMissingCable) {
  KeptEventLog keptLog;
  populate = 1;
  canvas->loadPreferences();
  VDrawer* drawer = placeDrawer({300, 260});
  ASSERT_FALSE(canvas->managementSet().allNetworks().empty());
  eventLog::instance().clear();
  canvas->setToolMode(TM_Select);
  canvas->select(drawer);
  answer = true;
  menus.clear();
  choices = {VDrawer::kDeleteCommand};
  click(drawer->center(), Qt::RightButton);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_TRUE(canvas->managementSet().allDrawers().empty());
  EXPECT_EQ(modelCounts(), (Counts{}));
  std::vector<std::string> logged;
  for (const LoggedEvent& e : eventLog::instance().entries()) logged.push_back(e.text());
  EXPECT_EQ(logged, std::vector<std::string>{});
}

// Two adapters, a drawer with disks in two slots and two loose disks, placed with the tools and
// cabled port to port: adapter to drawer port J1, and a chain from drawer port J2 through both
// loose disks to the other adapter. The resilient cable the drawer made between its slots 4 and 5
// gives way to the cable at J2 (slot 4's port 2).
TEST_F(PlanCanvas, WhatIsDrawnIsExactlyWhatTheModelHolds) {
  VModelDevice* a1 = place(TM_AddAdapter, {100, 80});
  VModelDevice* a2 = place(TM_AddAdapter, {700, 80});
  VDrawer* drawer = placeDrawer({400, 300});
  VModelDevice* s4 = diskIntoSlot(drawer, 4);
  VModelDevice* s5 = diskIntoSlot(drawer, 5);
  VModelDevice* d1 = place(TM_AddDisk, {150, 480});
  VModelDevice* d2 = place(TM_AddDisk, {650, 480});
  ASSERT_NE(s4, nullptr);
  ASSERT_NE(s5, nullptr);
  EXPECT_EQ(modelCableList(),
            (std::vector<std::string>{cableText(end(s4, 2), end(s5, 1), resourceText(12241))}));

  cable(*a1, 1, *drawer, 1);
  VDevice* slot1 = drawer->deviceInSlot(1);
  ASSERT_NE(slot1, nullptr);
  EXPECT_EQ(slot1->partType(), PT_VEmpty);

  menus.clear();
  canvas->setToolMode(TM_Connect);
  choices = {3};  // drawer port J2
  click(drawer->center());
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].items.size(), 8u);
  EXPECT_EQ(menus[0].items[0].text, drawer->portLabel(1));
  EXPECT_FALSE(menus[0].items[0].enabled);  // J1 is in use
  EXPECT_TRUE(menus[0].items[1].enabled);   // J2 is held by the resilient cable only
  click(d1->center());
  EXPECT_EQ(canvas->connectionStart(), d1);  // the chain goes on from the disk
  click(d2->center());
  choices = {2};
  click(a2->center());
  EXPECT_EQ(canvas->toolMode(), TM_Connect);
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_TRUE(messages.empty());

  const std::string copper = "Copper2m5";
  const auto emptyEnd = static_cast<VModelDevice*>(slot1);
  std::vector<std::string> drawn = {
      cableText(end(a1, 1), end(emptyEnd, 1), copper), cableText(end(s4, 2), end(d1, 1), copper),
      cableText(end(d1, 2), end(d2, 1), copper), cableText(end(d2, 2), end(a2, 1), copper)};
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(modelCableList(), drawn);
  EXPECT_EQ(
      canvas->visibleStore().connections().size() + canvas->rolledUpStore().connections().size(),
      drawn.size());

  EXPECT_EQ(modelCounts(), (Counts{4, 2, 0}));
  ASSERT_EQ(canvas->managementSet().allDrawers().size(), 1u);
  EXPECT_EQ(canvas->managementSet().allDrawers()[0]->ruleName(), "VexilDrawer");
  for (VModelDevice* a : {a1, a2}) {
    EXPECT_EQ(static_cast<IntController*>(a->physicalDevice())->ruleName(), "SkerryLA4");
  }
  for (VModelDevice* d : {s4, s5, d1, d2}) {
    EXPECT_EQ(static_cast<PhysicalDisk*>(d->physicalDevice())->ruleName(), "Fjell9100");
  }
  EXPECT_EQ(s4->physicalDevice()->slot()->iNumber, 4);
  EXPECT_EQ(s5->physicalDevice()->slot()->iNumber, 5);
  EXPECT_EQ(d1->physicalDevice()->slot(), nullptr);
  EXPECT_EQ(canvas->visibleStore().bitmaps(), (PartCollection{a1, a2, d1, d2}));
  // The chain is one storage network; slot 1 leads nowhere else (slots 2 and 3 are empty).
  for (VModelDevice* v : {s4, d1, d2}) EXPECT_EQ(v->network(), a2->network());
  EXPECT_NE(a1->network(), a2->network());
  EXPECT_EQ(emptyEnd->network(), a1->network());
}

// Highlighting a network marks its device and cable views and the drawer holding its disks, and
// nothing else; highlighting nothing clears every mark.
TEST_F(PlanCanvas, HighlightingANetworkMarksItsViewsAndItsDrawerOnly) {
  VDrawer* drawer = placeDrawer({400, 300});
  VModelDevice* s4 = diskIntoSlot(drawer, 4);
  VModelDevice* s5 = diskIntoSlot(drawer, 5);
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VModelDevice* d = place(TM_AddDisk, {100, 480});
  cable(*a, 1, *d, 0);
  canvas->setToolMode(TM_Select);
  ASSERT_NE(s4, nullptr);
  ASSERT_NE(s5, nullptr);
  ASSERT_NE(s4->network(), a->network());
  auto marked = [](const part* p) {
    if (auto* v = dynamic_cast<const VDevice*>(p)) return v->isSelected();
    if (auto* v = dynamic_cast<const VEnclosureView*>(p)) return v->isSelected();
    if (auto* v = dynamic_cast<const VConnectionView*>(p)) return v->isSelected();
    return false;
  };
  // Every view of the three stores that shows a selection mark.
  auto allMarked = [&] {
    std::set<const part*> found;
    for (const VNetwork* store :
         {&canvas->visibleStore(), &canvas->rolledUpStore(), &canvas->hiddenStore()}) {
      for (const PartCollection* views :
           {&store->bitmaps(), &store->enclosures(), &store->connections()}) {
        for (const part* p : *views)
          if (marked(p)) found.insert(p);
      }
    }
    return found;
  };
  const part* cableView = canvas->visibleStore().connections().front();
  std::set<const part*> withQuads(drawer->quads().begin(), drawer->quads().end());
  withQuads.insert(drawer);

  struct Case {
    const char* what;
    std::vector<Network*> networks;
    std::set<const part*> selected;
    std::set<const part*> marked;
  };
  const std::vector<Case> cases = {
      {"the adapter's network", {a->network()}, {a, d, cableView}, {a, d, cableView}},
      // Disks in a drawer shown whole are rolled up into it: the drawer stands for them (its
      // quadrants show the mark with it).
      {"the drawer's disks' network", {s4->network()}, {drawer}, withQuads},
      {"nothing", {}, {}, {}},
  };
  for (const Case& c : cases) {
    canvas->highlightNetworks(c.networks);
    EXPECT_EQ(allMarked(), c.marked) << c.what;
    const PartCollection selected = canvas->selection().selectedParts();
    EXPECT_EQ(std::set<const part*>(selected.begin(), selected.end()), c.selected) << c.what;
  }
}

// The event loop runs while the user drags a network's placement outline, and a merge or rebuild
// may delete that network meanwhile: the drop then moves nothing and only ends the placement. The
// drawer on the drawing is asked at the drop whether the placed network is its own.
TEST_F(PlanCanvas, ANetworkDeletedWhileItsOutlineIsDraggedIsNotPlacedAtTheDrop) {
  VDrawer* drawer = placeDrawer({500, 300});
  VModelDevice* inSlot = diskIntoSlot(drawer, 4);
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VModelDevice* d = place(TM_AddDisk, {100, 480});
  cable(*a, 1, *d, 0);
  canvas->setToolMode(TM_Select);
  ASSERT_NE(inSlot, nullptr);
  Network* placed = a->network();
  ASSERT_EQ(d->network(), placed);
  ASSERT_NE(inSlot->network(), placed);
  const std::string name = placed->name();

  canvas->hideNetwork(*placed);
  canvas->show(*placed);
  ASSERT_EQ(canvas->toolMode(), TM_PlaceNetwork);
  ASSERT_EQ(canvas->placementNetwork(), placed);
  const Point grab = canvas->placementOutline().minPoint() + Point{10, 10};
  const Point drop = grab + Point{200, 100};
  press(grab);
  moveTo(grab + Point{100, 50});
  ASSERT_EQ(canvas->toolMode(), TM_DragNetwork);

  // Meanwhile the network goes: its devices are deleted and the rebuild drops the emptied network.
  canvas->deleteNetworks({name});
  canvas->managementSet().resolveStorageNetworks();
  for (const Network* net : canvas->managementSet().allNetworks()) ASSERT_NE(net->name(), name);
  EXPECT_EQ(canvas->placementNetwork(), nullptr);
  const Point drawerWas = drawer->center();
  const PartCollection shown = canvas->visibleStore().bitmaps();

  moveTo(drop);
  release(drop);
  // The placement is over: the tool from before it is back and the outline gone.
  EXPECT_NE(canvas->toolMode(), TM_DragNetwork);
  EXPECT_NE(canvas->toolMode(), TM_PlaceNetwork);
  EXPECT_TRUE(canvas->placementOutline().isNull());
  EXPECT_EQ(canvas->placementNetwork(), nullptr);
  EXPECT_EQ(canvas->selection().count(), 0);
  EXPECT_EQ(canvas->visibleStore().bitmaps(), shown);
  EXPECT_EQ(canvas->visibleStore().enclosures(), (PartCollection{drawer}));
  EXPECT_EQ(drawer->center(), drawerWas);
  EXPECT_EQ(drawer->deviceInSlot(4), inSlot);
  EXPECT_TRUE(canvas->hiddenStore().bitmaps().empty());
}

// Refusals: each shows its message and leaves the model as it was.
TEST_F(PlanCanvas, RefusalsShowTheirMessageAndLeaveTheModelAsItWas) {
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VDrawer* drawer = placeDrawer({400, 300});
  VModelDevice* s4 = diskIntoSlot(drawer, 4);
  VModelDevice* s5 = diskIntoSlot(drawer, 5);
  VModelDevice* full = place(TM_AddDisk, {150, 480});
  VModelDevice* loose = place(TM_AddDisk, {650, 480});
  // The loose disk's both ports in use: adapter 1 - full - adapter 2.
  canvas->setToolMode(TM_Connect);
  choices = {2};
  click(a->center());
  click(full->center());
  choices = {3};
  click(a->center());
  canvas->cancelConnection();
  ASSERT_TRUE(full->availablePorts().empty());
  const auto cablesBefore = modelCableList();
  const auto countsBefore = modelCounts();
  ASSERT_EQ(cablesBefore.size(), 3u);  // two drawn, the drawer's resilient one

  struct Case {
    const char* what;
    std::function<void()> act;
    int title;
    int text;
  };
  const std::vector<Case> cases = {
      {"a cable from a disk with no free port",
       [&] {
         canvas->setToolMode(TM_Connect);
         click(full->center());
       },
       14165, 14166},
      {"a cable from a drawer port to a disk with no free port",
       [&] {
         canvas->setToolMode(TM_Connect);
         choices = {3};
         click(drawer->center());
         click(full->center());
         canvas->cancelConnection();
       },
       14165, 14166},
      {"an adapter dropped on the drawer",
       [&] {
         canvas->setToolMode(TM_Select);
         drag(a->center(), drawer->slotCentre(8));
       },
       14184, 14185},
      {"two disks dropped on the drawer",
       [&] {
         canvas->setToolMode(TM_Select);
         canvas->select(loose);
         canvas->addToSelection(full);
         drag(loose->center(), drawer->slotCentre(8));
       },
       14184, 16650},
  };
  for (const Case& c : cases) {
    messages.clear();
    c.act();
    ASSERT_EQ(messages.size(), 1u) << c.what;
    EXPECT_EQ(messages[0].title, c.title) << c.what;
    EXPECT_EQ(messages[0].text, resourceText(c.text)) << c.what;
    EXPECT_EQ(modelCableList(), cablesBefore) << c.what;
    EXPECT_EQ(modelCounts(), countsBefore) << c.what;
    EXPECT_EQ(canvas->managementSet().allDrawers().size(), 1u) << c.what;
    EXPECT_TRUE(canvas->overlay().isEmpty()) << c.what;
  }
  EXPECT_EQ(a->center(), (Point{100, 80}));
  EXPECT_EQ(loose->drawerView(), nullptr);

  // A slot the drawer does not offer: the slot menu shows it disabled and nothing happens.
  menus.clear();
  choices = {Canvas::kPlaceInSlotCommand + 4};
  canvas->setToolMode(TM_Select);
  canvas->select(nullptr);
  drag(loose->center(), drawer->slotCentre(8));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_FALSE(menus[0].item(Canvas::kPlaceInSlotCommand + 4)->enabled);
  EXPECT_EQ(drawer->deviceInSlot(4), s4);
  EXPECT_EQ(loose->drawerView(), nullptr);
  EXPECT_EQ(modelCableList(), cablesBefore);
  EXPECT_NE(s5, nullptr);
}

// The drawer's own cabling call checks the new cable before the resilient cable at its port gives
// way: refused, every cable stays.
TEST_F(PlanCanvas, ARefusedCableAtADrawerPortLeavesTheResilientCable) {
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VDrawer* drawer = placeDrawer({400, 300});
  ASSERT_NE(diskIntoSlot(drawer, 4), nullptr);
  ASSERT_NE(diskIntoSlot(drawer, 5), nullptr);
  VModelDevice* full = place(TM_AddDisk, {150, 480});
  cable(*a, 1, *full, 0);
  cable(*full, 0, *a, 2);
  ASSERT_TRUE(full->availablePorts().empty());
  const auto before = modelCableList();
  ASSERT_EQ(before.size(), 3u);
  EXPECT_THROW(drawer->connectTo(2, *full, 1), IException);
  EXPECT_EQ(modelCableList(), before);
  EXPECT_EQ(
      canvas->visibleStore().connections().size() + canvas->rolledUpStore().connections().size(),
      before.size());
}

}  // namespace
}  // namespace kovra::test

namespace kovra::test {
namespace {

TEST_F(PlanCanvas, TheTextToolKeepsATypedTextAndDropsAnEmptyOne) {
  Text* kept = textTool({200, 150}, "Rack A", true);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->text(), "Rack A");
  EXPECT_EQ(canvas->selection().selectedParts(), (PartCollection{kept}));
  EXPECT_EQ(canvas->toolMode(), TM_AddText);

  struct Case {
    const char* what;
    QString typed;
    bool enter;
  };
  for (const Case& c : {Case{"escape", "typed, then given up", false}, Case{"empty", "", true}}) {
    EXPECT_EQ(textTool({400, 300}, c.typed, c.enter), nullptr) << c.what;
    EXPECT_EQ(canvas->visibleStore().annotations().size(), 1u) << c.what;
    EXPECT_TRUE(canvas->overlay().isEmpty()) << c.what;
  }
}

TEST_F(PlanCanvas, TheBoxToolDrawsABoxOfTheDefaultColourFromCornerToCorner) {
  canvas->setToolMode(TM_AddBox);
  press({100, 100});
  EXPECT_EQ(canvas->statusText(), resourceText(14163));
  moveTo({150, 130});
  moveTo({200, 160});
  EXPECT_FALSE(canvas->overlay().isEmpty());
  release({200, 160});
  ASSERT_EQ(canvas->visibleStore().annotations().size(), 1u);
  auto* box = dynamic_cast<Box*>(canvas->visibleStore().annotations()[0]);
  ASSERT_NE(box, nullptr);
  // From the corner the new box grew out of (it is born one unit wide) to the release point.
  EXPECT_EQ(box->rect(), Rect(101, 101, 200, 160));
  EXPECT_EQ(box->color(), "Blue");
  EXPECT_EQ(canvas->selection().selectedParts(), (PartCollection{box}));
  EXPECT_EQ(canvas->toolMode(), TM_AddBox);
  EXPECT_EQ(canvas->statusText(), resourceText(30055));
  EXPECT_EQ(canvas->newBox(), nullptr);
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_FALSE(canvas->drawingArea().hasPointerCapture());
  // Moved later as a whole, not resized by the corner it was drawn with.
  box->translate({20, 20}, 0, false);
  EXPECT_EQ(box->rect(), Rect(121, 121, 220, 180));
}

// How a tool is left half-way.
enum class Abandon { escape, otherTool, shortDrag };

struct HalfWay {
  const char* what;
  Abandon how;
};

class AbandonedBox : public PlanCanvas, public testing::WithParamInterface<HalfWay> {};

TEST_P(AbandonedBox, LeavesNothingBehind) {
  canvas->setToolMode(TM_AddBox);
  press({300, 300});
  moveTo({305, 304});
  if (GetParam().how != Abandon::shortDrag) moveTo({400, 380});
  switch (GetParam().how) {
    case Abandon::escape:
      QTest::keyClick(area(), Qt::Key_Escape);
      release({400, 380});
      break;
    case Abandon::otherTool:
      canvas->setToolMode(TM_Select);
      release({400, 380});
      break;
    case Abandon::shortDrag:
      release({305, 304});
      break;
  }
  EXPECT_TRUE(canvas->visibleStore().annotations().empty());
  EXPECT_EQ(canvas->newBox(), nullptr);
  EXPECT_EQ(canvas->dragPart(), nullptr);
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_FALSE(canvas->drawingArea().hasPointerCapture());
}

INSTANTIATE_TEST_SUITE_P(EachWay, AbandonedBox,
                         testing::Values(HalfWay{"escape", Abandon::escape},
                                         HalfWay{"other tool", Abandon::otherTool},
                                         HalfWay{"short drag", Abandon::shortDrag}),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST_F(PlanCanvas, ADiskDraggedToADrawerAndEscapedStaysWhereItWas) {
  VDrawer* drawer = placeDrawer({300, 260});
  VModelDevice* disk = place(TM_AddDisk, {600, 100});
  canvas->setToolMode(TM_Select);
  press(disk->center());
  moveTo({500, 200});
  moveTo(drawer->slotCentre(3));
  QTest::keyClick(area(), Qt::Key_Escape);
  release(drawer->slotCentre(3));
  EXPECT_EQ(disk->center(), (Point{600, 100}));
  EXPECT_EQ(disk->drawerView(), nullptr);
  EXPECT_TRUE(menus.empty());
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_EQ(canvas->toolMode(), TM_Select);
}

TEST_F(PlanCanvas, AnAttachedTextIsDeletedWithItsMasterOnlyWhenTheUserAgrees) {
  VModelDevice* disk = place(TM_AddDisk, {100, 100});
  VModelDevice* other = place(TM_AddDisk, {400, 100});
  Text* note = textTool({100, 200}, "spare", true);
  ASSERT_NE(note, nullptr);
  // The menu command names the master: the next click.
  canvas->setToolMode(TM_Select);
  canvas->select(note);
  EXPECT_TRUE(selectionCommand(735));
  EXPECT_EQ(canvas->toolMode(), TM_Attach);
  click(disk->center());
  EXPECT_EQ(canvas->toolMode(), TM_Select);
  EXPECT_EQ(note->master(), disk);
  const auto before = modelCounts();

  answer = false;
  canvas->select(disk);
  EXPECT_TRUE(selectionCommand(740));
  EXPECT_EQ(questions, (std::vector<int>{15556}));
  EXPECT_EQ(canvas->visibleStore().bitmaps(), (PartCollection{other}));
  EXPECT_EQ(modelCounts().disks, before.disks - 1);
  ASSERT_EQ(canvas->visibleStore().annotations(), (PartCollection{note}));
  EXPECT_EQ(note->master(), nullptr);
  EXPECT_EQ(canvas->selection().count(), 0);

  // A selected annotation deleted on its own is not asked about.
  questions.clear();
  canvas->select(note);
  canvas->deleteSelection();
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(canvas->visibleStore().annotations().empty());
}

TEST_F(PlanCanvas, DeletingADrawerWithADiskOfItsSlotsTakesBothAndQuadrantsAreRefused) {
  VDrawer* drawer = placeDrawer({300, 260});
  VModelDevice* disk = diskIntoSlot(drawer, 2);
  ASSERT_NE(disk, nullptr);
  canvas->setToolMode(TM_Select);

  // Quadrants alone may not be deleted: reselected and reported.
  canvas->select(drawer);
  EXPECT_TRUE(selectionCommand(736));
  ASSERT_TRUE(drawer->isSplitIntoQuads());
  VQuad* quad = drawer->quads()[0];
  canvas->select(quad);
  messages.clear();
  canvas->deleteSelection();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, 15589);
  EXPECT_EQ(messages[0].text, resourceText(15590));
  EXPECT_EQ(canvas->selection().selectedParts(), (PartCollection{quad}));
  EXPECT_TRUE(selectionCommand(737));
  EXPECT_FALSE(drawer->isSplitIntoQuads());

  canvas->select(drawer);
  canvas->addToSelection(disk);
  messages.clear();
  canvas->deleteSelection();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(canvas->visibleStore().enclosures().empty());
  EXPECT_TRUE(canvas->rolledUpStore().bitmaps().empty());
  EXPECT_TRUE(canvas->managementSet().allDrawers().empty());
  EXPECT_EQ(modelCounts().disks, 0u);
  EXPECT_EQ(canvas->selection().count(), 0);
}

// A cable to an empty slot of a shown drawer puts a placeholder into the slot, listed once: the
// saved file holds one block for it, and once opened the drawer goes and the set saves again with
// every view it read still there to be written.
TEST_F(PlanCanvas, ACableToAnEmptySlotIsSavedOnceAndTheDrawerDeletesAfterAnOpen) {
  KeptEventLog keptLog;
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VDrawer* drawer = placeDrawer({400, 300});
  ASSERT_TRUE(drawer->showDrawer());
  cable(*a, 1, *drawer, 1);
  ASSERT_NE(drawer->deviceInSlot(1), nullptr);
  ASSERT_EQ(drawer->deviceInSlot(1)->partType(), PT_VEmpty);
  const PartCollection& rolledUp = canvas->rolledUpStore().bitmaps();
  EXPECT_EQ(std::count(rolledUp.begin(), rolledUp.end(), drawer->deviceInSlot(1)), 1);

  const std::string first = tempName("empty-slot.kps");
  canvas->save(first);
  const auto blocks = [](const std::string& text, const std::string& type) {
    std::size_t n = 0;
    for (std::size_t at = text.find(type); at != std::string::npos; at = text.find(type, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(blocks(readWhole(first), "object_type: VEmpty\r\n"), 1u);

  canvas->setFileName(first);
  canvas->setAppPlanMode(1);
  canvas->open(false);
  VDrawer* opened = nullptr;
  for (part* p : canvas->visibleStore().enclosures()) {
    if (p->partType() == PT_VDrawer) opened = static_cast<VDrawer*>(p);
  }
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(opened->deviceInSlot(1)->partType(), PT_VEmpty);
  canvas->setToolMode(TM_Select);
  canvas->select(opened);
  answer = true;
  canvas->deleteSelection();
  EXPECT_TRUE(canvas->managementSet().allDrawers().empty());
  const std::string second = tempName("empty-slot-again.kps");
  canvas->save(second);
  const std::string again = readWhole(second);
  EXPECT_EQ(blocks(again, "object_type: VDrawer\r\n"), 0u);
  EXPECT_EQ(blocks(again, "object_type: VAdapter\r\n"), 1u);
}

// Deleting a network whose disks sit in drawer slots empties those slots: a drawer holding only
// that network's disks goes with it, a drawer shared with another network stays with the other
// network's disks.
TEST_F(PlanCanvas, DeletingANetworkEmptiesItsSlotsAndTakesADrawerItAloneFilled) {
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VDrawer* shared = placeDrawer({400, 300});
  VModelDevice* s1 = diskIntoSlot(shared, 1);
  VModelDevice* s4 = diskIntoSlot(shared, 4);
  VModelDevice* s5 = diskIntoSlot(shared, 5);
  ASSERT_NE(s1, nullptr);
  ASSERT_NE(s4, nullptr);
  ASSERT_NE(s5, nullptr);
  VModelDevice* b = place(TM_AddAdapter, {100, 600});
  VDrawer* own = placeDrawer({700, 600});
  VModelDevice* o1 = diskIntoSlot(own, 1);
  ASSERT_NE(o1, nullptr);
  cable(*a, 1, *shared, 1);
  cable(*b, 1, *own, 1);
  ASSERT_EQ(a->network(), s1->network());
  ASSERT_NE(a->network(), s4->network());
  ASSERT_EQ(b->network(), o1->network());
  ASSERT_NE(b->network(), a->network());
  const Network* kept = s4->network();
  const std::string name = a->network()->name();
  const std::string ownName = b->network()->name();

  // The adapter's network: its disk leaves the shared drawer's slot 1, the other network's
  // disks stay.
  messages.clear();
  answer = true;
  canvas->deleteNetworks({name});
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(canvas->managementSet().allDrawers().size(), 2u);
  EXPECT_EQ(shared->deviceInSlot(4), s4);
  EXPECT_EQ(shared->deviceInSlot(5), s5);
  EXPECT_EQ(shared->deviceInSlot(1), nullptr);
  EXPECT_EQ(modelCounts(), (Counts{3, 1, 0}));

  // The network that alone fills the other drawer takes the drawer with it.
  canvas->deleteNetworks({ownName});
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(canvas->managementSet().allDrawers().size(), 1u);
  for (VNetwork* store :
       {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
    for (part* p : store->bitmaps()) EXPECT_EQ(p->network(), kept) << p->typeCode();
    for (part* p : store->enclosures()) {
      if (p->partType() == PT_VDrawer) {
        EXPECT_EQ(p, shared);
      }
    }
  }
  EXPECT_EQ(modelCounts(), (Counts{2, 0, 0}));

  // Saved and opened again, the drawing holds exactly that.
  KeptEventLog keptLog;
  const std::string file = tempName("network-deleted.kps");
  canvas->save(file);
  canvas->setFileName(file);
  canvas->setAppPlanMode(1);
  canvas->open(false);
  EXPECT_EQ(modelCounts(), (Counts{2, 0, 0}));
  EXPECT_EQ(canvas->managementSet().allDrawers().size(), 1u);
}

// A note dragged past the left edge grows the drawing: everything moves by the same step, the
// cable rolled up inside the drawer with the drawer and its devices; saved, opened and saved
// again, the bytes are the same.
TEST_F(PlanCanvas, ADrawingGrownToFitMovesRolledUpCablesWithTheirDrawer) {
  KeptEventLog keptLog;
  VDrawer* drawer = placeDrawer({400, 300});
  ASSERT_NE(diskIntoSlot(drawer, 4), nullptr);
  ASSERT_NE(diskIntoSlot(drawer, 5), nullptr);
  ASSERT_EQ(canvas->rolledUpStore().connections().size(), 1u);
  Text* note = textTool({300, 500}, "a note", true);
  ASSERT_NE(note, nullptr);
  canvas->setToolMode(TM_Select);
  const auto cableFromDrawer = [this](const VDrawer& view) {
    auto* cable = static_cast<VConnectionView*>(canvas->rolledUpStore().connections().front());
    return cable->route().front() - view.center();
  };
  const Point before = cableFromDrawer(*drawer);
  const Point centre = drawer->center();
  const Point from = note->center();
  drag(from, {from.x - 340, from.y});
  ASSERT_NE(drawer->center(), centre);  // the drawing grew
  EXPECT_EQ(cableFromDrawer(*drawer), before);

  const std::string first = tempName("grown.kps");
  canvas->save(first);
  canvas->setFileName(first);
  canvas->setAppPlanMode(1);
  canvas->open(false);
  const std::string second = tempName("grown-again.kps");
  canvas->save(second);
  EXPECT_EQ(firstDifference(comparable(first), comparable(second)), "");
}

TEST_F(PlanCanvas, StraighteningTakesTheBendsOutOfTheSelectedCables) {
  VModelDevice* a = place(TM_AddAdapter, {100, 100});
  VModelDevice* d = place(TM_AddDisk, {400, 300});
  cable(*a, 1, *d, 0);
  ASSERT_EQ(canvas->visibleStore().connections().size(), 1u);
  auto* line = static_cast<VConnectionView*>(canvas->visibleStore().connections()[0]);
  line->setRoute(std::vector<Point>{{100, 300}});
  ASSERT_TRUE(line->isBent());
  canvas->setToolMode(TM_Select);
  canvas->select(line);
  EXPECT_TRUE(selectionCommand(752));
  EXPECT_FALSE(line->isBent());
}

TEST_F(PlanCanvas, DeletingWhatIsMissingAsksNothingWhenNothingIsMissing) {
  place(TM_AddDisk, {100, 100});
  canvas->setMenuTarget(nullptr);
  EXPECT_TRUE(canvas->handleMenuCommand(840));
  EXPECT_TRUE(canvas->handleMenuCommand(850));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), 1u);
}

}  // namespace
}  // namespace kovra::test

namespace kovra::test {
namespace {

// The texts of a cable view's port labels, start first.
std::vector<std::string> labelTexts(VConnectionView& view) {
  std::vector<std::string> texts;
  const GraphicList& labels = view.portLabels();
  for (std::size_t i = 0; i < labels.numberOfElements(); ++i) {
    texts.push_back(static_cast<const GText*>(labels.elementAt(i))->text());
  }
  return texts;
}

std::size_t modelEmpties(Canvas& canvas) {
  std::size_t n = 0;
  for (const Network* net : canvas.managementSet().allNetworks()) n += net->empties().size();
  return n;
}

// How a cable begun at an empty drawer slot is abandoned after its other end was tried.
enum class LeaveSlotCable { escape, clickElsewhere };

class AbandonedSlotCable : public PlanCanvas, public testing::WithParamInterface<LeaveSlotCable> {};

TEST_P(AbandonedSlotCable, LeavesNoPlaceholderInTheSlot) {
  VDrawer* drawer = placeDrawer({400, 300});
  VModelDevice* adapter = place(TM_AddAdapter, {100, 100});
  ASSERT_EQ(modelEmpties(*canvas), 0u);
  // The drawer's port menu: its first free port; the adapter's: closed without a choice.
  int menusShown = 0;
  canvas->setMenuHandler([&](const PopupMenu& menu) {
    menus.push_back(menu);
    if (++menusShown > 1) return 0;
    for (const PopupMenuItem& item : menu.items)
      if (item.enabled) return item.id;
    return 0;
  });
  canvas->setToolMode(TM_Connect);
  click(drawer->center());
  ASSERT_EQ(canvas->toolMode(), TM_Connecting);
  click(adapter->center());
  ASSERT_EQ(menusShown, 2) << "the adapter offers several ports";
  ASSERT_EQ(canvas->toolMode(), TM_Connecting);
  ASSERT_EQ(modelEmpties(*canvas), 1u) << "trying the adapter put a placeholder into the slot";
  switch (GetParam()) {
    case LeaveSlotCable::escape:
      QTest::keyClick(area(), Qt::Key_Escape);
      break;
    case LeaveSlotCable::clickElsewhere:
      click({700, 550});
      break;
  }
  EXPECT_EQ(canvas->toolMode(), TM_Connect);
  EXPECT_EQ(modelEmpties(*canvas), 0u);
  for (int slot : drawer->slotNumbers()) EXPECT_EQ(drawer->deviceInSlot(slot), nullptr) << slot;
  for (const Slot* slot : drawer->drawer()->slots()) EXPECT_EQ(slot->physicalDevice(), nullptr);
  for (part* p : canvas->rolledUpStore().bitmaps()) EXPECT_NE(p->partType(), PT_VEmpty);
  EXPECT_TRUE(modelCableList().empty());
  // The same start completed this time makes the cable to the slot's placeholder.
  canvas->setMenuHandler([&](const PopupMenu& menu) {
    menus.push_back(menu);
    for (const PopupMenuItem& item : menu.items)
      if (item.enabled) return item.id;
    return 0;
  });
  click(drawer->center());
  click(adapter->center());
  EXPECT_EQ(modelCableList().size(), 1u);
  EXPECT_EQ(modelEmpties(*canvas), 1u);
}

INSTANTIATE_TEST_SUITE_P(EachWay, AbandonedSlotCable,
                         testing::Values(LeaveSlotCable::escape, LeaveSlotCable::clickElsewhere));

TEST_F(PlanCanvas, PortLabelsShownBeforeASaveAreShownAfterTheOpen) {
  ViewPreferences::iShowPortInfoPlanMode = 1;
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VModelDevice* d = place(TM_AddDisk, {400, 300});
  cable(*a, 1, *d, 0);
  ASSERT_EQ(canvas->visibleStore().connections().size(), 1u);
  auto* drawn = static_cast<VConnectionView*>(canvas->visibleStore().connections().front());
  const std::vector<std::string> before = labelTexts(*drawn);
  // Both ends carry their port's name, the disk's as the adapter's.
  std::vector<std::string> sorted = before;
  std::vector<std::string> ends{a->shortPortLabel(drawn->portNumber(a)),
                                d->shortPortLabel(drawn->portNumber(d))};
  std::sort(sorted.begin(), sorted.end());
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(sorted, ends);
  ASSERT_TRUE(drawn->showsPortInfo());
  const std::string file = testing::TempDir() + "labels-" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".kps";
  canvas->save(file);
  canvas->setFileName(file);
  canvas->setAppPlanMode(1);
  canvas->open(false);
  ASSERT_EQ(canvas->visibleStore().connections().size(), 1u);
  auto* opened = static_cast<VConnectionView*>(canvas->visibleStore().connections().front());
  EXPECT_EQ(labelTexts(*opened), before);
  EXPECT_TRUE(opened->showsPortInfo());
  std::remove(file.c_str());
}

TEST_F(PlanCanvas, ACableToADrawerPortIsLabelledAtTheRolledUpDiskWithTheDrawersPortName) {
  ViewPreferences::iShowPortInfoPlanMode = 1;
  populate = 1;
  VDrawer* drawer = placeDrawer({400, 300});
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  menus.clear();
  cable(*a, 1, *drawer, 0);
  ASSERT_EQ(menus.size(), 2u);  // the adapter's port menu, then the drawer's
  int drawerPort = 0;
  for (const PopupMenuItem& item : menus[1].items) {
    if (item.enabled) {
      drawerPort = item.id - 1;
      break;
    }
  }
  ASSERT_GT(drawerPort, 0);
  const std::string name = drawer->drawer()->externalPortName(drawerPort);
  ASSERT_FALSE(name.empty());
  ASSERT_EQ(a->connections().size(), 1u);
  auto* cableView = static_cast<VConnectionView*>(a->connections().front());
  auto* disk = static_cast<VModelDevice*>(cableView->otherEnd(a));
  ASSERT_NE(disk, nullptr);
  ASSERT_TRUE(disk->isRolledUp());
  const int diskPort = cableView->portNumber(disk);
  EXPECT_EQ(disk->shortPortLabel(diskPort), name);
  const std::vector<std::string> labels = labelTexts(*cableView);
  EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end())
      << testing::PrintToString(labels);
  // A device's holder stays when none is offered.
  disk->setDrawer(nullptr);
  EXPECT_EQ(disk->drawerView(), drawer);
}

TEST_F(PlanCanvas, HighlightingANetworkByNameSelectsItsViewsAndAnUnknownNameNothing) {
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VModelDevice* d = place(TM_AddDisk, {300, 300});
  VModelDevice* alone = place(TM_AddDisk, {600, 400});
  cable(*a, 1, *d, 0);
  const std::string name = a->network()->name();
  ASSERT_NE(alone->network()->name(), name);
  canvas->select(alone);
  canvas->highlightNetwork(name);
  PartCollection selected = canvas->selection().selectedParts();
  EXPECT_EQ(std::count(selected.begin(), selected.end(), a), 1);
  EXPECT_EQ(std::count(selected.begin(), selected.end(), d), 1);
  EXPECT_EQ(std::count(selected.begin(), selected.end(), alone), 0);
  EXPECT_THROW(canvas->highlightNetwork("no such network"), IException);
  EXPECT_EQ(canvas->selection().selectedParts(), selected);
}

// What the click handler answers for the button-up that ends a drag: true only when a drop onto
// an enclosure showed a message or the slot menu, or filled a slot.
TEST_F(PlanCanvas, TheDropOfADragAnswersWhetherItWasUsedByTheEnclosure) {
  VDrawer* drawer = placeDrawer({300, 260});
  VModelDevice* disk = place(TM_AddDisk, {600, 100});
  VModelDevice* adapter = place(TM_AddAdapter, {600, 300});
  canvas->setToolMode(TM_Select);
  const auto dragAnswer = [&](Point from, Point to) {
    MouseClickEvent e;
    e.position = from;
    e.action = MouseClickEvent::down;
    EXPECT_FALSE(canvas->handleMouseClick(e));
    canvas->handleMouseMove({to, true});
    e.position = to;
    e.action = MouseClickEvent::up;
    const bool used = canvas->handleMouseClick(e);
    e.action = MouseClickEvent::click;
    canvas->handleMouseClick(e);
    return used;
  };
  messages.clear();
  EXPECT_TRUE(dragAnswer(adapter->center(), drawer->slotCentre(2))) << "refused with a message";
  EXPECT_EQ(messages.size(), 1u);
  choices = {Canvas::kPlaceInSlotCommand + 7};
  EXPECT_TRUE(dragAnswer(disk->center(), drawer->slotCentre(2))) << "the slot menu";
  EXPECT_EQ(drawer->deviceInSlot(7), disk);
  VModelDevice* other = place(TM_AddDisk, {600, 450});
  canvas->setToolMode(TM_Select);
  EXPECT_FALSE(dragAnswer(other->center(), other->center() + Point{40, 40})) << "a plain move";
}

TEST_F(PlanCanvas, AnOutlineGrabbedWithOneButtonIsDroppedWithTheOther) {
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VModelDevice* d = place(TM_AddDisk, {100, 480});
  cable(*a, 1, *d, 0);
  canvas->setToolMode(TM_Select);
  Network* network = a->network();
  const auto shown = [this](part* p) {
    const PartCollection& all = canvas->visibleStore().bitmaps();
    return std::find(all.begin(), all.end(), p) != all.end();
  };
  struct Case {
    Qt::MouseButton grab, drop;
  };
  for (const Case c :
       {Case{Qt::RightButton, Qt::LeftButton}, Case{Qt::LeftButton, Qt::RightButton}}) {
    SCOPED_TRACE(c.grab == Qt::LeftButton ? "left, then right" : "right, then left");
    canvas->hideNetwork(*network);
    canvas->show(*network);
    ASSERT_EQ(canvas->toolMode(), TM_PlaceNetwork);
    const Point grab = canvas->placementOutline().minPoint() + Point{10, 10};
    const Point drop = grab + Point{200, 100};
    QTest::mousePress(area(), c.grab, Qt::NoModifier, QPoint(grab.x, grab.y));
    moveTo(drop);
    ASSERT_EQ(canvas->toolMode(), TM_DragNetwork);
    QTest::mousePress(area(), c.drop, Qt::NoModifier, QPoint(drop.x, drop.y));
    QTest::mouseRelease(area(), c.drop, Qt::NoModifier, QPoint(drop.x, drop.y));
    EXPECT_NE(canvas->toolMode(), TM_DragNetwork);
    EXPECT_NE(canvas->toolMode(), TM_PlaceNetwork);
    EXPECT_TRUE(canvas->placementOutline().isNull());
    EXPECT_TRUE(shown(a));
    QTest::mouseRelease(area(), c.grab, Qt::NoModifier, QPoint(drop.x, drop.y));
    EXPECT_TRUE(shown(a));
    canvas->setToolMode(TM_Select);
  }
}

// A cable to an empty drawer slot deleted from its own pop-up menu: the slot's placeholder goes
// back into its slot, also when the drawers are not drawn and the placeholder was dragged away;
// drawn again, the drawer rolls it up in the slot, and the set saves and opens that way.
// A disk in slot 2 whose port towards the empty slot 1 is cabled to a blank of another drawer:
// its drawer accepts it there in neither port order, and once its drawer's own cable to its
// neighbour is deleted nothing keeps it in the slot either: it leaves the drawer, with its cables,
// and the neighbour stays.
TEST_F(PlanCanvas, ADiskItsDrawerRefusesLeavesItsSlotWhenACableOfItIsDeleted) {
  VDrawer* drawer = placeDrawer({300, 260});
  VModelDevice* disk = diskIntoSlot(drawer, 2);
  VModelDevice* neighbour = diskIntoSlot(drawer, 3);
  VModelDevice* next = diskIntoSlot(drawer, 4);
  ASSERT_NE(disk, nullptr);
  ASSERT_NE(neighbour, nullptr);
  ASSERT_NE(next, nullptr);
  VDrawer* other = placeDrawer({600, 260});
  canvas->setToolMode(TM_Select);
  canvas->select(other);
  ASSERT_TRUE(selectionCommand(VDrawer::kAddBlankCommand + 1));
  auto* blank = static_cast<VModelDevice*>(other->deviceInSlot(1));
  ASSERT_NE(blank, nullptr);
  canvas->select(nullptr);
  canvas->setShowDrawers(0);
  // Drawn on their own the slot devices overlap: the disk is taken by its top edge, clear of its
  // neighbour, and moved into the open; it stays in its slot.
  const Point inSlot = disk->center();
  drag({inSlot.x, disk->iconRect().minY() + 2}, {120, 420});
  ASSERT_GT(disk->center().y, inSlot.y + 200);
  ASSERT_EQ(disk->drawerView(), drawer);
  cable(*disk, 0, *blank, 1);
  const auto joined = [](VModelDevice* a, VModelDevice* b) {
    for (VConnection* c : a->connections())
      if (c->connection()->otherDevice(a->physicalDevice()) == b->physicalDevice()) return c;
    return static_cast<VConnection*>(nullptr);
  };
  ASSERT_NE(joined(disk, blank), nullptr);
  VConnection* own = joined(disk, neighbour);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(disk->physicalDevice()->slot()->iNumber, 2);

  canvas->setToolMode(TM_Select);
  choices = {740};
  click(own->center(), Qt::RightButton);
  EXPECT_EQ(disk->drawerView(), nullptr);
  EXPECT_EQ(disk->physicalDevice()->slot(), nullptr);
  EXPECT_NE(drawer->deviceInSlot(2), disk);
  EXPECT_EQ(drawer->deviceInSlot(3), neighbour);
  ASSERT_NE(neighbour->physicalDevice()->slot(), nullptr);
  EXPECT_EQ(neighbour->physicalDevice()->slot()->iNumber, 3);
  EXPECT_EQ(modelCableList(),
            (std::vector<std::string>{cableText(end(neighbour, 2), end(next, 1), "Backplane")}));
}

TEST_F(PlanCanvas, DeletingTheLastCableOfASlotPlaceholderPutsItBackIntoTheSlot) {
  VModelDevice* a = place(TM_AddAdapter, {100, 80});
  VDrawer* drawer = placeDrawer({400, 300});
  cable(*a, 1, *drawer, 1);
  VDevice* placeholder = drawer->deviceInSlot(1);
  ASSERT_NE(placeholder, nullptr);
  ASSERT_EQ(placeholder->partType(), PT_VEmpty);
  const auto listedIn = [](const VNetwork& store, const part* p) {
    const PartCollection& all = store.bitmaps();
    return std::count(all.begin(), all.end(), p);
  };
  // The drawers not drawn, the placeholder with its cable stands on its own.
  canvas->setShowDrawers(0);
  ASSERT_FALSE(placeholder->isRolledUp());
  ASSERT_EQ(listedIn(canvas->visibleStore(), placeholder), 1);
  const Point slotPlace = drawer->slotCentre(1);
  canvas->setToolMode(TM_Select);
  drag(placeholder->center(), {650, 120});
  ASSERT_NE(placeholder->center(), slotPlace);
  ASSERT_EQ(a->connections().size(), 1u);
  choices = {740};
  click(a->connections().front()->center(), Qt::RightButton);
  ASSERT_TRUE(modelCableList().empty());
  EXPECT_EQ(drawer->deviceInSlot(1), placeholder);
  EXPECT_EQ(placeholder->drawerView(), drawer);
  EXPECT_EQ(placeholder->center(), slotPlace);
  EXPECT_EQ(modelEmpties(*canvas), 1u);
  // Drawn as a drawer again, the placeholder is rolled up in its slot, listed once.
  canvas->setShowDrawers(1);
  EXPECT_TRUE(placeholder->isRolledUp());
  EXPECT_EQ(listedIn(canvas->rolledUpStore(), placeholder), 1);
  EXPECT_EQ(listedIn(canvas->visibleStore(), placeholder), 0);

  const std::string first = tempName("slot-placeholder.kps");
  canvas->save(first);
  canvas->setFileName(first);
  canvas->setAppPlanMode(1);
  canvas->open(false);
  const std::string second = tempName("slot-placeholder-again.kps");
  canvas->save(second);
  EXPECT_EQ(firstDifference(comparable(first), comparable(second)), "");
  VDrawer* opened = nullptr;
  for (part* p : canvas->visibleStore().enclosures())
    if (p->partType() == PT_VDrawer) opened = static_cast<VDrawer*>(p);
  ASSERT_NE(opened, nullptr);
  VDevice* reopened = opened->deviceInSlot(1);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->partType(), PT_VEmpty);
  EXPECT_TRUE(reopened->isRolledUp());
  EXPECT_EQ(reopened->center(), opened->slotCentre(1));
}

}  // namespace
}  // namespace kovra::test
