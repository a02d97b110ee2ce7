// The enclosure window of a drawer discovered from the simulated agent, opened by a double click
// on the drawing: what it shows, the location it writes to the agent, the lamps it lights and
// puts out, and the disk window its slot table opens.
// clang-format off
// The agent's wire types come before Qt's headers (see discfix.h).
#include "canvas/tests/discfix.h"
// clang-format on

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <deque>

#include "canvas/base/drawarea.h"
#include "canvas/enclosure/vdrawer.h"
#include "dialogs/props/dkprop.h"
#include "dialogs/props/encprp.h"
#include "dialogs/testing/modaldriver.h"
#include "platform/restext.h"

namespace kovra::test {
namespace {

constexpr int kSlots = 16;
bool holdsDisk(int slot) { return (slot >= 1 && slot <= 6) || (slot >= 9 && slot <= 12); }

// One attribute write the agent received.
struct Written {
  int attribute = 0;
  std::size_t resources = 0;
  std::string text;
  bool flag = false;
};

std::vector<Written> writes(const std::vector<agentsim::RecordedCall>& calls) {
  std::vector<Written> found;
  for (const agentsim::RecordedCall& call : calls) {
    if (call.procedure != 18) continue;
    XDR x;
    std::string bytes = call.arguments;
    xdrmem_create(&x, bytes.data(), static_cast<u_int>(bytes.size()), XDR_DECODE);
    ll_setattr_args a{};
    if (!xdr_ll_setattr_args(&x, &a)) continue;
    Written w;
    w.attribute = static_cast<int>(a.attribute);
    w.resources = a.resources.ll_resource_id_list_len;
    if (a.value.type == 0 && a.value.ll_attr_value_u.text) w.text = a.value.ll_attr_value_u.text;
    if (a.value.type == 3) w.flag = a.value.ll_attr_value_u.flag != 0;
    found.push_back(w);
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_ll_setattr_args), reinterpret_cast<char*>(&a));
    xdr_destroy(&x);
  }
  return found;
}

// Closes the window when a step ends early on a failed assertion.
struct CloseOnExit {
  QDialog& d;
  ~CloseOnExit() {
    if (d.isVisible()) d.reject();
  }
};

class EnclosureWindowLive : public DiscoveryCanvasBase {
 protected:
  void SetUp() override {
    recordCalls = true;
    serveFile("enclosure.scn", {"127.0.0.2"});
    discoverAndDraw();
    server->takeRecordedCalls();
  }

  VDrawer& drawnDrawer() {
    const PartCollection& shown = canvas->visibleStore().enclosures();
    EXPECT_EQ(shown.size(), 1U);
    return *static_cast<VDrawer*>(shown.front());
  }

  // A double click through the drawing area on the drawer's frame, beside its slots.
  void doubleClickDrawer() {
    const Rect outline = drawnDrawer().outline();
    const QPoint at(outline.minX() + 2, outline.minY() + 2);
    DrawingArea& area = canvas->drawingArea();
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
      QMouseEvent e(type, at, area.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(&area, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
  }

  static std::string cell(QTreeWidget* table, int row, const char* heading) {
    QTreeWidgetItem* header = table->headerItem();
    for (int c = 0; c < header->columnCount(); ++c) {
      if (header->text(c) == heading) return table->topLevelItem(row)->text(c).toStdString();
    }
    ADD_FAILURE() << "no column " << heading;
    return {};
  }

  std::vector<Written> identifyWrites() {
    std::vector<Written> found;
    for (const Written& w : writes(server->takeRecordedCalls()))
      if (w.attribute == 31) found.push_back(w);
    return found;
  }

  static std::size_t disks() {
    std::size_t n = 0;
    for (int slot = 1; slot <= kSlots; ++slot) n += holdsDisk(slot) ? 1 : 0;
    return n;
  }
};

TEST_F(EnclosureWindowLive, ADoubleClickShowsTypeStateAndSlotsAndOkWritesTheLocation) {
  VDrawer& drawer = drawnDrawer();
  ModalDriver driver;
  bool checked = false;
  driver.then([&](QDialog& d) {
    CloseOnExit close{d};
    auto* window = qobject_cast<EncPrpWn*>(&d);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(drawer.type().empty());
    EXPECT_EQ(window->findControl<QLabel>(EncPrpWn::kTypeText)->text().toStdString(),
              drawer.type());
    EXPECT_EQ(window->findControl<QLabel>(EncPrpWn::kSmartOrDumbText)->text(), "Discovered");
    const QPixmap discovered = window->findControl<QLabel>(EncPrpWn::kSmartOrDumbIcon)->pixmap();
    EXPECT_EQ(discovered.toImage(),
              canvas->pictures().keyed(96).convertToFormat(discovered.toImage().format()));
    EXPECT_FALSE(drawer.stateText().empty());
    EXPECT_EQ(window->findControl<QLabel>(EncPrpWn::kKovraState)->text().toStdString(),
              drawer.stateText());
    EXPECT_EQ(window->findControl<QLabel>(EncPrpWn::kSerial)->text().toStdString(),
              drawer.serialNumber());
    EXPECT_EQ(window->findControl<QComboBox>(EncPrpWn::kHost)->currentText(), "127.0.0.2");
    auto* table = window->findControl<QTreeWidget>(EncPrpWn::kSlotTable);
    ASSERT_EQ(table->topLevelItemCount(), kSlots);
    EXPECT_EQ(table->columnCount(), 8);  // the icon and seven data columns
    for (int slot = 1; slot <= kSlots; ++slot) {
      SCOPED_TRACE(slot);
      EXPECT_EQ(cell(table, slot - 1, "Slot"), std::to_string(slot));
      if (holdsDisk(slot)) {
        auto* disk = dynamic_cast<VDiskInterfaceProxy*>(drawer.deviceInSlot(slot));
        ASSERT_NE(disk, nullptr);
        EXPECT_EQ(cell(table, slot - 1, "Type"), disk->type());
        EXPECT_EQ(cell(table, slot - 1, "Capacity"), disk->capacity());
        EXPECT_EQ(cell(table, slot - 1, "Name"), disk->name("127.0.0.2"));
        EXPECT_FALSE(cell(table, slot - 1, "Name").empty());
      } else {
        EXPECT_EQ(cell(table, slot - 1, "Type"), "Blank");
      }
      // Every row has its picture: a disk its own, a blank the blank's.
      EXPECT_FALSE(table->topLevelItem(slot - 1)->icon(0).isNull());
    }
    EXPECT_TRUE(window->mediator().observing());
    window->findControl<QLineEdit>(EncPrpWn::kLocation)->setText("rack 7, shelf 2");
    window->findControl<QPushButton>(EncPrpWn::kOkButton)->click();
    EXPECT_FALSE(window->mediator().observing());
    checked = true;
  });
  doubleClickDrawer();
  ASSERT_TRUE(checked);
  ASSERT_EQ(driver.opened().size(), 1U);
  EXPECT_EQ(driver.opened()[0].className, "kovra::EncPrpWn");
  EXPECT_EQ(driver.depth(), 0);

  std::vector<std::string> locations;
  for (const Written& w : writes(server->takeRecordedCalls()))
    if (w.attribute == 14) locations.push_back(w.text);
  EXPECT_EQ(locations, std::vector<std::string>{"rack 7, shelf 2"});
  EXPECT_EQ(drawer.location(), "rack 7, shelf 2");
}

TEST_F(EnclosureWindowLive, IdentifyLightsTheLampsAndCancelPutsThemOut) {
  ModalDriver driver;
  std::vector<Written> lit;
  driver.then([&](QDialog& d) {
    CloseOnExit close{d};
    auto* window = qobject_cast<EncPrpWn*>(&d);
    ASSERT_NE(window, nullptr);
    window->findControl<QTabWidget>(EncPrpWn::kNotebook)->setCurrentIndex(3);
    auto* identify = window->findControl<QPushButton>(EncPrpWn::kIdentifyButton);
    ASSERT_TRUE(identify->isEnabled());
    identify->click();
    EXPECT_TRUE(window->mediator().identifyOn());
    EXPECT_TRUE(identify->isChecked());
    lit = identifyWrites();
    window->findControl<QPushButton>(EncPrpWn::kCancelButton)->click();
  });
  doubleClickDrawer();
  ASSERT_EQ(driver.opened().size(), 1U);

  std::size_t on = 0;
  for (const Written& w : lit) {
    EXPECT_TRUE(w.flag);
    on += w.resources;
  }
  EXPECT_EQ(on, disks());
  std::size_t off = 0;
  for (const Written& w : identifyWrites()) {
    EXPECT_FALSE(w.flag);
    off += w.resources;
  }
  EXPECT_EQ(off, disks());
}

// The drawer's own menu, opened with the right button on the live drawing, offers Identify and
// Refresh for a drawer whose agent answers: Identify lights the lamps of its disks, Refresh asks
// the agent again. The menu of a selection of several parts keeps them greyed.
TEST_F(EnclosureWindowLive, TheDrawersOwnMenuIdentifiesAndRefreshesIt) {
  VDrawer& drawer = drawnDrawer();
  std::vector<PopupMenu> menus;
  std::deque<int> choices;
  canvas->setMenuHandler([&](const PopupMenu& menu) {
    menus.push_back(menu);
    if (choices.empty()) return 0;
    const int id = choices.front();
    choices.pop_front();
    return id;
  });
  std::vector<std::string> messages;
  canvas->setMessageHandler([&](int, const std::string& text) { messages.push_back(text); });
  const Rect outline = drawer.outline();
  const QPoint at(outline.minX() + 2, outline.minY() + 2);
  DrawingArea& area = canvas->drawingArea();
  const auto click = [&](Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, at, area.mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, area.mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &release);
  };
  const auto menuChoosing = [&](int command) {
    menus.clear();
    choices = {command};
    click(Qt::LeftButton);
    click(Qt::RightButton);
    EXPECT_EQ(menus.size(), 1U);
    return menus.empty() ? PopupMenu{} : menus.front();
  };

  const PopupMenu menu = menuChoosing(VDrawer::kIdentifyCommand);
  EXPECT_EQ(menu.windowId, 706);
  for (int command : {VDrawer::kIdentifyCommand, VDrawer::kRefreshCommand}) {
    ASSERT_NE(menu.item(command), nullptr) << command;
    EXPECT_TRUE(menu.item(command)->enabled) << command;
  }
  std::size_t lit = 0;
  for (const Written& w : identifyWrites()) {
    EXPECT_TRUE(w.flag);
    lit += w.resources;
  }
  EXPECT_EQ(lit, disks());
  // Each command says on the status line that the agents answered.
  EXPECT_EQ(canvas->statusText(), resourceText(18309));

  canvas->setStatusText("");
  menuChoosing(VDrawer::kRefreshCommand);
  EXPECT_FALSE(server->takeRecordedCalls().empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(canvas->statusText(), resourceText(18310));
  canvas->setMenuHandler(nullptr);
}

TEST_F(EnclosureWindowLive, TheSlotButtonOpensTheDisksWindowAndKeepsTheRowSelected) {
  VDrawer& drawer = drawnDrawer();
  ModalDriver driver;
  std::string shownUniqueId;
  driver.then([&](QDialog& d) {
    CloseOnExit close{d};
    auto* window = qobject_cast<EncPrpWn*>(&d);
    ASSERT_NE(window, nullptr);
    auto* table = window->findControl<QTreeWidget>(EncPrpWn::kSlotTable);
    auto* properties = window->findControl<QPushButton>(EncPrpWn::kPropertiesButton);
    EXPECT_FALSE(properties->isEnabled());
    table->topLevelItem(6)->setSelected(true);  // a blank
    EXPECT_FALSE(properties->isEnabled());
    table->clearSelection();
    table->topLevelItem(2)->setSelected(true);  // slot 3, a disk
    ASSERT_TRUE(properties->isEnabled());
    properties->click();
    const QList<QTreeWidgetItem*> selected = table->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(table->indexOfTopLevelItem(selected.front()), 2);
    EXPECT_TRUE(window->findControl<QPushButton>(EncPrpWn::kOkButton)->isDefault());
    d.reject();
  });
  driver.then([&](QDialog& d) {
    CloseOnExit close{d};
    auto* label = findControl<QLabel>(&d, DiskPropWin::kUniqueId);
    ASSERT_NE(label, nullptr);
    shownUniqueId = label->text().toStdString();
    d.reject();
  });
  doubleClickDrawer();
  ASSERT_EQ(driver.opened().size(), 2U);
  EXPECT_EQ(driver.opened()[0].className, "kovra::EncPrpWn");
  EXPECT_EQ(driver.opened()[1].className, "kovra::DiskPropWin");
  auto* disk = dynamic_cast<VDiskInterfaceProxy*>(drawer.deviceInSlot(3));
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(shownUniqueId, disk->uniqueId());
}

}  // namespace
}  // namespace kovra::test
