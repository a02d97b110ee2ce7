// The main window's canvas: several parts of one kind placed with the tools, chosen with a rubber
// band and edited together in one properties window opened from the selection's menu.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/appwin.h"
#include "app/tests/scripted.h"
#include "canvas/canvas.h"
#include "canvas/device/vadapter.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdisk.h"
#include "canvas/enclosure/vdrawer.h"
#include "dialogs/props/adprop.h"
#include "dialogs/base/builder.h"
#include "dialogs/props/dkprop.h"
#include "dialogs/props/encprp.h"
#include "dialogs/props/infoconn.h"
#include "dialogs/tests/uitest.h"
#include "platform/restext.h"

namespace kovra {
namespace {

class SelectionProperties : public test::ScriptedWindow {
 protected:
  void SetUp() override {
    start({"-P"});
    window->resize(1200, 900);
    window->show();
    QApplication::processEvents();
    window->command(105);  // a new plan
    // Menus answer Properties where they offer it, else their first choice (a port).
    canvas().setMenuHandler([this](const PopupMenu& menu) {
      menus.push_back(menu.windowId);
      if (menu.item(720)) return 720;
      for (const PopupMenuItem& item : menu.items)
        if (item.enabled) return item.id;
      return 0;
    });
  }

  Canvas& canvas() { return window->canvas(); }
  QWidget* area() { return &canvas().drawingArea(); }
  static QPoint at(Point p) { return {p.x, p.y}; }

  // Places with the tool of the command at each point; the parts the tool made, in order.
  PartCollection placeWith(int tool, const std::vector<Point>& points, const PartCollection& list) {
    const std::size_t before = list.size();
    window->command(tool);
    for (Point p : points) QTest::mouseClick(area(), Qt::LeftButton, Qt::NoModifier, at(p));
    return PartCollection(list.begin() + static_cast<long>(before), list.end());
  }
  // The select tool, then a rubber band from one corner to the other.
  void band(Point from, Point to) {
    window->command(53);
    QTest::mousePress(area(), Qt::LeftButton, Qt::NoModifier, at(from));
    QTest::mouseMove(area(), at({(from.x + to.x) / 2, (from.y + to.y) / 2}));
    QTest::mouseMove(area(), at(to));
    QTest::mouseRelease(area(), Qt::LeftButton, Qt::NoModifier, at(to));
  }
  // Properties from the menu of the selection, opened over the part.
  void properties(part& p) {
    QTest::mouseClick(area(), Qt::RightButton, Qt::NoModifier, at(p.center()));
  }
  std::string title(const QString& window, std::uint32_t kind, int count) {
    return (window + qtext(15550) + QString::number(count) + qtext(kind)).toStdString();
  }

  std::vector<int> menus;
};

TEST_F(SelectionProperties, ThreeDisksEditedInOneWindow) {
  const PartCollection disks =
      placeWith(17, {{100, 100}, {250, 100}, {400, 100}}, canvas().visibleStore().bitmaps());
  ASSERT_EQ(disks.size(), 3u);
  band({20, 20}, {500, 220});
  ASSERT_EQ(canvas().selection().selectedParts(), disks);
  driver.then([&](QDialog& w) {
    findControl<QLineEdit>(&w, DiskPropWin::kLocation)->setText("rack 2");
    findControl<QPushButton>(&w, DiskPropWin::kOkButton)->click();
  });
  properties(*disks[1]);
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].title, title(DiskPropWin::defaultTitle(), 15552, 3));
  for (part* p : disks) EXPECT_EQ(static_cast<VDisk*>(p)->location(), "rack 2");
}

TEST_F(SelectionProperties, ThreeAdaptersTakeOneHost) {
  canvas().managementSet().addHost("alpha.example");
  canvas().managementSet().addHost("beta.example");
  const PartCollection adapters =
      placeWith(18, {{100, 100}, {250, 100}, {400, 100}}, canvas().visibleStore().bitmaps());
  ASSERT_EQ(adapters.size(), 3u);
  static_cast<VAdapter*>(adapters[0])->setHost("alpha.example");
  band({20, 20}, {500, 220});
  ASSERT_EQ(canvas().selection().selectedParts(), adapters);
  // OK with the host the adapters differ in left empty changes none of them.
  std::string shownHost = "<unset>";
  driver.then([&](QDialog& w) {
    shownHost = findControl<QComboBox>(&w, AdapterPropWin::kHost)->currentText().toStdString();
    findControl<QPushButton>(&w, AdapterPropWin::kOkButton)->click();
  });
  properties(*adapters[2]);
  EXPECT_EQ(shownHost, "");
  const std::vector<std::string> hostsBefore{"alpha.example", "", ""};
  for (std::size_t i = 0; i < adapters.size(); ++i)
    EXPECT_EQ(static_cast<VAdapter*>(adapters[i])->host(), hostsBefore[i]);

  driver.then([&](QDialog& w) {
    auto* host = findControl<QComboBox>(&w, AdapterPropWin::kHost);
    const int beta = host->findText("beta.example");
    ASSERT_GE(beta, 0);
    host->setCurrentIndex(beta);
    Q_EMIT host->activated(beta);
    findControl<QPushButton>(&w, AdapterPropWin::kOkButton)->click();
  });
  properties(*adapters[2]);
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[1].title, title(AdapterPropWin::defaultTitle(), 15551, 3));
  for (part* p : adapters) EXPECT_EQ(static_cast<VAdapter*>(p)->host(), "beta.example");
}

TEST_F(SelectionProperties, ThreeCablesNamedInOneWindow) {
  const PartCollection adapter = placeWith(18, {{100, 100}}, canvas().visibleStore().bitmaps());
  ASSERT_EQ(adapter.size(), 1u);
  const PartCollection disks =
      placeWith(17, {{500, 100}, {500, 500}, {100, 500}}, canvas().visibleStore().bitmaps());
  window->command(49);
  const std::vector<part*> ends{adapter[0], disks[0], disks[1], disks[2]};
  for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
    QTest::mouseClick(area(), Qt::LeftButton, Qt::NoModifier, at(ends[k]->center()));
    QTest::mouseClick(area(), Qt::LeftButton, Qt::NoModifier, at(ends[k + 1]->center()));
    canvas().cancelConnection();
  }
  const PartCollection cables = canvas().visibleStore().connections();
  ASSERT_EQ(cables.size(), 3u);
  band({20, 20}, {650, 650});
  ASSERT_EQ(canvas().selection().count(), 7);
  driver.then([&](QDialog& w) {
    findControl<QLineEdit>(&w, InfoConn::kName)->setText("loop A");
    findControl<QPushButton>(&w, InfoConn::kOkButton)->click();
  });
  properties(*cables[1]);
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].title, title(InfoConn::defaultTitle(), 15553, 3));
  for (part* p : cables) EXPECT_EQ(static_cast<VConnectionView*>(p)->name(), "loop A");
  EXPECT_EQ(canvas().selection().count(), 7);
}

TEST_F(SelectionProperties, ThreeDrawersLocatedInOneWindow) {
  const PartCollection drawers =
      placeWith(19, {{150, 150}, {150, 450}, {550, 150}}, canvas().visibleStore().enclosures());
  RectUnion all;
  for (part* p : drawers) all.add(p->boundingRect());
  band({5, 5}, all.rect().maxPoint() + Point{15, 15});
  ASSERT_EQ(canvas().selection().selectedParts(), drawers);
  driver.then([&](QDialog& w) {
    findControl<QLineEdit>(&w, EncPrpWn::kLocation)->setText("hall 3");
    findControl<QPushButton>(&w, EncPrpWn::kOkButton)->click();
  });
  properties(*drawers[0]);
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].title, title(EncPrpWn::defaultTitle(), 15588, 3));
  for (part* p : drawers) EXPECT_EQ(static_cast<VDrawer*>(p)->location(), "hall 3");
}

// The windows as a person reads them and keys through them: a single part's window opened
// from its menu.

// A disk's window names its Location field by its label (a screen reader says it), and lists
// its attributes in a fixed-width font, so their columns line up.
TEST_F(SelectionProperties, TheDiskWindowNamesItsFieldsAndAlignsItsAttributes) {
  const PartCollection disks = placeWith(17, {{100, 100}}, canvas().visibleStore().bitmaps());
  ASSERT_EQ(disks.size(), 1u);
  driver.then([&](QDialog& w) {
    QWidget* location = findControl<QLineEdit>(&w, DiskPropWin::kLocation);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(location);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Name), qtext(7807).remove(':').trimmed());
    auto* attributes = findControl<QPlainTextEdit>(&w, DiskPropWin::kAttributes);
    const QFontMetrics metrics(attributes->font());
    EXPECT_EQ(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("WWWW"));
    w.reject();
  });
  properties(*disks[0]);
  ASSERT_EQ(driver.opened().size(), 1u);
}

// A drawer's window: Tab goes through the fields of the page before OK, Cancel and Help, and the
// slot table shows every column whole.
TEST_F(SelectionProperties, TheDrawerWindowTabsThroughItsFieldsFirstAndShowsItsSlotsWhole) {
  const PartCollection drawers = placeWith(19, {{150, 150}}, canvas().visibleStore().enclosures());
  ASSERT_EQ(drawers.size(), 1u);
  driver.then([&](QDialog& w) {
    std::vector<QWidget*> order;  // the focus chain Tab follows, from the window on
    for (QWidget* at = w.nextInFocusChain(); at != &w; at = at->nextInFocusChain())
      order.push_back(at);
    const auto place = [&](int id) {
      return std::find(order.begin(), order.end(), findControl<QWidget>(&w, id)) - order.begin();
    };
    for (int field : {EncPrpWn::kLocation, EncPrpWn::kTypeChoice})
      for (int button : {EncPrpWn::kOkButton, EncPrpWn::kCancelButton, EncPrpWn::kHelpButton})
        EXPECT_LT(place(field), place(button)) << field << " " << button;
    auto* notebook = findControl<QTabWidget>(&w, EncPrpWn::kNotebook);
    auto* table = findControl<QTreeWidget>(&w, EncPrpWn::kSlotTable);
    notebook->setCurrentWidget(table->parentWidget());
    QApplication::processEvents();
    test::expectColumnsWhole(*table);
    w.reject();
  });
  properties(*drawers[0]);
  ASSERT_EQ(driver.opened().size(), 1u);
}

}  // namespace
}  // namespace kovra
