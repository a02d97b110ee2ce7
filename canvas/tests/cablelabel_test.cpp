// Which cables carry a printed label and what each end's label says, on networks discovered from
// the simulated agent: cables to disks in an enclosure carry one, the enclosure's own backplane
// connections do not, and cables to disks standing alone cannot.
#include <regex>

#include "canvas/tests/discfix.h"
#include "canvas/device/vadapter.h"
#include "canvas/device/vdisk.h"
#include "canvas/select/vgroup.h"
#include "model/network/connect.h"

namespace kovra::test {
namespace {

class CableLabels : public DiscoveryCanvasBase {
 protected:
  std::string labelAt(VConnectionView& cable, part* end, bool plan) {
    auto* device = static_cast<VDevice*>(end);
    return device->cableLabelForPrint(
        &cable, cable.connection()->portNumber(device->physicalDevice()), plan);
  }
};

TEST_F(CableLabels, CablesIntoAnEnclosureCarryLabelsAndItsBackplaneDoesNot) {
  serveFile("two-loops-drawer.scn", {"127.0.0.2"});
  discoverAndDraw();
  int flag = 0;
  const auto labelled = canvas->visibleStore().labelledConnections(flag);
  EXPECT_EQ(flag, 0);
  // Two adapters, each cabled to both ends of its loop through the enclosure's ports.
  ASSERT_EQ(labelled->size(), 4u);
  // The backplane's connections are rolled up with the enclosure drawn whole.
  EXPECT_TRUE(canvas->rolledUpStore().labelledConnections(flag)->empty());
  int backplane = 0;
  PartCollection all = canvas->visibleStore().connections();
  for (part* p : canvas->rolledUpStore().connections()) all.push_back(p);
  for (part* p : all) {
    auto* cable = static_cast<VConnectionView*>(p);
    const bool listed = std::find(labelled->begin(), labelled->end(), cable) != labelled->end();
    const std::string type = cable->type();
    if (type == resourceText(12240) || type == resourceText(12241)) {
      ++backplane;
      EXPECT_FALSE(cable->hasLabelCableType());
      EXPECT_FALSE(listed);
    } else {
      EXPECT_TRUE(cable->hasLabelCableType()) << type;
      EXPECT_TRUE(listed) << type;
    }
  }
  EXPECT_GT(backplane, 0);
  for (VConnection* c : *labelled) {
    auto& cable = static_cast<VConnectionView&>(*c);
    part* adapter = cable.start()->partType() == PT_VAdapter ? cable.start() : cable.end();
    part* disk = cable.otherEnd(adapter);
    ASSERT_EQ(adapter->partType(), PT_VAdapter);
    // Host, adapter name, slot and the adapter's port; the disk's end names the enclosure (its
    // display message) and the enclosure port the slot port is wired to.
    EXPECT_TRUE(std::regex_match(labelAt(cable, adapter, false),
                                 std::regex("127\\.0\\.0\\.2 / ssa[01] / .* / A[12]")))
        << labelAt(cable, adapter, false);
    EXPECT_TRUE(std::regex_match(labelAt(cable, disk, false), std::regex("OK / J[1-4]")))
        << labelAt(cable, disk, false);
    // In plan mode the adapter is named by its identifier.
    EXPECT_NE(labelAt(cable, adapter, true).find(static_cast<VAdapter*>(adapter)->uniqueId()),
              std::string::npos);
  }
}

TEST_F(CableLabels, CablesToDisksStandingAloneCannotCarryOne) {
  serveFile("shared-loop.scn", {"127.0.0.2", "127.0.0.3"});
  discoverAndDraw();
  int flag = 0;
  EXPECT_TRUE(canvas->visibleStore().labelledConnections(flag)->empty());
  EXPECT_EQ(flag, 1);
  // Selected, the same cables are skipped, and the flag says so.
  for (part* p : canvas->visibleStore().connections()) canvas->addToSelection(p);
  bool skipped = false;
  EXPECT_TRUE(canvas->selection().printableConnections(skipped)->empty());
  EXPECT_TRUE(skipped);
  // A disk on its own: its serial number (none is read here) and its port.
  auto* cable = static_cast<VConnectionView*>(canvas->visibleStore().connections().front());
  part* disk = cable->start()->partType() == PT_VDisk ? cable->start() : cable->end();
  auto* view = static_cast<VDisk*>(disk);
  const int port = cable->connection()->portNumber(view->physicalDevice());
  EXPECT_EQ(labelAt(*cable, disk, false),
            joinTexts(view->serialNumber(), resourceText(static_cast<std::uint32_t>(1061 + port))));
  EXPECT_EQ(labelAt(*cable, disk, true),
            joinTexts(view->uniqueId(), resourceText(static_cast<std::uint32_t>(1061 + port))));
}

TEST(JoinTexts, LeavesNoSeparatorForAnEmptyPiece) {
  EXPECT_EQ(joinTexts("", ""), "");
  EXPECT_EQ(joinTexts("", "b"), "b");
  EXPECT_EQ(joinTexts("a", ""), "a");
  EXPECT_EQ(joinTexts("a", "b"), "a / b");
}

TEST(ShortHostName, KeepsTheNameUpToItsFirstDotAndAnAddressWhole) {
  EXPECT_EQ(shortHostName("node7.lab.example"), "node7");
  EXPECT_EQ(shortHostName("10.1.2.3"), "10.1.2.3");
  EXPECT_EQ(shortHostName("node7"), "node7");
  EXPECT_EQ(shortHostName(""), "");
}

}  // namespace
}  // namespace kovra::test
