// Every print command over a planned and a discovered set whose drawer has an empty slot between
// filled ones: the pages each command prints and the texts on them.
#include <QTest>
#include <fstream>
#include <sstream>

#include "canvas/cable/vconnview.h"
#include "canvas/enclosure/vdrawer.h"
#include "model/network/connect.h"
#include "print/tests/printfix.h"

namespace kovra::test {
namespace {

enum class SetKind { Plan, Live };

class PrintKinds : public PrintFixture, public testing::WithParamInterface<SetKind> {
 protected:
  void click(Point p) {
    QTest::mouseClick(&canvas->drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
  }

  // A plan drawn with the tools: a drawer filled with disks as it is placed, the device of its
  // slot 3 removed through the drawer's menu, and an adapter cabled to the drawer's port J1.
  void drawPlanWithGap() {
    printer.reset();
    useShippedRules();
    canvas->setPreferenceSource([] {
      CanvasPreferences prefs;
      prefs.defaultAdapterType = "SkerryLA4";
      prefs.defaultDiskType = "Fjell9100";
      prefs.defaultDrawerType = "Vexil 16-Slot Drawer";
      prefs.populateWithDisks = 1;
      prefs.defaultCableType = "Copper2m5";
      return prefs;
    });
    // Port menus take the port queued; any other menu its first enabled item.
    canvas->setMenuHandler([this](const PopupMenu& menu) {
      if (!portChoices.empty()) {
        const int id = portChoices.front();
        portChoices.pop_front();
        return id;
      }
      for (const PopupMenuItem& item : menu.items)
        if (item.enabled) return item.id;
      return 0;
    });
    openSet(800, 600);
    canvas->loadPreferences();
    attachPrinter();

    canvas->setToolMode(TM_AddDrawer);
    click({300, 300});
    auto* drawer = static_cast<VDrawer*>(canvas->visibleStore().enclosures().back());
    canvas->select(drawer);
    canvas->setMenuTarget(&canvas->selection());
    ASSERT_TRUE(canvas->handleMenuCommand(VDrawer::kRemoveCommand + 3));
    ASSERT_NE(drawer->deviceInSlot(4), nullptr);
    const VDevice* three = drawer->deviceInSlot(3);
    ASSERT_TRUE(!three || three->partType() == PT_VEmpty);

    canvas->setToolMode(TM_AddAdapter);
    click({650, 100});
    part* adapter = canvas->visibleStore().bitmaps().back();
    canvas->setToolMode(TM_Connect);
    portChoices = {2, 2};  // adapter port 1, drawer port J1
    click(adapter->center());
    click(drawer->center());
    canvas->cancelConnection();
    canvas->setToolMode(TM_Select);
    canvas->select(nullptr);
  }

  // The enclosure scenario with the disk of bay 3 out of its bay: the slot is empty between
  // filled ones, and the disk stands on its own in the loop.
  void drawLiveWithGap() {
    std::ifstream in(discovertest::scenarioPath("two-loops-drawer.scn"));
    std::ostringstream kept;
    for (std::string line; std::getline(in, line);)
      if (line != "bay enc0 3 a3") kept << line << '\n';
    printer.reset();
    serve(agentsim::Scenario::parse(kept.str(), "two-loops-drawer with bay 3 empty"),
          {"127.0.0.2"});
    attachPrinter();
    discoverAndDraw();
    server.reset();
  }

  // The labels a cable carries: the texts its two ends give it.
  std::vector<std::string> labelTexts(VConnection* cable) const {
    std::vector<std::string> texts;
    auto& view = static_cast<VConnectionView&>(*cable);
    for (part* end : {view.start(), view.end()}) {
      auto* device = static_cast<VDevice*>(end);
      texts.push_back(device->cableLabelForPrint(
          cable, cable->connection()->portNumber(device->physicalDevice()),
          canvas->mode() == CM_Plan));
    }
    return texts;
  }

  std::deque<int> portChoices;
};

int pagesFor(int length, int page) { return (length + page - 1) / page; }

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Each command once over the same drawing: 187 the drawing, 188 the enclosures, 189 every
// labelled cable, 751 the selected one.
TEST_P(PrintKinds, EveryCommandPrintsThePagesAndTextsOfItsKind) {
  if (GetParam() == SetKind::Plan) {
    drawPlanWithGap();
  } else {
    drawLiveWithGap();
  }
  if (HasFatalFailure()) return;
  const std::vector<VEnclosure*> enclosures = canvas->enclosuresToPrint();
  ASSERT_EQ(enclosures.size(), 1u);
  const VDrawer* drawer = static_cast<VEnclosureView*>(enclosures[0])->drawerView();
  ASSERT_NE(drawer, nullptr);
  const VDevice* gap = drawer->deviceInSlot(3);
  ASSERT_TRUE(!gap || gap->partType() == PT_VEmpty);
  ASSERT_NE(drawer->deviceInSlot(4), nullptr);
  bool skipped = false;
  const std::vector<VConnection*> labelled = canvas->cablesToLabel(189, skipped);
  ASSERT_FALSE(labelled.empty());

  for (const std::uint32_t command : {187u, 188u, 189u, 751u}) {
    SCOPED_TRACE(command);
    std::vector<VConnection*> cables = labelled;
    if (command == 751) {
      cables.resize(1);
      canvas->select(cables[0]);
    }
    std::filesystem::remove(pdf);
    ASSERT_EQ(printer->printCanvas("gaps.kls", command), 1);
    EXPECT_TRUE(messages.empty());
    const std::string text = pdfText(pdf);
    switch (command) {
      case 187: {
        const PrintState& state = PrintEngine::state();
        EXPECT_EQ(pdfPages(pdf), state.pagesAcross * state.pagesDown);
        EXPECT_NE(text.find("Page 1 of"), std::string::npos) << text;
        EXPECT_NE(text.find("gaps.kls"), std::string::npos) << text;
        break;
      }
      case 188: {
        EXPECT_EQ(pdfPages(pdf), 1);
        // Every slot prints its number, the empty one too.
        const std::vector<std::string> words = wordsOf(text);
        for (int slot = 1; slot <= 16; ++slot)
          EXPECT_NE(std::find(words.begin(), words.end(), std::to_string(slot)), words.end())
              << slot << "\n"
              << text;
        break;
      }
      default: {
        EXPECT_EQ(pdfPages(pdf), pagesFor(2 * static_cast<int>(cables.size()), 20));
        for (VConnection* cable : cables) {
          for (const std::string& label : labelTexts(cable)) {
            ASSERT_FALSE(label.empty());
            EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;
          }
        }
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PlanAndLive, PrintKinds, testing::Values(SetKind::Plan, SetKind::Live),
                         [](const testing::TestParamInfo<SetKind>& info) {
                           return std::string(info.param == SetKind::Plan ? "Plan" : "Live");
                         });

}  // namespace
}  // namespace kovra::test
