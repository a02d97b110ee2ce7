// The "Text" and "Box" blocks: written, read back and written again to the same bytes, with the
// masters resolved by reference as the canvas does after a whole file; free text that holds a
// label, a brace or a line break; damaged and incomplete blocks.
#include <gtest/gtest.h>

#include <memory>

#include "canvas/gfx/stdcolor.h"
#include "canvas/tests/annotfix.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "platform/exception.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

class AnnotationFile : public AnnotationFixture {
 protected:
  // Writes the parts' blocks, in order, into a new file; answers its name.
  std::string save(const std::vector<part*>& parts) {
    const std::string name = tempName("annotations");
    OutFile out(name);
    for (part* p : parts) p->saveYourself(out);
    return name;
  }

  // Reads blocks by their type letters; masters are looked up among `known` and the parts read.
  std::vector<Annotation*> load(const std::string& name, const std::string& types,
                                const std::vector<part*>& known) {
    InFile in(name);
    List<std::string> refs;
    std::vector<Annotation*> read;
    for (char type : types) {
      Annotation* a = type == 'T' ? static_cast<Annotation*>(new Text(in, *canvas, refs))
                                  : static_cast<Annotation*>(new Box(in, *canvas, refs));
      canvas->visibleStore().addAnnotationShown(*a);
      read.push_back(a);
    }
    std::vector<part*> all = known;
    all.insert(all.end(), read.begin(), read.end());
    std::size_t i = 0;
    for (const std::string& ref : refs) {
      for (part* p : all) {
        if (!ref.empty() && p->refId() == ref) read[i]->setMaster(p);
      }
      ++i;
    }
    return read;
  }

  std::string writeBlock(const std::string& block) {
    const std::string name = tempName("block");
    OutFile out(name);
    out.endLine(block);
    return name;
  }
};

TEST_F(AnnotationFile, SavedAnnotationsLoadBackToTheSameBytes) {
  TestView* view = shownView({0, 0});
  view->setRefId("3");
  Text* first = shownText("first note", {40, 60});
  Text* tricky = shownText("a & b }\n{ iMaster: 3 &#10; ", {-25, -7});
  Box* box = shownBox(Rect(100, 120, 180, 150));
  box->setColor(Box::colorNames()[12]);
  Box* plain = shownBox(Rect(-40, 5, -20, 6));
  first->setMaster(view);
  box->setMaster(first);
  plain->setMaster(box);
  int id = 10;
  for (part* p : std::vector<part*>{first, tricky, box, plain}) p->setRefId(std::to_string(++id));

  const std::string once = save({first, tricky, box, plain});
  const std::vector<Annotation*> read = load(once, "TTBB", {view});
  const std::string twice = save({read.begin(), read.end()});
  EXPECT_EQ(readWhole(twice), readWhole(once));

  auto* text0 = static_cast<Text*>(read[0]);
  auto* text1 = static_cast<Text*>(read[1]);
  auto* box0 = static_cast<Box*>(read[2]);
  auto* box1 = static_cast<Box*>(read[3]);
  EXPECT_EQ(text0->text(), "first note");
  EXPECT_EQ(text1->text(), tricky->text());
  EXPECT_EQ(text1->position(), Point(-25, -7));
  EXPECT_EQ(box0->rect(), box->rect());
  EXPECT_EQ(box0->fillColor(), standardColor(12));
  EXPECT_EQ(box1->rect(), plain->rect());
  EXPECT_EQ(text0->master(), view);
  EXPECT_EQ(box0->master(), text0);
  EXPECT_EQ(box1->master(), box0);
  EXPECT_EQ(text1->master(), nullptr);
  EXPECT_EQ(text0->refId(), "11");
}

TEST_F(AnnotationFile, TheBlocksCarryTheirFieldsInOrder) {
  Text* text = shownText("hello", {5, 9});
  text->setRefId("7");
  Box* box = shownBox(Rect(1, 2, 3, 4));
  box->applyColor(Color{255, 0, 0});
  box->setRefId("8");
  box->setMaster(text);
  EXPECT_EQ(readWhole(save({text, box})),
            "{\r\nobject_type: Text\r\nRef_Id: 7\r\niMaster: \r\niText: hello\r\n"
            "iText.position().coord1(): 5\r\niText.position().coord2(): 9\r\n}\r\n\r\n"
            "{\r\nobject_type: Box\r\nRef_Id: 8\r\niMaster: 7\r\n"
            "iGraphic.minX(): 1\r\niGraphic.minY(): 2\r\niGraphic.maxX(): 3\r\n"
            "iGraphic.maxY(): 4\r\niGraphic->blueMix(): 0\r\niGraphic->greenMix(): 0\r\n"
            "iGraphic->redMix(): 255\r\n}\r\n\r\n");
}

// A free text holding what looks like a label, a brace or a line break stays its own.
TEST_F(AnnotationFile, FreeTextCannotMoveOrEndItsBlock) {
  const std::string texts[] = {"}",
                               "iText.position().coord1(): 999",
                               "x\niText.position().coord2(): 999",
                               "  two leading blanks and trailing  ",
                               "&#38; written by hand",
                               "carriage\rreturn"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    Text* text = shownText(t, {30, 40});
    const std::vector<Annotation*> read = load(save({text}), "T", {});
    auto* back = static_cast<Text*>(read[0]);
    EXPECT_EQ(back->text(), t);
    EXPECT_EQ(back->position(), Point(30, 40));
    delete back;
    delete text;
  }
}

TEST_F(AnnotationFile, MissingAndOddFieldsTakeTheirDefaults) {
  List<std::string> refs;
  {
    InFile in(writeBlock("{\nobject_type: Text\nRef_Id: 4\niText: only text\n}\n"));
    Text text(in, *canvas, refs);
    EXPECT_EQ(text.position(), Point(0, 0));
    EXPECT_EQ(text.refId(), "4");
  }
  {
    InFile in(writeBlock(
        "{\nobject_type: Box\nRef_Id: 5\niMaster: \niGraphic.minX(): 50\niGraphic.minY(): 60\n"
        "iGraphic.maxX(): 10\niGraphic.maxY(): 20\niGraphic->blueMix(): 300\n"
        "iGraphic->redMix(): -1\n}\n"));
    Box box(in, *canvas, refs);
    EXPECT_EQ(box.rect(), Rect(10, 20, 50, 60));  // swapped corners come out the right way
    EXPECT_EQ(box.fillColor(), (Color{255, 0, 44}));
  }
  // Both readers appended their master reference, the missing one and the empty one alike.
  ASSERT_EQ(refs.size(), 2u);
  for (const std::string& ref : refs) EXPECT_EQ(ref, "");
}

TEST_F(AnnotationFile, ABlockOfAnotherKindFailsNamingTheFile) {
  const std::string name = writeBlock("{\nobject_type: Box\nRef_Id: 5\n}\n");
  InFile in(name);
  List<std::string> refs;
  try {
    Text text(in, *canvas, refs);
    FAIL() << "a Box block read as a Text";
  } catch (const IAccessError& e) {
    std::string all;
    for (std::size_t i = 0; i < e.textCount(); ++i) all += e.text(i);
    EXPECT_NE(all.find(name), std::string::npos) << all;
    EXPECT_NE(all.find("Text"), std::string::npos) << all;
  }
  EXPECT_TRUE(canvas->textGraphic().isEmpty());
}

}  // namespace
}  // namespace kovra::test
