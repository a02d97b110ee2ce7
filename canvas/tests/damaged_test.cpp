// Drawings the program saved, damaged in one place and signed again with a right checksum: each is
// refused before the open set is given up, with the damaged-file error naming the file and the
// line of the block that holds the damage; the open set stays as it was.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "canvas/annot/text.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/vquad.h"
#include "canvas/select/vgroup.h"
#include "canvas/tests/setedit.h"
#include "canvas/tests/toolfix.h"
#include "core/buildinfo.h"
#include "core/filetexts.h"
#include "model/drawer/drawer.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra::test {
namespace {

// The line (counted from 1) that holds the byte at `at`.
std::size_t lineAt(const std::string& text, std::size_t at) {
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
}

// A plan drawn with the tools: an adapter, a drawer split into its quadrants with disks in slots
// 3 and 2 (the drawer's own cable between them rolled up with them), a disk of its own cabled to
// the adapter, and a note.
class DamagedDrawing : public ToolCanvas {
 protected:
  DamagedDrawing() {
    canvas->setQuestionHandler([](int, int) { return true; });
  }

  std::string drawAndSave() {
    VModelDevice* a = place(TM_AddAdapter, {100, 80});
    canvas->setToolMode(TM_AddDrawer);
    click({400, 300});
    auto* drawer = static_cast<VDrawer*>(canvas->visibleStore().enclosures().back());
    choices = {Canvas::kPlaceInSlotCommand + 3};
    canvas->setToolMode(TM_AddDisk);
    click(drawer->slotCentre(3));
    EXPECT_NE(drawer->deviceInSlot(3), nullptr);
    choices = {Canvas::kPlaceInSlotCommand + 2};
    click(drawer->slotCentre(2));
    EXPECT_NE(drawer->deviceInSlot(2), nullptr);
    VModelDevice* d = place(TM_AddDisk, {150, 480});
    canvas->setToolMode(TM_Connect);
    choices = {2};
    click(a->center());
    click(d->center());
    canvas->cancelConnection();
    canvas->setToolMode(TM_Select);
    canvas->select(drawer);
    canvas->setMenuTarget(&canvas->selection());
    canvas->handleMenuCommand(736);  // split into quadrants
    EXPECT_TRUE(drawer->isSplitIntoQuads());
    canvas->selection().deselect(false);
    canvas->visibleStore().addAnnotationShown(
        *new Text("a note", {300, 560}, *canvas, false, Text::Entry::none));
    const std::string name = tempName("drawing.kps");
    canvas->save(name);
    return readWhole(name);
  }

  KeptEventLog keptLog;
};

struct Damage {
  std::string what;
  std::string content;  // the damaged file, signed again
  std::size_t at;       // a byte of the block that holds the damage
  std::string says;     // what the refusal tells of it
  // A byte of the line the refusal names, where that is not the line closing the block: a damage
  // no editor shows is named at its own line.
  std::size_t named = std::string::npos;
};

TEST_F(DamagedDrawing, EachDamageIsRefusedNamingItsLineAndTheOpenSetStays) {
  const std::string text = drawAndSave();
  const std::size_t quad = text.find("object_type: VQuad\r\n");
  ASSERT_NE(quad, std::string::npos);
  const std::size_t quadDrawer = text.find("iDrawer: ", quad);
  const std::size_t quadDrawerEnd = text.find("\r\n", quadDrawer);
  const std::string quadDrawerLine = text.substr(quadDrawer, quadDrawerEnd - quadDrawer);
  const std::size_t disk = text.find("object_type: VDisk\r\n");
  const std::string diskRef = [&] {
    const std::size_t at = text.find("Ref_Id: ", disk) + 8;
    return text.substr(at, text.find("\r\n", at) - at);
  }();

  // Where a block of the type begins (the n-th, from 0), and a field's value in the block there.
  const auto blockAt = [&](const std::string& type, int n) {
    std::size_t at = text.find("object_type: " + type + "\r\n");
    while (n-- > 0 && at != std::string::npos)
      at = text.find("object_type: " + type + "\r\n", at + 1);
    EXPECT_NE(at, std::string::npos) << type << " " << n;
    return at;
  };
  const auto value = [&](std::size_t block, const std::string& label) {
    const std::size_t at = text.find(label, block) + label.size();
    return text.substr(at, text.find("\r\n", at) - at);
  };
  const auto line = [&](std::size_t block, const std::string& label) {
    return label + value(block, label);
  };
  // The first block of the type that holds the line.
  const auto blockWith = [&](const std::string& type, const std::string& wanted) {
    for (int n = 0;; ++n) {
      const std::size_t at = blockAt(type, n);
      if (at == std::string::npos) return at;
      const std::size_t end = text.find("\r\n}\r\n", at);
      const std::size_t found = text.find("\r\n" + wanted + "\r\n", at);
      if (found < end) return at;
    }
  };
  // The cable between the adapter and the disk of its own, and the drawer's own cable.
  const std::size_t cable = blockWith("VConnection", "iRolledUp: 0");
  const std::size_t rolledCable = blockWith("VConnection", "iRolledUp: 1");
  const std::size_t note = blockAt("Text", 0);
  const std::size_t drawerView = blockAt("VDrawer", 0);
  // The disk in slot 3 and the one of its own.
  const std::size_t slotDisk = [&] {
    std::string ref = value(drawerView, "iDevices: ");
    for (int slot = 1; slot < 3; ++slot) ref = ref.substr(ref.find(',') + 1);
    return blockWith("VDisk", "Ref_Id: " + ref.substr(0, ref.find(',')));
  }();
  const std::size_t ownDisk = blockWith("VDisk", "iDrawer: ");
  const std::string noteRef = value(note, "Ref_Id: ");
  const std::string slotDiskRef = value(slotDisk, "Ref_Id: ");
  const std::string drawerRef = value(drawerView, "Ref_Id: ");
  const std::string quads = line(drawerView, "iQuads: ");
  const std::string firstQuad =
      value(drawerView, "iQuads: ").substr(0, value(drawerView, "iQuads: ").find(','));
  const std::string slots = line(drawerView, "iDevices: ");
  const std::size_t later = std::max(slotDisk, ownDisk);
  const std::size_t earlier = std::min(slotDisk, ownDisk);
  const std::string x = line(ownDisk, "iBitmap->position().coord1(): ");
  const std::string rolled = line(cable, "iRolledUp: ");
  const std::string portRef = value(blockAt("Port", 0), "Ref_Id: ");
  // The slot list with the disk moved to the next slot, which was empty.
  const std::string movedSlots =
      replaced(slots, slotDiskRef + ",NULL,", "NULL," + slotDiskRef + ",");
  // The visible store's section (its block and views) exchanged with the hidden store's.
  const std::size_t stores[] = {blockAt("VNetwork", 1), blockAt("VNetwork", 2),
                                text.find("object_type: EventLog")};
  const auto sectionStart = [&](std::size_t block) { return text.rfind("{\r\n", block); };
  const std::string visibleSection =
      text.substr(sectionStart(stores[0]), sectionStart(stores[1]) - sectionStart(stores[0]));
  const std::string hiddenSection =
      text.substr(sectionStart(stores[1]), sectionStart(stores[2]) - sectionStart(stores[1]));
  const std::string exchanged = text.substr(0, sectionStart(stores[0])) + hiddenSection +
                                visibleSection + text.substr(sectionStart(stores[2]));
  // The cable's route: its count and its two points.
  const std::size_t routeAt = text.find("points: ", cable);
  const std::string route = text.substr(routeAt, text.find("NetworkRefId: ", routeAt) - routeAt);
  const std::string firstPoint = route.substr(
      route.find("iLine.point: "), route.rfind("iLine.point: ") - route.find("iLine.point: "));
  const std::string lastPoint = route.substr(route.rfind("iLine.point: "));
  // The cable view with its start and end exchanged: its route then runs from the end to the
  // start.
  const auto endsExchanged = [&](std::size_t at) {
    return replaced(replaced(text, line(at, "iStart: "), "iStart: " + value(at, "iEnd: "), at),
                    line(at, "iEnd: "), "iEnd: " + value(at, "iStart: "), at);
  };
  const std::size_t firstQuadBlock = blockWith("VQuad", "iID: 1");
  const std::string firstQuadSlots = line(firstQuadBlock, "iSlots: ");
  const std::string secondQuad = value(drawerView, "iQuads: ").substr(firstQuad.size() + 1);
  const std::size_t visibleStore = text.rfind("object_type: VNetwork", cable);
  const std::string cableRef = value(cable, "Ref_Id: ");
  // The block before the drawer view's, and before the disk view's in the slot: a store list
  // entry that names no kind is refused where the reading stands, after it.
  const std::size_t beforeDrawer = text.rfind("object_type: ", drawerView - 1);
  const std::size_t beforeSlotDisk = text.rfind("object_type: ", slotDisk - 1);

  const std::vector<Damage> cases = {
      {"a cable's start naming nothing",
       replaced(text, line(cable, "iStart: "), "iStart: 987654", cable), cable, "iStart: 987654"},
      {"a cable's end naming another device's view",
       replaced(text, line(cable, "iEnd: "), "iEnd: " + slotDiskRef, cable), cable,
       "iEnd: " + slotDiskRef},
      {"a cable's start naming a note",
       replaced(text, line(cable, "iStart: "), "iStart: " + noteRef, cable), cable,
       "iStart: " + noteRef},
      {"a cable's start naming a drawer",
       replaced(text, line(cable, "iStart: "), "iStart: " + drawerRef, cable), cable,
       "iStart: " + drawerRef},
      {"a note's master naming nothing",
       replaced(text, line(note, "iMaster: "), "iMaster: 987654", note), note, "iMaster: 987654"},
      {"a drawer listing one quadrant twice",
       replaced(text, quads, "iQuads: " + firstQuad + "," + value(drawerView, "iQuads: "),
                drawerView),
       drawerView, "twice"},
      {"a drawer's slot naming nothing",
       replaced(text, slots, replaced(slots, "NULL", "987654"), drawerView), drawerView, "987654"},
      {"two views of one disk",
       replaced(text, line(later, "iDisk: "), line(earlier, "iDisk: "), later), later,
       line(earlier, "iDisk: ")},
      {"a disk placed in a drawer that does not hold it",
       replaced(text, "iDrawer: \r\n", "iDrawer: " + drawerRef + "\r\n", ownDisk), ownDisk,
       "iDrawer: " + drawerRef},
      {"a coordinate past the 32-bit limits",
       replaced(text, x, "iBitmap->position().coord1(): 2147483647", ownDisk), ownDisk,
       "2147483647"},
      {"a coordinate out of range",
       replaced(text, x, "iBitmap->position().coord1(): 99999999", ownDisk), ownDisk, "99999999"},
      {"a coordinate that is no number",
       replaced(text, x, "iBitmap->position().coord1(): 12a", ownDisk), ownDisk, "12a"},
      {"a size that is no point",
       replaced(text, line(ownDisk, "iBitmap->size(): "), "iBitmap->size(): (32,)", ownDisk),
       ownDisk, "(32,)"},
      {"a flag out of range", replaced(text, rolled, "iRolledUp: 2", cable), cable, "iRolledUp: 2"},
      {"a route longer than its points",
       replaced(text, line(cable, "points: "), "points: 3", cable), cable, "points"},
      {"a field doubled", replaced(text, rolled, rolled + "\r\n" + rolled, cable), cable,
       "two iRolledUp:"},
      {"a field missing", replaced(text, rolled + "\r\n", "", cable), cable, "no iRolledUp:"},
      {"a quadrant's drawer naming nothing",
       replaced(text, quadDrawerLine, "iDrawer: 987654", quad), quad, "iDrawer: 987654"},
      {"a quadrant's drawer naming a device view",
       replaced(text, quadDrawerLine, "iDrawer: " + diskRef, quad), quad, "iDrawer: " + diskRef},
      {"a quadrant without its drawer", replaced(text, quadDrawerLine + "\r\n", "", quad), quad,
       "no iDrawer: line"},
      {"a disk view naming a port",
       replaced(text, line(ownDisk, "iDisk: "), "iDisk: " + portRef, ownDisk), ownDisk,
       "iDisk: " + portRef + ", which is a model object of another kind"},
      {"a cable view's network naming the cable",
       replaced(text, line(cable, "NetworkRefId: "),
                "NetworkRefId: " + value(cable, "iConnection: "), cable),
       cable, "which is a model object of another kind"},
      {"a drawer's slot list moved between slots", replaced(text, slots, movedSlots, drawerView),
       drawerView, "where the set holds no"},
      {"the visible and hidden store sections exchanged", exchanged,
       exchanged.find("object_type: VNetwork",
                      exchanged.find(hiddenSection) + hiddenSection.size()),
       "out of their order"},
      {"a quadrant numbered past its drawer's quadrants",
       replaced(text, "iID: 1\r\n", "iID: 5\r\n", firstQuadBlock), firstQuadBlock,
       "quadrant 5 of a drawer view with 4"},
      {"a route of one point", replaced(text, route, "points: 1\r\n" + lastPoint, cable), cable,
       "points: 1,"},
      {"a route of no points", replaced(text, route, "points: 0\r\n", cable), cable, "points: 0,"},
      {"a route's count after its first point",
       replaced(text, route, firstPoint + "points: 2\r\n" + lastPoint, cable), cable,
       "apart from the points of its route"},
      {"a rolled-up cable's flag flipped",
       replaced(text, "iRolledUp: 1\r\n", "iRolledUp: 0\r\n", rolledCable), rolledCable,
       "iRolledUp: 0 in the store of views rolled up"},
      {"a cable's flag flipped", replaced(text, rolled, "iRolledUp: 1", cable), cable,
       "iRolledUp: 1 in the store of views not rolled up"},
      {"a cable's start and end exchanged", endsExchanged(cable), cable, "its ends are exchanged"},
      {"a rolled-up cable's start and end exchanged", endsExchanged(rolledCable), rolledCable,
       "its ends are exchanged"},
      {"a quadrant's slot past the drawer's slots",
       replaced(text, firstQuadSlots, "iSlots: 1,2,3,17,EndOfList,", firstQuadBlock),
       firstQuadBlock, "slot 17 of a drawer view with 16"},
      {"a quadrant's slot named twice",
       replaced(text, firstQuadSlots, "iSlots: 1,2,3,3,EndOfList,", firstQuadBlock), firstQuadBlock,
       "slot 3 twice"},
      {"a drawer's first two quadrants exchanged",
       replaced(text, quads,
                "iQuads: " + secondQuad.substr(0, secondQuad.find(',')) + "," + firstQuad + "," +
                    secondQuad.substr(secondQuad.find(',') + 1),
                drawerView),
       drawerView, "in the place of quadrant 1"},
      {"a quadrant's slot changed for another of the drawer",
       replaced(text, firstQuadSlots, "iSlots: 1,2,3,5,EndOfList,", firstQuadBlock), firstQuadBlock,
       "holds the slots 1,2,3,5, but quadrant 1 of a drawer of the rule"},
      {"a quadrant's slots in another order",
       replaced(text, firstQuadSlots, "iSlots: 2,1,3,4,EndOfList,", firstQuadBlock), firstQuadBlock,
       "holds the slots 2,1,3,4, but quadrant 1"},
      {"a split drawer's split flag cleared",
       replaced(text, "iSplitIntoQuads: 1\r\n", "iSplitIntoQuads: 0\r\n", drawerView), drawerView,
       "iSplitIntoQuads: 0, but it stands in the store of views rolled up"},
      {"a drawn drawer's flag cleared",
       replaced(text, "iShowDrawer: 1\r\n", "iShowDrawer: 0\r\n", drawerView), drawerView,
       "iShowDrawer: 0 and iSplitIntoQuads: 1, but its VQuad"},
      {"a cable store entry with a device's letter",
       replaced(text, "iConnections: " + cableRef + ",", "iConnections: D" + cableRef + ",",
                visibleStore),
       cable, "announced D" + cableRef},
      {"an enclosure store entry with a longer kind",
       replaced(text, "Drawer" + drawerRef + ",", "Drawers" + drawerRef + ","), beforeDrawer,
       "Drawers" + drawerRef},
      {"a note's text holding a zero byte",
       replaced(text, "iText: a note", std::string("iText: a n") + '\0' + "ote", note), note,
       "Text " + noteRef + " holds a zero byte", text.find("iText: a note", note)},
      {"a device store entry with a longer kind",
       replaced(text, "D" + slotDiskRef + ",", "Dx" + slotDiskRef + ","), beforeSlotDisk,
       "Dx" + slotDiskRef},
  };

  const std::string name = tempName("damaged.kps");
  const std::size_t devices = canvas->visibleStore().bitmaps().size();
  const std::size_t enclosures = canvas->visibleStore().enclosures().size();
  const std::string description = "the open set";
  canvas->managementSet().setDescription(description);
  for (const Damage& c : cases) {
    const std::string content = resigned(c.content);
    spill(name, content);
    canvas->setFileName(name);
    canvas->setAppPlanMode(1);
    const std::string refusal = everyText([&] { canvas->open(); });
    const std::size_t end = content.find("\r\n}\r\n", c.at) + 2;
    const std::size_t refused =
        c.named == std::string::npos ? lineAt(content, end) : lineAt(c.content, c.named);
    const std::string wanted = formatText(29005, {name, std::to_string(refused), ""});
    EXPECT_NE(refusal.find(wanted), std::string::npos)
        << c.what << ": " << refusal << "(wanted " << wanted << ")";
    EXPECT_NE(refusal.find(c.says), std::string::npos) << c.what << ": " << refusal;
    EXPECT_TRUE(canvas->managementSet().isOpened()) << c.what;
    EXPECT_EQ(canvas->visibleStore().bitmaps().size(), devices) << c.what;
    EXPECT_EQ(canvas->visibleStore().enclosures().size(), enclosures) << c.what;
    EXPECT_EQ(canvas->managementSet().description(), description) << c.what;
  }
}

// A drawer not drawn keeps its drawer view and its quadrant views rolled up, split or not: its
// show flag set is refused at its block, as its quadrants do not stand where a drawn split drawer
// keeps them; its split flag cleared is another drawing the program makes (a drawer drawn whole
// and then not drawn), which opens and saves as read.
TEST_F(DamagedDrawing, ADrawerNotDrawnIsRefusedAsDrawnAndOpensJoined) {
  drawAndSave();
  canvas->setShowDrawers(0);
  const std::string saved = tempName("undrawn.kps");
  canvas->save(saved);
  const std::string text = readWhole(saved);
  const std::size_t drawer = text.find("object_type: VDrawer\r\n");
  ASSERT_NE(drawer, std::string::npos);
  ASSERT_NE(text.find("iShowDrawer: 0\r\n", drawer), std::string::npos);
  const std::string name = tempName("undrawn-damaged.kps");
  canvas->setAppPlanMode(1);

  const std::string drawn =
      resigned(replaced(text, "iShowDrawer: 0\r\n", "iShowDrawer: 1\r\n", drawer));
  spill(name, drawn);
  canvas->setFileName(name);
  const std::string refusal = everyText([&] { canvas->open(); });
  const std::size_t end = drawn.find("\r\n}\r\n", drawer) + 2;
  EXPECT_NE(refusal.find(formatText(29005, {name, std::to_string(lineAt(drawn, end)), ""})),
            std::string::npos)
      << refusal;
  EXPECT_NE(refusal.find("iShowDrawer: 1 and iSplitIntoQuads: 1, but its VQuad"), std::string::npos)
      << refusal;

  const std::string joined =
      resigned(replaced(text, "iSplitIntoQuads: 1\r\n", "iSplitIntoQuads: 0\r\n", drawer));
  spill(name, joined);
  canvas->setFileName(name);
  EXPECT_EQ(everyText([&] { canvas->open(); }), "");
  const std::string again = tempName("undrawn-again.kps");
  canvas->save(again);
  const std::string reread = readWhole(again);
  EXPECT_NE(reread.find("iSplitIntoQuads: 0\r\niShowDrawer: 0\r\n",
                        reread.find("object_type: VDrawer\r\n")),
            std::string::npos);
}

// A quadrant's slots are its drawer's rule's only under the rules the file was saved with: a file
// saved under earlier rules whose quadrant holds the drawer's slots otherwise opens.
TEST_F(DamagedDrawing, AQuadrantOfAFileOfEarlierRulesIsNotHeldToTheRunningRule) {
  // The program runs with rules 1.30 (as it records when it loads them) while this test lives.
  struct RunningRules {
    const std::string was = runningRuleVersion();
    RunningRules() { setRunningRuleVersion("1.30"); }
    ~RunningRules() { setRunningRuleVersion(was); }
  } running;
  std::string text = drawAndSave();
  // Quadrant 1's block, and its slot list (the rule's: 1,2,3,4).
  std::size_t firstQuad = text.find("object_type: VQuad\r\n");
  while (firstQuad != std::string::npos &&
         text.find("\r\niID: 1\r\n", firstQuad) > text.find("\r\n}\r\n", firstQuad))
    firstQuad = text.find("object_type: VQuad\r\n", firstQuad + 1);
  ASSERT_NE(firstQuad, std::string::npos);
  const std::size_t slots = text.find("iSlots: ", firstQuad);
  ASSERT_NE(slots, std::string::npos);
  text = replaced(text, text.substr(slots, text.find("\r\n", slots) - slots),
                  "iSlots: 2,1,3,4,EndOfList,", slots);
  for (std::size_t at = text.find("iRuleVersion: "); at != std::string::npos;
       at = text.find("iRuleVersion: ", at + 1)) {
    const std::size_t end = text.find("\r\n", at);
    text.replace(at, end - at, "iRuleVersion: 1.20");
  }
  const std::string name = tempName("earlier-rules.kps");
  spill(name, resigned(text));
  canvas->setFileName(name);
  canvas->setAppPlanMode(1);
  EXPECT_EQ(everyText([&] { canvas->open(); }), "");
}

// The event log cut short after its first entry, the stanza count put back and the file signed
// again: refused where the log block begins (after the line that closes the views), before the
// open set is given up.
TEST_F(DamagedDrawing, AnEventLogCutShortIsRefusedAtItsFirstLine) {
  const std::string text = drawAndSave();
  const std::size_t log = text.rfind("}\r\n", text.find("object_type: EventLog")) + 3;
  const std::size_t count = text.find("STANZA_COUNT: ");
  ASSERT_NE(log, std::string::npos);
  ASSERT_NE(count, std::string::npos);
  const std::string content = resigned(text.substr(0, log) +
                                       "\r\n{\r\nobject_type: EventLog\r\nEventText:kept\r\n"
                                       "DeviceID:\r\nEventText:cut\r\n" +
                                       text.substr(count));
  const std::string name = tempName("cutlog.kps");
  spill(name, content);
  const std::size_t devices = canvas->visibleStore().bitmaps().size();
  canvas->setFileName(name);
  canvas->setAppPlanMode(1);
  const std::string refusal = everyText([&] { canvas->open(); });
  EXPECT_NE(refusal.find(formatText(29002, {name, std::to_string(lineAt(content, log))})),
            std::string::npos)
      << refusal;
  EXPECT_TRUE(canvas->managementSet().isOpened());
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), devices);
}

// The model's lists of a drawer name what the drawer has: a resiliency's slots are slots of the
// drawer, its ports external ports the drawer's wiring joins to those slots, and the drawer's slot
// list names the slot blocks that follow it; the set's network list names the network blocks that
// follow. Each damage is refused naming the line, and the set is read whole before the open set is
// given up: the drawing and the set stay as they were.
TEST_F(DamagedDrawing, TheSetsListsNameWhatTheFileHoldsAndTheOpenSetStays) {
  const std::string text = drawAndSave();
  const std::size_t drawer = text.find("object_type: Drawer\r\n");
  const std::size_t element = text.find("object_type: Resiliency\r\n");
  ASSERT_NE(drawer, std::string::npos);
  ASSERT_NE(element, std::string::npos);
  const auto listAt = [&](std::size_t block, const std::string& label) {
    const std::size_t at = text.find(label, block);
    return text.substr(at, text.find("\r\n", at) - at);
  };
  const std::string slots = listAt(element, "iSlots: ");
  const std::string ports = listAt(element, "iPorts: ");
  const std::string drawerSlots = listAt(drawer, "iSlots: ");
  // The last slot block the drawer lists, which then follows a drawer that does not list it.
  const std::string lastSlot = [&] {
    const std::size_t end = drawerSlots.rfind(",EndOfList");
    return drawerSlots.substr(drawerSlots.rfind(',', end - 1) + 1,
                              end - drawerSlots.rfind(',', end - 1) - 1);
  }();
  const std::size_t lastSlotBlock = text.find("Ref_Id: " + lastSlot + "\r\n", drawer);
  const std::size_t network = text.find("object_type: Network\r\n");
  ASSERT_NE(network, std::string::npos);
  const std::string networkRef = [&] {
    const std::size_t at = text.find("Ref_Id: ", network) + 8;
    return text.substr(at, text.find("\r\n", at) - at);
  }();
  const std::string setNetworks = listAt(text.find("object_type: NetworkImages"), "iNetworks: ");
  // A network is read with the blocks of what it holds, which follow it up to the next network
  // (or the views): the last of them is where its reading ends.
  const std::size_t nextNetwork = [&] {
    const std::size_t at = text.find("object_type: Network\r\n", network + 1);
    return at != std::string::npos ? at : text.find("object_type: VNetwork\r\n");
  }();
  const std::size_t networkRead = text.rfind("object_type: ", nextNetwork - 1);
  const std::vector<Damage> cases = {
      {"a resiliency's slot the drawer does not have",
       replaced(text, slots, "iSlots: 99,EndOfList,", element), element, "iSlots: 99"},
      {"a resiliency's slot that is no number",
       replaced(text, slots, "iSlots: 1x,EndOfList,", element), element, "iSlots: 1x"},
      {"a resiliency's port the drawer does not have",
       replaced(text, ports, "iPorts: 99,EndOfList,", element), element, "iPorts: 99"},
      {"a drawer's slot list naming nothing",
       replaced(text, drawerSlots, replaced(drawerSlots, "," + lastSlot + ",", ",987654,"), drawer),
       lastSlotBlock, "Ref_Id " + lastSlot},
      {"the set's network list naming nothing",
       replaced(text, setNetworks, replaced(setNetworks, networkRef + ",", "987654,")), networkRead,
       "Ref_Id " + networkRef},
  };
  const std::string name = tempName("damagedset.kps");
  const std::size_t devices = canvas->visibleStore().bitmaps().size();
  const std::size_t enclosures = canvas->visibleStore().enclosures().size();
  const std::size_t drawers = canvas->managementSet().drawers().size();
  const std::string description = "the open set";
  canvas->managementSet().setDescription(description);
  for (const Damage& c : cases) {
    const std::string content = resigned(c.content);
    spill(name, content);
    canvas->setFileName(name);
    canvas->setAppPlanMode(1);
    const std::string refusal = everyText([&] { canvas->open(); });
    const std::size_t end = content.find("\r\n}\r\n", c.at) + 2;
    EXPECT_NE(refusal.find("line " + std::to_string(lineAt(content, end))), std::string::npos)
        << c.what << ": " << refusal;
    EXPECT_NE(refusal.find(c.says), std::string::npos) << c.what << ": " << refusal;
    EXPECT_TRUE(canvas->managementSet().isOpened()) << c.what;
    EXPECT_EQ(canvas->visibleStore().bitmaps().size(), devices) << c.what;
    EXPECT_EQ(canvas->visibleStore().enclosures().size(), enclosures) << c.what;
    EXPECT_EQ(canvas->managementSet().drawers().size(), drawers) << c.what;
    EXPECT_EQ(canvas->managementSet().description(), description) << c.what;
  }
}

// Damage found by more than one check is told by the first of them, in the order of the checks: a
// checksum that differs before all else, then the view blocks, then the set's own blocks.
TEST_F(DamagedDrawing, DamageFoundByTwoChecksIsToldByTheFirstOfThem) {
  const std::string text = drawAndSave();
  const std::size_t cable = text.find("object_type: VConnection\r\n");
  const std::size_t start = text.find("iStart: ", cable);
  const std::string startLine = text.substr(start, text.find("\r\n", start) - start);
  const std::size_t set = text.find("object_type: NetworkImages");
  const std::size_t networks = text.find("iNetworks: ", set);
  const std::string networksLine = text.substr(networks, text.find("\r\n", networks) - networks);
  const std::string firstNetwork = networksLine.substr(11, networksLine.find(',') - 11);
  const std::string both =
      replaced(replaced(text, startLine, "iStart: 987654", cable), networksLine,
               replaced(networksLine, firstNetwork + ",", "987654,"), set);
  const std::string name = tempName("twice.kps");
  canvas->setFileName(name);
  canvas->setAppPlanMode(1);
  spill(name, resigned(both));
  const std::string viewsFirst = everyText([&] { canvas->open(); });
  EXPECT_NE(viewsFirst.find("iStart: 987654"), std::string::npos) << viewsFirst;
  EXPECT_EQ(viewsFirst.find("Ref_Id " + firstNetwork), std::string::npos) << viewsFirst;
  spill(name, both);  // not signed again
  const std::string sumFirst = everyText([&] { canvas->open(); });
  EXPECT_NE(sumFirst.find(resourceText(14168)), std::string::npos) << sumFirst;
  EXPECT_EQ(sumFirst.find("987654"), std::string::npos) << sumFirst;
  EXPECT_TRUE(canvas->managementSet().isOpened());
}

}  // namespace
}  // namespace kovra::test
