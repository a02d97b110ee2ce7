// The enclosure views' blocks in a management-set file, their properties and their menu rows.
#include <gtest/gtest.h>

#include <cmath>

#include <map>

#include "canvas/tests/enclosure.h"
#include "canvas/cable/vconnview.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/drawer/slot.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

class EnclosureFile : public EnclosureFixture {
 protected:
  // A drawer with a disk in slot 3 and a blank in slot 4, its parts numbered as a save does.
  VDrawer* numberedDrawer() {
    VDrawer* view = shownDrawer({203, 197});
    disk = shownDisk();
    blank = shownBlank();
    view->addDevice(*disk, 3);
    view->addDevice(*blank, 4);
    view->drawer()->setRefId("2");
    disk->setRefId("3");
    blank->setRefId("4");
    view->setRefId("5");
    int next = 6;
    for (VQuad* quad : view->quads()) quad->setRefId(std::to_string(next++));
    return view;
  }

  static void save(VDrawer& view, const std::string& name) {
    OutFile out(name);
    view.saveYourself(out);
    for (VQuad* quad : view.quads()) quad->saveYourself(out);
  }

  // Reads what save wrote and resolves the references as the canvas does; the views join the
  // hidden and rolled-up stores, so the canvas tears them down.
  VDrawer* restore(const std::string& name, std::size_t quads) {
    InFile in(name);
    List<std::string> drawerRefs;
    auto* view = new VDrawer(in, *canvas, set(), drawerRefs);
    canvas->hiddenStore().addEnclosure(*view);
    std::map<std::string, part*> parts{{"3", disk}, {"4", blank}};
    std::vector<std::pair<VQuad*, std::vector<std::string>>> restored;
    for (std::size_t k = 0; k < quads; ++k) {
      List<std::string> refs;
      auto* quad = new VQuad(in, *canvas, refs);
      canvas->rolledUpStore().addEnclosure(*quad);
      parts[quad->refId()] = quad;
      restored.push_back({quad, texts(refs)});
    }
    parts[view->refId()] = view;
    for (const std::string& ref : texts(drawerRefs)) {
      view->takeReference(ref == "NULL" ? nullptr : parts.at(ref));
    }
    for (auto& [quad, refs] : restored) {
      for (const std::string& ref : refs) quad->takeReference(parts.at(ref));
    }
    view->finishRestore();
    return view;
  }

  // Deletes a view the way the canvas's close does, which leaves the model and the slot views.
  void retire(VDrawer* view) {
    leaveStores(*canvas, *view);
    canvasClosing = 1;
    delete view;
    canvasClosing = 0;
  }

  static std::vector<std::string> texts(List<std::string>& list) {
    std::vector<std::string> items;
    list.setToFirst();
    while (const std::string* item = list.next()) items.push_back(*item);
    return items;
  }

  VDisk* disk = nullptr;
  VBlank* blank = nullptr;
};

TEST_F(EnclosureFile, TheBlocksHoldTheKeysInOrder) {
  VDrawer* view = numberedDrawer();
  const std::string name = tempName("blocks.kps");
  save(*view, name);
  const std::string text = readWhole(name);
  const std::string drawerBlock =
      "{\r\nobject_type: VDrawer\r\nRef_Id: 5\r\niDrawer: 2\r\n"
      "iDevices: NULL,NULL,3,4,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
      "EndOfList,\r\n"
      "iAssociatedAnnotations: EndOfList,\r\niQuads: 6,7,8,9,EndOfList,\r\n"
      "iSplitIntoQuads: 0\r\niShowDrawer: 1\r\n"
      "iBitmap->position().coord1(): 203\r\niBitmap->position().coord2(): 197\r\n"
      "iBitmap->size(): (20,230)\r\n}\r\n\r\n";
  EXPECT_EQ(text.substr(0, drawerBlock.size()), drawerBlock);
  const std::string quadBlock =
      "{\r\nobject_type: VQuad\r\nRef_Id: 8\r\niDrawer: 5\r\niAssociatedAnnotations: EndOfList,"
      "\r\niSlots: 9,10,11,12,EndOfList,\r\n";
  EXPECT_NE(text.find(quadBlock), std::string::npos);
}

TEST_F(EnclosureFile, RestoredViewsWriteTheSameBytes) {
  VDrawer* view = numberedDrawer();
  view->setShowDrawer(false);
  view->setShowDrawer(true);
  view->splitIntoQuads();
  view->quads()[1]->translate({-7, 13}, 0, false);
  const std::string first = tempName("first.kps");
  save(*view, first);
  Drawer* model = view->drawer();
  const Point secondCentre = view->quads()[1]->center();
  retire(view);
  VDrawer* restored = restore(first, 4);
  EXPECT_EQ(restored->drawer(), model);
  EXPECT_TRUE(restored->isSplitIntoQuads());
  EXPECT_TRUE(restored->showDrawerOverride());
  EXPECT_EQ(restored->deviceInSlot(3), disk);
  EXPECT_EQ(restored->deviceInSlot(4), blank);
  EXPECT_EQ(restored->deviceInSlot(5), nullptr);
  EXPECT_EQ(disk->drawerView(), restored);
  ASSERT_EQ(restored->quads().size(), 4u);
  EXPECT_EQ(restored->quads()[1]->center(), secondCentre);
  EXPECT_EQ(restored->quads()[1]->drawerView(), restored);
  const std::string second = tempName("second.kps");
  save(*restored, second);
  EXPECT_EQ(readWhole(second), readWhole(first));
}

TEST_F(EnclosureFile, AStanzaNamingNoDrawerIsRefused) {
  const std::string name = tempName("nodrawer.kps");
  {
    OutFile out(name);
    out.endLine("{\nobject_type: VDrawer\nRef_Id: 5\niDrawer: 999\niDevices: NULL,EndOfList,\n}\n");
  }
  InFile in(name);
  List<std::string> refs;
  const std::string text = raisedText([&] { delete new VDrawer(in, *canvas, set(), refs); });
  EXPECT_NE(text.find("\"999\""), std::string::npos) << text;
  EXPECT_TRUE(refs.isEmpty());
}

TEST_F(EnclosureFile, ARestoredSlotTableHasOneEntryPerSlot) {
  VDrawer* view = shownDrawer();
  view->drawer()->setRefId("2");
  for (int entries : {2, 20}) {
    const std::string name = tempName("short.kps");
    {
      OutFile out(name);
      std::string list;
      for (int k = 0; k < entries; ++k) list += "NULL,";
      out.endLine("{\nobject_type: VDrawer\nRef_Id: 5\niDrawer: 2\niDevices: " + list +
                  "EndOfList,\niShowDrawer: 1\n}\n");
    }
    InFile in(name);
    List<std::string> refs;
    auto* restored = new VDrawer(in, *canvas, set(), refs);
    canvas->hiddenStore().addEnclosure(*restored);
    for (const std::string& ref : texts(refs)) {
      if (ref == "NULL") restored->takeReference(nullptr);
    }
    restored->finishRestore();
    EXPECT_EQ(restored->devices().size(), 16u);
    EXPECT_EQ(restored->markers().numberOfElements(), 16u);
  }
}

// The rule places the quadrants by drawing offsets from the drawer's centre; split, the
// quadrants keep that arrangement stretched so that neighbours one offset step apart lie one
// quadrant picture and 2 units apart, and quadrants of one offset along an axis stay in line.
TEST_F(EnclosureFile, TheQuadrantsSitAroundTheDrawerOnceSplit) {
  VDrawer* view = shownDrawer({300, 300});
  const Point c = view->center();
  const std::vector<VQuad*> quads = view->quads();
  ASSERT_GE(quads.size(), 2u);
  std::vector<IPoint> offsets;
  int width = 0;
  int height = 0;
  for (std::size_t k = 0; k < quads.size(); ++k) {
    offsets.push_back(view->drawer()->quadrantOffset(static_cast<int>(k + 1)));
    width = std::max(width, quads[k]->boundingRect().width());
    height = std::max(height, quads[k]->boundingRect().height());
  }
  const auto step = [&](int IPoint::*axis) {
    int smallest = 0;
    for (const IPoint& a : offsets)
      for (const IPoint& b : offsets)
        if (a.*axis < b.*axis && (smallest == 0 || b.*axis - a.*axis < smallest))
          smallest = b.*axis - a.*axis;
    return smallest;
  };
  const int stepX = step(&IPoint::x);
  const int stepY = step(&IPoint::y);
  ASSERT_GT(stepX + stepY, 0) << "the rule spreads its quadrants";
  const auto along = [](int offset, int stepSize, int size) {
    if (stepSize == 0) return offset;
    return static_cast<int>(std::floor(static_cast<double>(offset) * (size + 2) / stepSize));
  };
  view->splitIntoQuads();
  std::vector<Rect> placed;
  for (std::size_t k = 0; k < quads.size(); ++k) {
    const Rect r = quads[k]->boundingRect();
    const Point expected{c.x + along(offsets[k].x, stepX, width),
                         c.y + along(offsets[k].y, stepY, height)};
    EXPECT_EQ(r.center(), expected) << "quadrant " << k + 1;
    placed.push_back(r);
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const Rect a = placed[i], b = placed[j];
      const bool apart = a.maxX() <= b.minX() || b.maxX() <= a.minX() || a.maxY() <= b.minY() ||
                         b.maxY() <= a.minY();
      EXPECT_TRUE(apart) << "quadrants " << i + 1 << " and " << j + 1 << " overlap";
    }
  }
}

using EnclosureProperties = EnclosureFixture;

TEST_F(EnclosureProperties, FixedAnswersAndTheQuadrantsOwnNames) {
  VDrawer* view = shownDrawer();
  VQuad* second = view->quads()[1];
  for (EnclosurePropertiesInterface* e :
       std::initializer_list<EnclosurePropertiesInterface*>{view, second}) {
    EXPECT_EQ(e->labelID(), "labelID-NI");
    EXPECT_EQ(e->temperatureState(), "temperatureState-NI");
    EXPECT_EQ(e->powerStatus(), "powerStatus-NI");
    EXPECT_EQ(e->fanStatus(), "fanStatus-NI");
    EXPECT_EQ(e->controllerStatus(), "controllerStatus-NI");
    EXPECT_EQ(e->displayStatus(), "displayStatus-NI");
    EXPECT_EQ(e->resiliency(), "resiliency-NI");
    EXPECT_EQ(e->deviceVPD(), "deviceVPD-NI");
    EXPECT_EQ(e->type(), kDrawerType);
    EXPECT_FALSE(e->isSmartDrawer());
    EXPECT_EQ(e->typeDescription("no such drawer type"), "");
    EXPECT_EQ(e->portSpeed("no such drawer type"), "");
    EXPECT_TRUE(e->hosts().empty());
  }
  const std::string id = view->drawer()->uniqueId();
  EXPECT_EQ(view->uniqueId(), id);
  EXPECT_EQ(second->uniqueId(), id + ":2");
  EXPECT_EQ(view->name("any host"), id);
  EXPECT_EQ(second->name("any host"), id + ":2");
  view->setLocation("rack 4");
  EXPECT_EQ(second->location(), "rack 4");
}

TEST_F(EnclosureProperties, OnlyAnEmptyDrawerChangesItsType) {
  VDrawer* view = shownDrawer();
  VDisk* disk = shownDisk();
  view->addDevice(*disk, 6);
  view->setType(kDrawerType);  // the same type: not even the emptiness check
  EXPECT_EQ(raisedText([&] { view->setType("Vexil 16-Bay Tower"); }), kAssert + "isEmpty()");
  EXPECT_EQ(view->type(), kDrawerType);
  view->removeDevice(*disk);
  view->splitIntoQuads();
  view->setType("Vexil 16-Bay Tower");
  EXPECT_EQ(view->type(), "Vexil 16-Bay Tower");
  EXPECT_FALSE(view->isSplitIntoQuads());
  EXPECT_EQ(view->devices().size(), 16u);
  ASSERT_EQ(view->quads().size(), 4u);
  for (VQuad* quad : view->quads()) EXPECT_TRUE(inStore(canvas->rolledUpStore(), quad));
}

TEST_F(EnclosureProperties, APlannedDrawerWithoutAttributesSaysSo) {
  VDrawer* view = shownDrawer({200, 200}, "");
  EXPECT_EQ(view->attributesText(), resourceText(15561));
}

TEST_F(EnclosureProperties, MenuRowsNameTheSlotsAndWhatTheyHold) {
  VDrawer* view = shownDrawer();
  VDisk* disk = shownDisk();
  view->addDevice(*disk, 3);
  const std::vector<SlotMenuRow> rows = view->slotMenuRows(view->slotNumbers());
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[2].text, resourceText(15573) + "3: " + disk->physicalDevice()->uniqueId());
  EXPECT_FALSE(rows[2].addEnabled);
  EXPECT_TRUE(rows[2].removeEnabled);
  EXPECT_EQ(rows[4].text, resourceText(15573) + "5: ");
  EXPECT_FALSE(rows[4].removeEnabled);
  const std::vector<SlotMenuRow> quadRows = view->slotMenuRows(view->quads()[3]->slotNumbers());
  ASSERT_EQ(quadRows.size(), 4u);
  EXPECT_EQ(quadRows.front().slot, 13);
}

}  // namespace
}  // namespace kovra::test
