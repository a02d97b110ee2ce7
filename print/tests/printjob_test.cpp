// Printing a drawn live network to PDF: the pages the tiling implies, their texts, the cable
// labels, the enclosure pages, the dialog's range and copies, the progress window and Cancel.
#include <fstream>
#include <iterator>

#include "model/netres.h"
#include "model/network/connect.h"
#include "print/printdoc.h"
#include "print/tests/printfix.h"

// Fontconfig keeps its cache until the process ends, and so does libcups its printers.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libcups\n";
}

namespace kovra::test {
namespace {

using PrintJob = PrintFixture;

int pagesFor(int length, int page) { return (length + page - 1) / page; }

// How far the drawn parts reach from the canvas's top-left corner.
Point drawingReach(Canvas& canvas) {
  RectUnion all;
  VNetwork& store = canvas.visibleStore();
  for (const PartCollection& parts : {store.bitmaps(), store.connections(), store.enclosures()})
    for (part* p : parts) all.add(p->boundingRect());
  return all.rect().maxPoint();
}

// A drawing wider and taller than one page: an adapter taken far to the right and down.
void spreadDrawing(Canvas& canvas) {
  canvas.setSize({2500, 1900});
  VDevice* far = nullptr;
  for (part* p : canvas.visibleStore().bitmaps()) {
    auto* device = static_cast<VDevice*>(p);
    if (device->physicalDevice()->whatClassAmI() == CT_IntController) far = device;
  }
  ASSERT_NE(far, nullptr);
  far->moveCenterTo({2300, 1750}, true, true);
}

TEST_F(PrintJob, TheDrawingPrintsOnThePagesItsTilingImplies) {
  drawScenario("two-loops-drawer.scn");
  spreadDrawing(*canvas);
  ASSERT_EQ(printer->printCanvas("/data/sets/loop.kls", 187), 1);
  const PrintState& state = PrintEngine::state();
  ASSERT_GT(state.pageSize.width, 0);
  const Size extent = printer->printExtent();
  const Point reach = drawingReach(*canvas);
  EXPECT_GE(extent.width, reach.x);
  EXPECT_GE(extent.height, reach.y);
  const int across = pagesFor(extent.width, state.pageSize.width);
  const int down = pagesFor(extent.height, state.pageSize.height);
  EXPECT_EQ(state.pagesAcross, across);
  EXPECT_EQ(state.pagesDown, down);
  ASSERT_GT(across * down, 1);
  EXPECT_EQ(pdfPages(pdf), across * down);
  EXPECT_TRUE(std::regex_search(pdfPageSize(pdf),
                                std::regex("^595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))
      << pdfPageSize(pdf);
  // 120 canvas units to the inch on a page of A4 less its margins and page texts.
  EXPECT_LT(state.pageSize.width, 8.27 * 120);
  EXPECT_GT(state.pageSize.width, 6 * 120);
  const std::string first = pdfText(pdf, 1);
  EXPECT_NE(first.find("Page 1 of " + std::to_string(across * down)), std::string::npos) << first;
  EXPECT_NE(first.find("Row 1, column 1"), std::string::npos);
  EXPECT_NE(first.find("/data/sets/loop.kls"), std::string::npos);
  const std::string last = pdfText(pdf, across * down);
  EXPECT_NE(last.find("Row " + std::to_string(down) + ", column " + std::to_string(across)),
            std::string::npos)
      << last;
  // The device labels of the drawing are text on the pages.
  const std::string all = pdfText(pdf);
  int labels = 0;
  for (part* p : canvas->visibleStore().bitmaps()) {
    for (Graphic* g : static_cast<VDevice*>(p)->graphics().elements()) {
      auto* line = dynamic_cast<GText*>(g);
      if (!line || line->text().empty()) continue;
      ++labels;
      EXPECT_NE(all.find(line->text()), std::string::npos) << line->text();
    }
  }
  EXPECT_GT(labels, 0);
  EXPECT_EQ(printer->lastPrintCommand(), 187u);
  EXPECT_TRUE(messages.empty());
}

// The drawing area is never smaller than the window; where it reaches past the drawing there is
// nothing to print, and no page prints for it: a drawing on a fifth of a page is one page.
TEST_F(PrintJob, ADrawingAreaLargerThanTheDrawingPrintsNoBlankPages) {
  drawScenario("two-loops-drawer.scn");
  canvas->setSize({4000, 3000});
  ASSERT_EQ(printer->printCanvas("/data/sets/loop.kls", 187), 1);
  const PrintState& state = PrintEngine::state();
  ASSERT_GT(state.pageSize.width, 0);
  const Point reach = drawingReach(*canvas);
  const int pages =
      pagesFor(reach.x + 1, state.pageSize.width) * pagesFor(reach.y + 1, state.pageSize.height);
  EXPECT_LT(pages, pagesFor(4000, state.pageSize.width) * pagesFor(3000, state.pageSize.height));
  EXPECT_EQ(pdfPages(pdf), pages);
  EXPECT_EQ(state.pagesAcross * state.pagesDown, pages);
}

TEST_F(PrintJob, CableLabelsNameBothEndsOfEveryLabelledCable) {
  drawScenario("two-loops-drawer.scn");
  bool skipped = false;
  const std::vector<VConnection*> cables = canvas->cablesToLabel(189, skipped);
  ASSERT_FALSE(cables.empty());
  ASSERT_EQ(printer->printCanvas("", 189), 1);
  const int pages = pagesFor(2 * static_cast<int>(cables.size()), 20);
  EXPECT_EQ(pdfPages(pdf), pages);
  const std::string text = pdfText(pdf);
  for (VConnection* cable : cables) {
    auto& view = static_cast<VConnectionView&>(*cable);
    for (part* end : {view.start(), view.end()}) {
      auto* device = static_cast<VDevice*>(end);
      const std::string label = device->cableLabelForPrint(
          cable, cable->connection()->portNumber(device->physicalDevice()), false);
      ASSERT_FALSE(label.empty());
      EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;
    }
  }
  // No page texts on label pages.
  EXPECT_EQ(text.find("Page 1 of"), std::string::npos);
}

TEST_F(PrintJob, EnclosurePagesListTheirSlots) {
  drawScenario("two-loops-drawer.scn");
  const std::size_t enclosures = canvas->enclosuresToPrint().size();
  ASSERT_EQ(enclosures, 1u);
  ASSERT_EQ(printer->printCanvas("", 188), 1);
  EXPECT_EQ(pdfPages(pdf), 1);
  const std::string text = pdfText(pdf);
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  for (int slot = 1; slot <= 16; ++slot)
    EXPECT_NE(std::find(words.begin(), words.end(), std::to_string(slot)), words.end())
        << slot << "\n"
        << text;
}

// The page header names the set: by its own name, else by the file it was read from or saved
// to, and "Untitled" only when it has neither.
TEST_F(PrintJob, ThePageHeaderNamesTheSetOrItsFile) {
  drawScenario("two-loops-drawer.scn");
  struct Case {
    std::string name, file, header;
  };
  const Case cases[] = {{"", "", resourceText(16350)},
                        {" ", "/data/sets/plan.KLS", "plan.KLS"},
                        {"Lab loops", "/data/sets/plan.KLS", "Lab loops"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    canvas->managementSet().setName(c.name);
    canvas->setMSFileName(c.file);
    ASSERT_EQ(printer->printCanvas("/data/sets/loop.kls", 187), 1);
    const std::string text = pdfText(pdf, 1);
    const std::string header = text.substr(0, text.find('\n'));
    EXPECT_EQ(header.find(c.header), header.find_first_not_of(' ')) << header;
  }
}

// A page of the print as a picture, without its header and footer (whose date may differ).
std::string printedPicture(const std::string& pdf, int page, const std::string& prefix) {
  runTool("pdftoppm", {"-r", "40", "-f", QString::number(page), "-l", QString::number(page), "-x",
                       "0", "-y", "60", "-W", "331", "-H", "330", "-singlefile",
                       QString::fromStdString(pdf), QString::fromStdString(prefix)});
  std::ifstream in(prefix + ".ppm", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What is selected on the screen prints as it does unselected, and is still selected after.
TEST_F(PrintJob, TheSelectionPrintsWithItsPlainLook) {
  drawScenario("two-loops-drawer.scn");
  ASSERT_EQ(printer->printCanvas("", 187), 1);
  const int pages = pdfPages(pdf);
  std::vector<std::string> plain;
  for (int page = 1; page <= pages; ++page)
    plain.push_back(printedPicture(pdf, page, tempName("plain")));
  ASSERT_FALSE(plain.front().empty());

  VNetwork& shown = canvas->visibleStore();
  PartCollection all = shown.bitmaps();
  all.insert(all.end(), shown.connections().begin(), shown.connections().end());
  canvas->selection().addAll(all);
  const PartCollection selected = canvas->selection().selectedParts();
  ASSERT_EQ(selected.size(), all.size());
  ASSERT_EQ(printer->printCanvas("", 187), 1);
  ASSERT_EQ(pdfPages(pdf), pages);
  for (int page = 1; page <= pages; ++page)
    EXPECT_TRUE(printedPicture(pdf, page, tempName("selected")) == plain[page - 1]) << page;
  EXPECT_EQ(canvas->selection().selectedParts(), selected);
}

TEST_F(PrintJob, NothingToPrintSaysSoAndPrintsNothing) {
  drawScenario("shared-loop.scn");
  // No enclosure here; every cable ends at a disk standing alone, so none carries a label.
  EXPECT_EQ(printer->printCanvas("", 188), 1);
  EXPECT_TRUE(shown(14950, 14956));
  answer = false;
  EXPECT_EQ(printer->printCanvas("", 189), 1);
  EXPECT_TRUE(shown(14950, 14957));
  EXPECT_EQ(dialog.runs, 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(printer->lastPrintCommand(), 0u);
}

TEST_F(PrintJob, TheDialogsRangeAndCopiesChooseThePages) {
  drawScenario("two-loops-drawer.scn");
  spreadDrawing(*canvas);
  dialog.range = std::pair{2, 3};
  dialog.copies = 2;
  dialog.collate = true;
  ASSERT_EQ(printer->printCanvas("a.kls", 187), 1);
  ASSERT_EQ(pdfPages(pdf), 4);
  // Every page counts against the whole drawing's pages, not against the range printed.
  const PrintState& state = PrintEngine::state();
  const int total = state.pagesAcross * state.pagesDown;
  ASSERT_GT(total, 3);
  const auto numbered = [&](int page, int number) {
    const std::regex wanted("Page " + std::to_string(number) + " of " + std::to_string(total) +
                            "(\\D|$)");
    const std::string text = pdfText(pdf, page);
    EXPECT_TRUE(std::regex_search(text, wanted)) << "page " << page << ": " << text;
  };
  numbered(1, 2);
  numbered(2, 3);
  numbered(3, 2);  // collated: the range again
  numbered(4, 3);
  // The same command, name and drawing: the dialog opens with the range chosen before.
  dialog.range.reset();
  dialog.copies = 1;
  ASSERT_EQ(printer->printCanvas("a.kls", 187), 1);
  EXPECT_TRUE(dialog.offered.pageNumbers);
  EXPECT_EQ(dialog.offered.fromPage, 2);
  EXPECT_EQ(dialog.offered.toPage, 3);
  // Another command starts over with every page.
  ASSERT_EQ(printer->printCanvas("a.kls", 188), 1);
  EXPECT_EQ(dialog.offered.fromPage, 1);
  EXPECT_EQ(dialog.offered.toPage, 1);
}

TEST_F(PrintJob, ACancelledDialogPrintsNothing) {
  drawScenario("two-loops-drawer.scn");
  dialog.ok = false;
  EXPECT_EQ(printer->printCanvas("", 187), 0);
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(printer->lastPrintCommand(), 0u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(PrintJob, NoPrinterIsTheNoPrinterMessage) {
  drawScenario("two-loops-drawer.scn");
  PrinterSettings::instance().setPrinterSource([] { return QStringList(); });
  EXPECT_EQ(printer->printCanvas("", 187), 0);
  EXPECT_TRUE(shown(14950, 14953));
  EXPECT_EQ(dialog.runs, 0);
}

TEST_F(PrintJob, TheProgressWindowFollowsThePagesAndCancelStopsAfterThePage) {
  drawScenario("two-loops-drawer.scn");
  canvas->setSize({2500, 1900});
  QStringList texts;
  bool cancelShown = false;
  printer->setProgressWatcher([&](PrintProgressWindow& window) {
    QObject::connect(&window, &PrintProgressWindow::progressShown,
                     [&](const QString& text) { texts << text; });
    EXPECT_EQ(window.progressText().toStdString(), resourceText(16500));
    EXPECT_TRUE(window.animation()->isRunning());
    // Cancel before the first page: that page still finishes, then the job ends cleanly.
    window.cancelButton()->click();
    window.cancelButton()->click();
    cancelShown = window.isVisible() && window.cancelRequested();
  });
  ASSERT_EQ(printer->printCanvas("", 187), 1);
  EXPECT_TRUE(cancelShown);
  EXPECT_EQ(pdfPages(pdf), 1);
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_EQ(texts.front().toStdString(), resourceText(16405) + "1");

  // Uncancelled, the window shows every page in turn.
  texts.clear();
  printer->setProgressWatcher([&](PrintProgressWindow& window) {
    QObject::connect(&window, &PrintProgressWindow::progressShown,
                     [&](const QString& text) { texts << text; });
  });
  ASSERT_EQ(printer->printCanvas("", 187), 1);
  const int pages = PrintEngine::state().pagesAcross * PrintEngine::state().pagesDown;
  EXPECT_EQ(pdfPages(pdf), pages);
  QStringList expected;
  for (int n = 1; n <= pages; ++n)
    expected << QString::fromStdString(resourceText(16405)) + QString::number(n);
  EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace kovra::test
