// The annotation property windows driven as a user would, over one annotation and over a
// selection (the group proxies), and the entry window of a new text.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "canvas/annot/textedit.h"
#include "canvas/gfx/stdcolor.h"
#include "canvas/tests/annotfix.h"
#include "dialogs/props/infobox.h"
#include "dialogs/props/infotext.h"
#include "dialogs/testing/modaldriver.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

constexpr int kTextField = InfoText::kWindowId + InfoText::kField;
constexpr int kTextOk = InfoText::kWindowId + InfoText::kOk;
constexpr int kTextCancel = InfoText::kWindowId + InfoText::kCancel;
constexpr int kCombo = InfoBox::kWindowId + InfoBox::kCombo;
constexpr int kBoxOk = InfoBox::kWindowId + InfoBox::kOk;
constexpr int kBoxCancel = InfoBox::kWindowId + InfoBox::kCancel;

template <class T>
T* control(QDialog& window, int id) {
  T* found = findControl<T>(&window, id);
  EXPECT_NE(found, nullptr) << id;
  return found;
}

void typeInto(QDialog& window, const QString& text) {
  QLineEdit* field = control<QLineEdit>(window, kTextField);
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, text);
}

void click(QDialog& window, int id) {
  QTest::mouseClick(control<QPushButton>(window, id), Qt::LeftButton);
}

void choose(QDialog& window, const std::string& name) {
  QComboBox* combo = control<QComboBox>(window, kCombo);
  const int index = combo->findText(QString::fromStdString(name));
  ASSERT_GE(index, 0);
  combo->setCurrentIndex(index);
  combo->activated(index);
}

using AnnotationWindows = AnnotationFixture;

TEST_F(AnnotationWindows, TheTextWindowChangesTheTextAndCancelChangesNothing) {
  Text* text = shownText("before", {50, 50});
  ModalDriver driver;
  std::string shown;
  driver.then([&](QDialog& w) {
    shown = control<QLineEdit>(w, kTextField)->text().toStdString();
    typeInto(w, "edited");
    click(w, kTextCancel);
  });
  driver.then([&](QDialog& w) {
    typeInto(w, "after");
    click(w, kTextOk);
  });
  text->showProperties({}, true);
  EXPECT_EQ(shown, "before");
  EXPECT_EQ(text->text(), "before");
  text->showProperties({}, true);
  EXPECT_EQ(text->text(), "after");
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[0].className, "kovra::InfoText");
  EXPECT_EQ(driver.opened()[0].title, resourceText(7000));
}

TEST_F(AnnotationWindows, EmptyingTheFieldDisablesOkAndTheFieldTakesEightyCharacters) {
  Text* text = shownText("some", {50, 50});
  ModalDriver driver;
  bool enabledWhenEmpty = true, enabledAgain = false;
  int length = 0;
  driver.then([&](QDialog& w) {
    typeInto(w, "");
    enabledWhenEmpty = control<QPushButton>(w, kTextOk)->isEnabled();
    typeInto(w, QString(100, 'x'));
    enabledAgain = control<QPushButton>(w, kTextOk)->isEnabled();
    length = static_cast<int>(control<QLineEdit>(w, kTextField)->text().size());
    // Every control carries its id.
    for (int id = InfoText::kWindowId + 1; id <= InfoText::kWindowId + 9; ++id) {
      EXPECT_NE(findControl<QWidget>(&w, id), nullptr) << id;
    }
    EXPECT_NE(findControl<QWidget>(&w, InfoText::kClientId), nullptr);
    w.reject();
  });
  text->showProperties({}, true);
  EXPECT_FALSE(enabledWhenEmpty);
  EXPECT_TRUE(enabledAgain);
  EXPECT_EQ(length, 80);
  EXPECT_EQ(text->text(), "some");
}

TEST_F(AnnotationWindows, ASelectionOfTextsIsEditedAtOnce) {
  Text* first = shownText("one", {20, 20});
  Text* second = shownText("two", {20, 80});
  Box* box = shownBox(Rect(200, 200, 220, 220));
  VGroup& selection = canvas->selection();
  selection.add(first);
  selection.add(second);
  selection.add(box);
  ModalDriver driver;
  bool emptyAndEnabled = false;
  driver.then([&](QDialog& w) {
    emptyAndEnabled = control<QLineEdit>(w, kTextField)->text().isEmpty() &&
                      control<QPushButton>(w, kTextOk)->isEnabled();
    click(w, kTextOk);  // OK at once: the texts differ, so nothing changes
  });
  driver.then([&](QDialog& w) {
    typeInto(w, "both");
    click(w, kTextOk);
  });
  selection.showProperties(first->center(), true);
  EXPECT_TRUE(emptyAndEnabled);
  EXPECT_EQ(first->text(), "one");
  EXPECT_EQ(second->text(), "two");
  // The box stays selected: only its marks went while the window was open.
  EXPECT_EQ(selection.selectedParts(), (PartCollection{first, second, box}));
  selection.showProperties(first->center(), true);
  EXPECT_EQ(first->text(), "both");
  EXPECT_EQ(second->text(), "both");
  EXPECT_EQ(driver.opened()[0].title,
            resourceText(7000) + resourceText(15550) + "2" + resourceText(15554));
}

TEST_F(AnnotationWindows, TheBoxWindowChangesTheColourAndCancelChangesNothing) {
  Box* box = shownBox(Rect(20, 20, 60, 60));
  const std::vector<std::string> names = Box::colorNames();
  box->setColor(names[4]);
  ModalDriver driver;
  std::string shown;
  driver.then([&](QDialog& w) {
    shown = control<QComboBox>(w, kCombo)->currentText().toStdString();
    choose(w, names[9]);
    click(w, kBoxCancel);
  });
  driver.then([&](QDialog& w) { click(w, kBoxOk); });  // OK without a choice keeps the colour
  driver.then([&](QDialog& w) {
    choose(w, names[9]);
    click(w, kBoxOk);
  });
  box->showProperties({}, true);
  EXPECT_EQ(shown, names[4]);
  EXPECT_EQ(box->fillColor(), standardColor(4));
  box->showProperties({}, true);
  EXPECT_EQ(box->fillColor(), standardColor(4));
  box->showProperties({}, true);
  EXPECT_EQ(box->fillColor(), standardColor(9));
  EXPECT_EQ(driver.opened()[0].title, resourceText(7100));
}

TEST_F(AnnotationWindows, ASelectionOfBoxesOfDifferentColoursTakesOneColour) {
  Box* first = shownBox(Rect(20, 20, 60, 60));
  Box* second = shownBox(Rect(100, 20, 160, 60));
  const std::vector<std::string> names = Box::colorNames();
  first->setColor(names[2]);
  second->setColor(names[3]);
  canvas->selection().add(first);
  canvas->selection().add(second);
  ModalDriver driver;
  std::string shown = "<unset>";
  driver.then([&](QDialog& w) {
    shown = control<QComboBox>(w, kCombo)->currentText().toStdString();
    click(w, kBoxOk);
  });
  driver.then([&](QDialog& w) {
    choose(w, names[14]);
    click(w, kBoxOk);
  });
  canvas->selection().showProperties(second->center(), true);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(first->fillColor(), standardColor(2));
  EXPECT_EQ(second->fillColor(), standardColor(3));
  canvas->selection().showProperties(second->center(), true);
  EXPECT_EQ(first->fillColor(), standardColor(14));
  EXPECT_EQ(second->fillColor(), standardColor(14));
}

TEST_F(AnnotationWindows, TheMediatorAnnouncesOnlyAChangedChoice) {
  Box* box = shownBox(Rect(20, 20, 60, 60));
  InfoBox window(nullptr);
  window.setBoxPropertiesInterface(box);
  window.initializePart();
  BoxMediator& mediator = window.mediator();
  mediator.initializePart();  // announcing is off until then
  const std::string start = mediator.colorAsString();
  EXPECT_EQ(start, Box::colorNames()[0]);
  EXPECT_EQ(countNotifications(mediator, BoxMediator::colorAsStringId,
                               [&] { mediator.setColorAsString(start); }),
            0);
  EXPECT_EQ(countNotifications(mediator, BoxMediator::colorAsStringId,
                               [&] {
                                 mediator.setColorAsString("Red");
                                 mediator.setColorAsString("Red");
                               }),
            1);
  for (int id = InfoBox::kWindowId + 1; id <= InfoBox::kWindowId + 10; ++id) {
    EXPECT_NE(findControl<QWidget>(&window, id), nullptr) << id;
  }
}

// The group rules over real annotations: the shared value or empty, and an empty value given to
// members that differ changes none of them.
TEST_F(AnnotationWindows, TextGroupsShareOnlyWhatAllMembersHave) {
  struct Case {
    std::vector<std::string> texts;
    std::string common;
    std::vector<std::string> afterEmpty;
  };
  const Case cases[] = {
      {{}, "", {}},
      {{"a"}, "a", {""}},
      {{"a", "b"}, "", {"a", "b"}},
      {{"a", "a"}, "a", {"", ""}},
      {{"a", "", "a"}, "", {"a", "", "a"}},
      {{"", "a"}, "", {"", "a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<Text>> texts;
    std::vector<TextPropertiesInterface*> members;
    for (const std::string& t : c.texts) {
      texts.push_back(std::make_unique<Text>(t, Point{10, 10}, *canvas, false, Text::Entry::none));
      members.push_back(texts.back().get());
    }
    TextGroup group(members);
    EXPECT_EQ(group.text(), c.common);
    group.setText("");
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->text(), c.afterEmpty[i]);
    group.setText("x");
    EXPECT_EQ(group.text(), c.common);  // the group reports what it was built over
    for (const auto& t : texts) EXPECT_EQ(t->text(), "x");
  }
}

TEST_F(AnnotationWindows, GroupsShareAMasterOnlyWhenAllMembersHaveIt) {
  TestView* view = shownView({0, 0});
  Text* first = shownText("same", {100, 10});
  Text* second = shownText("same", {100, 60});
  canvas->selection().add(first);
  canvas->selection().add(second);
  canvas->selection().setMaster(view);
  EXPECT_EQ(TextGroup({first, second}).master(), view);
  second->setMaster(nullptr);
  EXPECT_EQ(TextGroup({first, second}).master(), nullptr);
  EXPECT_EQ(TextGroup({first, second}).text(), "same");
}

// A new text asks for its text at once: Enter takes what was typed, Escape leaves it empty.
TEST_F(AnnotationWindows, TheEntryWindowOfANewText) {
  struct Case {
    Qt::Key key;
    std::string expected;
  };
  for (const Case& c : {Case{Qt::Key_Return, "typed"}, Case{Qt::Key_Escape, ""}}) {
    QTimer::singleShot(0, [&c] {
      auto* window = qobject_cast<TextAnnotationWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->field()->accessibleName().toStdString(), resourceText(7006));
      QTest::keyClicks(window->field(), "typed");
      QTest::keyClick(window->field(), c.key);
    });
    Text text("", {100, 100}, *canvas, false);
    EXPECT_EQ(text.text(), c.expected);
  }
}

}  // namespace
}  // namespace kovra::test
