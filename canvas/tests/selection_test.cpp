// The selection: choosing parts with the mouse, deleting what is selected, and the proxies through
// which one properties window edits several selected parts at once.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cctype>
#include <functional>
#include <map>

#include "canvas/annot/box.h"
#include "canvas/tests/toolfix.h"
#include "canvas/device/vadapter.h"
#include "canvas/device/vdisk.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/select/vgroups.h"
#include "canvas/enclosure/vquad.h"
#include "dialogs/base/builder.h"
#include "dialogs/props/dkprop.h"
#include "dialogs/props/encprp.h"
#include "dialogs/testing/modaldriver.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra::test {
namespace {

class SelectionCanvas : public ToolCanvas {
 protected:
  VConnectionView* cable(VModelDevice& from, VModelDevice& to) {
    canvas->setToolMode(TM_Connect);
    choices = {2, 2};
    click(from.center());
    click(to.center());
    canvas->cancelConnection();
    choices.clear();
    return static_cast<VConnectionView*>(canvas->visibleStore().connections().back());
  }
  Box* boxAt(Rect r) {
    canvas->setToolMode(TM_AddBox);
    drag(r.minPoint(), r.maxPoint());
    return static_cast<Box*>(canvas->visibleStore().annotations().back());
  }
  void shiftDrag(Point from, Point to) {
    QTest::mousePress(area(), Qt::LeftButton, Qt::ShiftModifier, QPoint(from.x, from.y));
    QTest::mouseMove(area(), QPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
    QTest::mouseMove(area(), QPoint(to.x, to.y));
    QTest::mouseRelease(area(), Qt::LeftButton, Qt::ShiftModifier, QPoint(to.x, to.y));
  }
  // A command of the selection's menu, as the canvas receives it.
  bool selectionCommand(int id) {
    canvas->setMenuTarget(&canvas->selection());
    return canvas->handleMenuCommand(id);
  }

  struct Counts {
    std::size_t disks = 0, adapters = 0, cables = 0, drawers = 0, annotations = 0;
    bool operator==(const Counts&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << c.disks << " disks, " << c.adapters << " adapters, " << c.cables << " cables, "
               << c.drawers << " drawers, " << c.annotations << " annotations";
  }
  // What the model holds, and the annotations on the drawing.
  Counts counts() const {
    Counts n;
    for (const Network* net : canvas->managementSet().allNetworks()) {
      n.disks += net->physicalDisks().size();
      n.adapters += net->controllers().size();
      n.cables += net->connections().size();
    }
    n.drawers = canvas->managementSet().allDrawers().size();
    n.annotations = canvas->visibleStore().annotations().size();
    return n;
  }
};

// --- Choosing parts with the mouse

TEST_F(SelectionCanvas, ClicksShiftAndRubberBandsChooseTheSelection) {
  VModelDevice* d1 = place(TM_AddDisk, {100, 100});
  VModelDevice* d2 = place(TM_AddDisk, {300, 100});
  VModelDevice* d3 = place(TM_AddDisk, {600, 400});
  canvas->setToolMode(TM_Select);
  enum Act { kClick, kShiftClick, kControlClick, kBand, kShiftBand };
  struct Step {
    Act act;
    Point a, b;
  };
  const Point p1 = d1->center(), p2 = d2->center(), p3 = d3->center();
  const Point nowhere{700, 60};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    PartCollection selected;
  } cases[] = {
      {"click", {{kClick, p1, {}}}, {d1}},
      {"click another", {{kClick, p1, {}}, {kClick, p2, {}}}, {d2}},
      {"shift adds", {{kClick, p1, {}}, {kShiftClick, p3, {}}}, {d1, d3}},
      {"shift on a member keeps all",
       {{kClick, p1, {}}, {kShiftClick, p3, {}}, {kShiftClick, p1, {}}},
       {d1, d3}},
      {"control toggles",
       {{kClick, p1, {}}, {kControlClick, p2, {}}, {kControlClick, p1, {}}},
       {d2}},
      {"click nowhere empties", {{kClick, p1, {}}, {kClick, nowhere, {}}}, {}},
      {"band", {{kBand, {20, 20}, {400, 200}}}, {d1, d2}},
      {"band replaces", {{kClick, p3, {}}, {kBand, {20, 20}, {400, 200}}}, {d1, d2}},
      {"shift band adds", {{kClick, p3, {}}, {kShiftBand, {20, 20}, {400, 200}}}, {d3, d1, d2}},
      {"band over nothing", {{kClick, p1, {}}, {kBand, {420, 20}, {560, 300}}}, {}},
      {"band around one", {{kBand, {520, 340}, {780, 560}}}, {d3}},
      {"a band too short is a click", {{kClick, p1, {}}, {kBand, {700, 60}, {701, 61}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->select(nullptr);
    for (const Step& s : c.steps) {
      switch (s.act) {
        case kClick:
          click(s.a);
          break;
        case kShiftClick:
          click(s.a, Qt::LeftButton, Qt::ShiftModifier);
          break;
        case kControlClick:
          click(s.a, Qt::LeftButton, Qt::ControlModifier);
          break;
        case kBand:
          drag(s.a, s.b);
          break;
        case kShiftBand:
          shiftDrag(s.a, s.b);
          break;
      }
    }
    // A band adds the parts inside it in drawing order, which clicks change.
    const auto sorted = [](PartCollection parts) {
      std::sort(parts.begin(), parts.end());
      return parts;
    };
    EXPECT_EQ(sorted(canvas->selection().selectedParts()), sorted(c.selected));
    for (part* p : {static_cast<part*>(d1), static_cast<part*>(d2), static_cast<part*>(d3)}) {
      const bool member = std::find(c.selected.begin(), c.selected.end(), p) != c.selected.end();
      EXPECT_EQ(static_cast<VDevice*>(p)->isSelected(), member);
    }
    EXPECT_TRUE(canvas->overlay().isEmpty());
    EXPECT_EQ(canvas->toolMode(), TM_Select);
    // The box is the union of the members' rectangles.
    RectUnion box;
    for (part* p : c.selected) box.add(p->boundingRect());
    EXPECT_EQ(canvas->selection().boundingRect(), box.rect());
  }
}

TEST_F(SelectionCanvas, TheSelectionKeepsEachPartOnceAndAnswersEmptyWhenEmpty) {
  VModelDevice* d1 = place(TM_AddDisk, {100, 100});
  VModelDevice* d2 = place(TM_AddDisk, {300, 100});
  VGroup& group = canvas->selection();
  group.deselect(true);
  EXPECT_EQ(group.count(), 0);
  EXPECT_EQ(group.boundingRect(), Rect());
  EXPECT_EQ(group.enclosingRect(), Rect());
  EXPECT_FALSE(group.includes(nullptr));
  group.add(d1);
  group.add(d1);
  group.add(&group);
  group.add(nullptr);
  EXPECT_EQ(group.selectedParts(), PartCollection{d1});
  group.add(d2);
  EXPECT_EQ(group.representative(), &group);
  group.selectOnly(&group);  // re-marks, keeps
  EXPECT_EQ(group.selectedParts(), (PartCollection{d1, d2}));
  EXPECT_TRUE(d2->isSelected());
  group.remove(d1);
  EXPECT_EQ(group.representative(), d2);
  group.remove(d2);
  EXPECT_EQ(group.boundingRect(), Rect());
  EXPECT_THROW(group.ports(), IException);
}

TEST_F(SelectionCanvas, ADeviceInADrawerShownAsAnEnclosureCountsAsThatEnclosure) {
  VDrawer* drawer = placeDrawer({300, 260});
  VModelDevice* disk = diskIntoSlot(drawer, 2);
  ASSERT_NE(disk, nullptr);
  canvas->selection().select(PartCollection{disk});
  canvas->setShowDrawers(0);
  ASSERT_FALSE(drawer->showDrawer());
  EXPECT_EQ(canvas->selection().enclosingRect(), disk->boundingRect());
  // Drawn as an icon, the drawer stands for its devices.
  canvas->setShowDrawers(1);
  ASSERT_TRUE(drawer->showDrawer());
  EXPECT_EQ(canvas->selection().enclosingRect(), drawer->outerRectFor(*disk));
  EXPECT_NE(canvas->selection().enclosingRect(), disk->boundingRect());
}

// --- Deleting the selection

// One drawing for every case: an adapter cabled to disk 1, disk 2 alone, a drawer with disk 3 in
// slot 2, a box following disk 1, and a second box on its own.
struct Drawing {
  VModelDevice *adapter, *disk1, *disk2, *disk3;
  VConnectionView* cable;
  VDrawer* drawer;
  Box *followsDisk1, *loose;
};

struct DeleteCase {
  const char* name;
  bool live;    // the canvas in live mode: present devices and cables may not go
  bool split;   // the drawer is split into quadrants first
  bool answer;  // the answer to the question about annotations
  std::function<PartCollection(const Drawing&)> selected;
  std::vector<int> questions;
  std::vector<int> messages;                           // titles
  int disks, adapters, cables, drawers, annotations;   // change of the counts
  std::function<PartCollection(const Drawing&)> left;  // the selection afterwards
};

class DeletingSelections : public SelectionCanvas,
                           public testing::WithParamInterface<DeleteCase> {};

TEST_P(DeletingSelections, DeleteWhatMayGoAskAboutFollowersAndReportTheRest) {
  const DeleteCase& c = GetParam();
  Drawing d;
  d.adapter = place(TM_AddAdapter, {100, 100});
  d.disk1 = place(TM_AddDisk, {300, 100});
  d.disk2 = place(TM_AddDisk, {500, 100});
  d.cable = cable(*d.adapter, *d.disk1);
  d.drawer = placeDrawer({300, 300});
  d.disk3 = diskIntoSlot(d.drawer, 2);
  ASSERT_NE(d.disk3, nullptr);
  d.followsDisk1 = boxAt(Rect(600, 200, 660, 240));
  d.followsDisk1->setMaster(d.disk1);
  d.loose = boxAt(Rect(600, 400, 660, 440));
  canvas->setToolMode(TM_Select);
  if (c.split) {
    canvas->select(d.drawer);
    ASSERT_TRUE(selectionCommand(736));
    ASSERT_TRUE(d.drawer->isSplitIntoQuads());
  }
  if (c.live) canvas->setMode(CM_Live);
  const Counts before = counts();
  const PartCollection selected = c.selected(d);
  canvas->selection().select(selected);
  const PartCollection expectedLeft = c.left(d);
  answer = c.answer;
  messages.clear();

  canvas->deleteSelection();

  EXPECT_EQ(questions, c.questions);
  std::vector<int> titles;
  for (const Shown& m : messages) titles.push_back(m.title);
  EXPECT_EQ(titles, c.messages);
  const std::map<int, int> texts{{15557, 15558}, {15589, 15590}};
  for (const Shown& m : messages) EXPECT_EQ(m.text, resourceText(texts.at(m.title)));
  Counts after = before;
  after.disks += c.disks;
  after.adapters += c.adapters;
  after.cables += c.cables;
  after.drawers += c.drawers;
  after.annotations += c.annotations;
  EXPECT_EQ(counts(), after);
  EXPECT_EQ(canvas->selection().selectedParts(), expectedLeft);
  const VNetwork& store = canvas->visibleStore();
  for (part* p : expectedLeft) {
    bool shown = false;
    for (const PartCollection* list :
         {&store.bitmaps(), &store.enclosures(), &store.connections(), &store.annotations()})
      shown = shown || std::find(list->begin(), list->end(), p) != list->end();
    EXPECT_TRUE(shown);
  }
}

PartCollection none(const Drawing&) { return {}; }

const DeleteCase kDeleteCases[] = {
    {"nothing selected", false, false, true, none, {}, {}, 0, 0, 0, 0, 0, none},
    {"a lone disk",
     false,
     false,
     true,
     [](const Drawing& d) { return PartCollection{d.disk2}; },
     {},
     {},
     -1,
     0,
     0,
     0,
     0,
     none},
    {"a disk whose box the user keeps",
     false,
     false,
     false,
     [](const Drawing& d) { return PartCollection{d.disk1}; },
     {15556},
     {},
     -1,
     0,
     -1,
     0,
     0,
     none},
    {"a disk and the box that follows it",
     false,
     false,
     true,
     [](const Drawing& d) { return PartCollection{d.disk1}; },
     {15556},
     {},
     -1,
     0,
     -1,
     0,
     -1,
     none},
    {"the following box selected too is not asked about",
     false,
     false,
     true,
     [](const Drawing& d) {
       return PartCollection{d.disk1, d.followsDisk1};
     },
     {},
     {},
     -1,
     0,
     -1,
     0,
     -1,
     none},
    {"adapter, cable and disk",
     false,
     false,
     true,
     [](const Drawing& d) {
       return PartCollection{d.cable, d.adapter, d.disk2};
     },
     {},
     {},
     -1,
     -1,
     -1,
     0,
     0,
     none},
    {"a drawer takes the disk in its slot",
     false,
     false,
     true,
     [](const Drawing& d) { return PartCollection{d.drawer}; },
     {},
     {},
     -1,
     0,
     0,
     -1,
     0,
     none},
    {"a drawer and the disk in its slot",
     false,
     false,
     true,
     [](const Drawing& d) {
       return PartCollection{d.disk3, d.drawer};
     },
     {},
     {},
     -1,
     0,
     0,
     -1,
     0,
     none},
    {"a disk leaves its drawer",
     false,
     false,
     true,
     [](const Drawing& d) { return PartCollection{d.disk3}; },
     {},
     {},
     -1,
     0,
     0,
     0,
     0,
     none},
    {"boxes alone",
     false,
     false,
     true,
     [](const Drawing& d) {
       return PartCollection{d.loose, d.followsDisk1};
     },
     {},
     {},
     0,
     0,
     0,
     0,
     -2,
     none},
    {"quadrants alone are refused",
     false,
     true,
     true,
     [](const Drawing& d) {
       return PartCollection{d.drawer->quads()[0], d.drawer->quads()[1]};
     },
     {},
     {15589},
     0,
     0,
     0,
     0,
     0,
     [](const Drawing& d) {
       return PartCollection{d.drawer->quads()[0], d.drawer->quads()[1]};
     }},
    {"the question comes before the refusal",
     false,
     true,
     false,
     [](const Drawing& d) {
       return PartCollection{d.drawer->quads()[0], d.disk1};
     },
     {15556},
     {15589},
     -1,
     0,
     -1,
     0,
     0,
     [](const Drawing& d) { return PartCollection{d.drawer->quads()[0]}; }},
    {"live devices and cables are refused and kept",
     true,
     false,
     true,
     [](const Drawing& d) {
       return PartCollection{d.disk2, d.cable, d.adapter};
     },
     {},
     {15557},
     0,
     0,
     0,
     0,
     0,
     [](const Drawing& d) {
       return PartCollection{d.disk2, d.cable, d.adapter};
     }},
    {"live: the box goes, the disk is refused",
     true,
     false,
     true,
     [](const Drawing& d) {
       return PartCollection{d.loose, d.disk1};
     },
     {},
     {15557},
     0,
     0,
     0,
     0,
     -1,
     [](const Drawing& d) { return PartCollection{d.disk1}; }},
    {"a quadrant and a live disk",
     true,
     true,
     true,
     [](const Drawing& d) {
       return PartCollection{d.drawer->quads()[0], d.disk2};
     },
     {},
     {15557},
     0,
     0,
     0,
     0,
     0,
     [](const Drawing& d) {
       return PartCollection{d.drawer->quads()[0], d.disk2};
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeletingSelections, testing::ValuesIn(kDeleteCases),
                         [](const testing::TestParamInfo<DeleteCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// --- The proxies

TEST_F(SelectionCanvas, AnAdapterGroupShowsWhatAllShareAndSetsEveryMember) {
  Host* one = canvas->managementSet().addHost("one.example");
  Host* two = canvas->managementSet().addHost("two.example");
  ASSERT_TRUE(one && two);
  struct Case {
    std::vector<std::string> hosts;
    std::string shown;
    bool differs;
    std::string set;
    std::vector<std::string> after;
  } cases[] = {
      {{"one.example", "one.example"},
       "one.example",
       false,
       "two.example",
       {"two.example", "two.example"}},
      {{"one.example", "two.example"}, "", true, "", {"one.example", "two.example"}},
      {{"one.example", "two.example", "one.example"},
       "",
       true,
       "two.example",
       {"two.example", "two.example", "two.example"}},
  };
  int x = 100;
  for (const Case& c : cases) {
    PartCollection adapters;
    for (const std::string& host : c.hosts) {
      auto* a = static_cast<VAdapter*>(place(TM_AddAdapter, {x, 100}));
      x += 60;
      a->setHost(host);
      adapters.push_back(a);
    }
    AdapterGroup group(adapters);
    EXPECT_EQ(group.host(), c.shown);
    EXPECT_EQ(group.hostDiffers(), c.differs);
    EXPECT_EQ(group.type(), static_cast<VAdapter*>(adapters[0])->type());
    EXPECT_FALSE(group.type().empty());
    EXPECT_FALSE(group.typeDiffers());
    group.setHost(c.set);
    for (std::size_t i = 0; i < adapters.size(); ++i)
      EXPECT_EQ(static_cast<VAdapter*>(adapters[i])->host(), c.after[i]);
    EXPECT_EQ(group.host(), c.shown);
    EXPECT_TRUE(group.supportedCacheSizes("no such adapter").empty());
  }
}

TEST_F(SelectionCanvas, ADrawerGroupShowsCommonTextsAndSetsEveryDrawer) {
  struct Case {
    std::vector<std::string> locations;
    std::string shown;
    bool differs;
    std::string set;
    std::vector<std::string> after;
  } cases[] = {
      {{"row 1", "row 1"}, "row 1", false, "", {"", ""}},
      {{"row 1", "row 2"}, "", true, "", {"row 1", "row 2"}},
      {{"row 1", "row 2", ""}, "", true, "row 3", {"row 3", "row 3", "row 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locations.size());
    canvas->newManagementSet();
    PartCollection drawers;
    int x = 150;
    for (const std::string& location : c.locations) {
      VDrawer* d = placeDrawer({x, 200});
      x += 200;
      d->setLocation(location);
      drawers.push_back(d);
    }
    DrawerGroup group(drawers);
    EXPECT_EQ(group.location(), c.shown);
    EXPECT_EQ(group.locationDiffers(), c.differs);
    EXPECT_EQ(group.type(), "Vexil 16-Slot Drawer");
    EXPECT_TRUE(group.isEmpty());
    EXPECT_FALSE(group.isSmartDrawer());
    EXPECT_TRUE(group.devices().empty());
    EXPECT_TRUE(group.isSlotEmpty(1));
    EXPECT_EQ(group.resiliency(), "");
    EXPECT_EQ(group.deviceVPD(), "");
    EXPECT_TRUE(group.hosts().empty());
    group.setLocation(c.set);
    for (std::size_t i = 0; i < drawers.size(); ++i)
      EXPECT_EQ(static_cast<VDrawer*>(drawers[i])->location(), c.after[i]);
    EXPECT_EQ(group.location(), c.shown);
  }
}

TEST_F(SelectionCanvas, OneDrawerPassesItsSlotsThroughAndAFullOneRefusesANewType) {
  VDrawer* empty = placeDrawer({150, 200});
  VDrawer* full = placeDrawer({450, 200});
  ASSERT_NE(diskIntoSlot(full, 3), nullptr);

  DrawerGroup one({full});
  EXPECT_EQ(one.devices(), full->devices());
  EXPECT_FALSE(one.isEmpty());
  for (int slot : {1, 3, 5}) EXPECT_EQ(one.isSlotEmpty(slot), full->isSlotEmpty(slot)) << slot;

  DrawerGroup both({empty, full});
  EXPECT_FALSE(both.isEmpty());
  EXPECT_TRUE(both.devices().empty());
  EXPECT_TRUE(both.isSlotEmpty(3));
  EXPECT_EQ(both.attributesText(), empty->attributesText() == full->attributesText()
                                       ? empty->attributesText()
                                       : std::string());

  std::string other;
  for (const std::string& t : NetworkImages::supportedDrawerTypes())
    if (t != empty->type()) other = t;
  ASSERT_FALSE(other.empty());
  EXPECT_THROW(both.setType(other), IException);
  EXPECT_EQ(empty->type(), other);  // the members before the refusal changed
  EXPECT_EQ(full->type(), "Vexil 16-Slot Drawer");
}

// --- Properties of a selection

TEST_F(SelectionCanvas, PropertiesFromTheMenuEditTheKindUnderTheRightClick) {
  VModelDevice* d1 = place(TM_AddDisk, {100, 100});
  VModelDevice* d2 = place(TM_AddDisk, {250, 100});
  VModelDevice* adapter = place(TM_AddAdapter, {400, 100});
  canvas->setToolMode(TM_Select);
  canvas->selection().select(PartCollection{d1, d2, adapter});
  ModalDriver driver;
  bool adapterMarked = true;
  driver.then([&](QDialog& w) {
    adapterMarked = static_cast<VDevice*>(adapter)->isSelected();
    findControl<QLineEdit>(&w, DiskPropWin::kLocation)->setText("bay 4");
    findControl<QPushButton>(&w, DiskPropWin::kOkButton)->click();
  });
  choices = {720};
  click(d2->center(), Qt::RightButton);
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].title,
            (DiskPropWin::defaultTitle() + qtext(15550) + "2" + qtext(15552)).toStdString());
  EXPECT_FALSE(adapterMarked);
  EXPECT_TRUE(static_cast<VDevice*>(adapter)->isSelected());
  EXPECT_EQ(static_cast<VDisk*>(d1)->location(), "bay 4");
  EXPECT_EQ(static_cast<VDisk*>(d2)->location(), "bay 4");
  EXPECT_EQ(canvas->selection().count(), 3);
  EXPECT_EQ(canvas->selection().target(), nullptr);
}

TEST_F(SelectionCanvas, PropertiesOfASelectedDrawerEditTheSelectedDrawers) {
  VDrawer* a = placeDrawer({150, 200});
  VDrawer* b = placeDrawer({450, 200});
  VModelDevice* disk = place(TM_AddDisk, {700, 500});
  a->setLocation("left");
  b->setLocation("right");
  canvas->setToolMode(TM_Select);
  canvas->selection().select(PartCollection{a, disk, b});
  ModalDriver driver;
  std::string shownLocation = "<unset>";
  driver.then([&](QDialog& w) {
    auto* location = findControl<QLineEdit>(&w, EncPrpWn::kLocation);
    shownLocation = location->text().toStdString();
    location->setText("aisle 7");
    findControl<QPushButton>(&w, EncPrpWn::kOkButton)->click();
  });
  choices = {720};
  click(b->center(), Qt::RightButton);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].windowId, 706);  // drawers and no quadrant
  for (int id : {738, 739}) {
    ASSERT_NE(menus[0].item(id), nullptr);
    EXPECT_FALSE(menus[0].item(id)->enabled);
  }
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].className, "kovra::EncPrpWn");
  EXPECT_EQ(driver.opened()[0].title,
            (EncPrpWn::defaultTitle() + qtext(15550) + "2" + qtext(15588)).toStdString());
  EXPECT_EQ(driver.opened()[0].value, 0);  // planned drawers
  EXPECT_EQ(shownLocation, "");
  EXPECT_EQ(a->location(), "aisle 7");
  EXPECT_EQ(b->location(), "aisle 7");
  EXPECT_EQ(canvas->selection().selectedParts(), (PartCollection{a, disk, b}));
}

}  // namespace
}  // namespace kovra::test
