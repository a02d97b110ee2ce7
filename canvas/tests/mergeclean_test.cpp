// What the canvas keeps of the views a merged file brings: annotations attached to nothing (or
// only to other such annotations) are dropped with one message, chains of annotations ending at a
// view go along.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <set>

#include "canvas/tests/toolfix.h"
#include "canvas/text.h"
#include "canvas/textedit.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

void clickOn(Canvas& canvas, Point p) {
  QTest::mouseClick(&canvas.drawingArea(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
}

// A text placed with the text tool at the point, typed into its entry window and entered.
Text* textTool(Canvas& canvas, Point p, const QString& typed) {
  canvas.setToolMode(TM_AddText);
  QTimer::singleShot(0, [typed] {
    auto* window = qobject_cast<TextAnnotationWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    window->field()->setText(typed);
    QTest::keyClick(window, Qt::Key_Return);
  });
  const std::size_t before = canvas.visibleStore().annotations().size();
  clickOn(canvas, p);
  canvas.setToolMode(TM_Select);
  if (canvas.visibleStore().annotations().size() == before) return nullptr;
  return dynamic_cast<Text*>(canvas.visibleStore().annotations().back());
}

// The annotation attached, through its menu's Attach command, to what is clicked next.
void attach(Canvas& canvas, Text& text, Point masterAt) {
  canvas.select(&text);
  canvas.setMenuTarget(&canvas.selection());
  ASSERT_TRUE(canvas.handleMenuCommand(735));
  ASSERT_EQ(canvas.toolMode(), TM_Attach);
  clickOn(canvas, masterAt);
  canvas.setToolMode(TM_Select);
}

std::multiset<std::string> textsOf(const VNetwork& store) {
  std::multiset<std::string> texts;
  for (part* p : store.annotations()) texts.insert(dynamic_cast<Text&>(*p).text());
  return texts;
}

// Planned sets built with the tools, saved, and merged into a new planned set.
class PlanMergeCleanUp : public ToolCanvas {
 protected:
  void mergeIntoNewSet(const std::string& fileName) {
    canvas->close(false);
    canvas->newManagementSet();
    messages.clear();
    canvas->setFileName(fileName);
    canvas->setAppPlanMode(1);
    canvas->mergeManagementSet();
  }
};

// Each row: the annotations drawn (by the text they carry) and what they are attached to, and
// which of them the merge keeps.
struct AnnotationCase {
  const char* name;
  // For each text: the index of its master among the earlier texts, -1 for the disk, -2 for none.
  std::vector<int> masters;
  std::multiset<std::string> kept;
};

TEST_F(PlanMergeCleanUp, AnnotationsLeadingToNoViewAreDroppedWithOneMessage) {
  const std::vector<AnnotationCase> cases = {
      {"on the disk, and a note on that", {-1, 0}, {"t0", "t1"}},
      {"free, and a note on the free one", {-2, 0}, {}},
      {"a chain of three from the disk", {-1, 0, 1}, {"t0", "t1", "t2"}},
      {"a chain to the disk beside a free pair", {-1, 0, -2, 2}, {"t0", "t1"}},
      {"two free ones", {-2, -2}, {}},
      {"none", {}, {}},
  };
  for (const AnnotationCase& row : cases) {
    SCOPED_TRACE(row.name);
    canvas->close(false);
    canvas->newManagementSet();
    VModelDevice* disk = place(TM_AddDisk, {100, 100});
    std::vector<Text*> texts;
    for (std::size_t i = 0; i < row.masters.size(); ++i) {
      Text* text = textTool(*canvas, {300, 100 + 60 * static_cast<int>(i)}, QString("t%1").arg(i));
      ASSERT_NE(text, nullptr);
      const int master = row.masters[i];
      if (master == -1) attach(*canvas, *text, disk->center());
      if (master >= 0) attach(*canvas, *text, texts[master]->boundingRect().center());
      texts.push_back(text);
    }
    for (std::size_t i = 0; i < row.masters.size(); ++i) {
      const int master = row.masters[i];
      const part* expected = master == -1  ? static_cast<part*>(disk)
                             : master >= 0 ? static_cast<part*>(texts[master])
                                           : nullptr;
      ASSERT_EQ(texts[i]->master(), expected) << "t" << i;
    }
    const std::string file = tempName("notes.kps");
    canvas->save(file);

    mergeIntoNewSet(file);
    // The merged network waits to be placed, its annotations with it; what led to no view is gone.
    std::multiset<std::string> merged = textsOf(canvas->hiddenStore());
    merged.merge(textsOf(canvas->visibleStore()));
    EXPECT_EQ(merged, row.kept);
    const bool dropped = row.kept.size() != row.masters.size();
    if (dropped) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].title, 17500);
      EXPECT_EQ(messages[0].text, resourceText(17501));
    } else {
      EXPECT_TRUE(messages.empty()) << messages.front().text;
    }
    // What was kept still hangs together: every kept text leads to the merged disk's view.
    for (const VNetwork* store : {&canvas->hiddenStore(), &canvas->visibleStore()}) {
      for (part* p : store->annotations()) {
        const part* at = p;
        while (at && isAnnotationType(at->partType()))
          at = static_cast<const Annotation*>(at)->master();
        ASSERT_NE(at, nullptr) << dynamic_cast<Text&>(*p).text();
        EXPECT_EQ(at->partType(), PT_VDisk);
      }
    }
  }
}

}  // namespace
}  // namespace kovra::test
