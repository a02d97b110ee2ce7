// Drawings the program saved, damaged in one place and signed again with a right checksum: each is
// refused before the open set is given up, with the damaged-file error naming the file and the
// line of the block that holds the damage; the open set stays as it was.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "canvas/tests/setedit.h"
#include "canvas/tests/toolfix.h"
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

  const std::vector<Damage> cases = {
      {"a quadrant's drawer naming nothing",
       replaced(text, quadDrawerLine, "iDrawer: 987654", quad), quad, "iDrawer: 987654"},
      {"a quadrant's drawer naming a device view",
       replaced(text, quadDrawerLine, "iDrawer: " + diskRef, quad), quad, "iDrawer: " + diskRef},
      {"a quadrant without its drawer", replaced(text, quadDrawerLine + "\r\n", "", quad), quad,
       "iDrawer: ,"},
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
    EXPECT_NE(refusal.find(wanted), std::string::npos) << c.what << ": " << refusal;
    EXPECT_NE(refusal.find(c.says), std::string::npos) << c.what << ": " << refusal;
    EXPECT_TRUE(canvas->managementSet().isOpened()) << c.what;
    EXPECT_EQ(canvas->visibleStore().bitmaps().size(), devices) << c.what;
    EXPECT_EQ(canvas->visibleStore().enclosures().size(), enclosures) << c.what;
  }
}

}  // namespace
}  // namespace kovra::test
