// Drawings the program saved, damaged in one place and signed again with a right checksum: each is
// refused before the open set is given up, with the damaged-file error naming the file and the
// line of the block that holds the damage; the open set stays as it was.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "canvas/tests/setedit.h"
#include "canvas/tests/toolfix.h"
#include "canvas/text.h"
#include "canvas/vdrawer.h"
#include "canvas/vgroup.h"
#include "canvas/vquad.h"
#include "core/filetexts.h"
#include "model/drawer.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra::test {
namespace {

// Every text of the IAccessError the action raises, one a line; empty when it raises none.
template <class F>
std::string everyText(F action) {
  try {
    action();
  } catch (const IAccessError& e) {
    std::string texts;
    for (std::size_t i = 0; i < e.textCount(); ++i) texts += e.text(i) + "\n";
    return texts;
  }
  return std::string();
}

// The line (counted from 1) that holds the byte at `at`.
std::size_t lineAt(const std::string& text, std::size_t at) {
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
}

// A plan drawn with the tools: an adapter cabled to a disk in a slot of a drawer split into its
// quadrants, a disk of its own cabled back to the adapter, and a note on the adapter.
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
    VDevice* slotDisk = drawer->deviceInSlot(3);
    EXPECT_NE(slotDisk, nullptr);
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
  const std::size_t cable = blockAt("VConnection", 0);
  const std::size_t note = blockAt("Text", 0);
  const std::size_t drawerView = blockAt("VDrawer", 0);
  const std::size_t disks[] = {blockAt("VDisk", 0), blockAt("VDisk", 1)};
  // The disk in the slot (it names the drawer view) and the one of its own.
  const std::size_t slotDisk = value(disks[0], "iDrawer: ").empty() ? disks[1] : disks[0];
  const std::size_t ownDisk = slotDisk == disks[0] ? disks[1] : disks[0];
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
  };

  const std::string name = tempName("damaged.kps");
  const std::size_t devices = canvas->visibleStore().bitmaps().size();
  const std::size_t enclosures = canvas->visibleStore().enclosures().size();
  for (const Damage& c : cases) {
    const std::string content = resigned(c.content);
    spill(name, content);
    canvas->setFileName(name);
    canvas->setAppPlanMode(1);
    const std::string refusal = everyText([&] { canvas->open(); });
    const std::size_t end = content.find("\r\n}\r\n", c.at) + 2;
    const std::string wanted = formatText(29005, {name, std::to_string(lineAt(content, end)), ""});
    EXPECT_NE(refusal.find(wanted), std::string::npos)
        << c.what << ": " << refusal << "(wanted " << wanted << ")";
    EXPECT_NE(refusal.find(c.says), std::string::npos) << c.what << ": " << refusal;
    EXPECT_TRUE(canvas->managementSet().isOpened()) << c.what;
    EXPECT_EQ(canvas->visibleStore().bitmaps().size(), devices) << c.what;
    EXPECT_EQ(canvas->visibleStore().enclosures().size(), enclosures) << c.what;
  }
}

}  // namespace
}  // namespace kovra::test
