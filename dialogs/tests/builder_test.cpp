#include "dialogs/base/builder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include "dialogs/base/modal.h"
#include "dialogs/testing/modaldriver.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {
namespace {

// What a window edits: a text that may refuse a value.
struct Holder {
  std::string text = "first";
  std::string refused;
  void setText(const std::string& t) {
    if (t == refused) throw IAccessError("The value " + t + " was refused.");
    text = t;
  }
};

enum { kTitle = 1, kField = 11, kOk = 12, kCancel = 13 };

class SampleWin : public BuilderWindow {
 public:
  SampleWin(Holder& holder, QWidget* owner)
      : BuilderWindow("SampleWin", 4999, owner, "Sample"), iHolder(holder) {
    GridPlacer g(this);
    g.place(kTitle, new QLabel("Name"), 0, 0);
    iField = g.place(kField, new QLineEdit, 1, 0, 2);
    iOk = g.place(kOk, new QPushButton("OK"), 1, 1);
    iCancel = g.place(kCancel, new QPushButton("Cancel"), 2, 1);
    g.fixedColumn(0, 60).expandColumn(1).expandRow(2);
  }

  IBool& textEntered = addBoolPart();
  std::vector<int> order;

 protected:
  std::vector<ConnectionRow> makeConnections() override {
    return {
        {1, "(ready) to EntryField1(text)", ready(),
         [this] {
           order.push_back(1);
           QSignalBlocker quiet(iField);
           iField->setText(QString::fromStdString(iHolder.text));
         }},
        {2, "(ready) to EntryField1(setFocus)", ready(), [this] { order.push_back(2); }},
        {3, "EntryField1(textLength) to textEntered(setTrue)",
         signalOf(iField, &QLineEdit::textChanged),
         [this] { textEntered.setState(iField->text().size()); }},
        {4, "textEntered(becameFalseEvent) to PushButton1(disable)",
         eventOf(textEntered, IBool::becameFalseEvent), [this] { iOk->setEnabled(false); }},
        {5, "textEntered(becameTrueEvent) to PushButton1(enable)",
         eventOf(textEntered, IBool::becameTrueEvent), [this] { iOk->setEnabled(true); }},
        {6, "PushButton1(buttonClickEvent) to Holder(text)", signalOf(iOk, &QPushButton::clicked),
         [this] { iHolder.setText(iField->text().toStdString()); }},
        {7, "PushButton2(buttonClickEvent) to FrameWindow1(close)",
         signalOf(iCancel, &QPushButton::clicked), [this] { reject(); }},
        {8, "PushButton1(buttonClickEvent) to FrameWindow1(close)",
         signalOf(iOk, &QPushButton::clicked), [this] { accept(); }},
    };
  }

 private:
  Holder& iHolder;
  QLineEdit* iField;
  QPushButton* iOk;
  QPushButton* iCancel;
};

TEST(BuilderWindow, ControlsCarryTheirIdsAndSitInTheirCells) {
  Holder holder;
  SampleWin win(holder, nullptr);
  struct Case {
    int id;
    int row, column, rowSpan, columnSpan;
  } cases[] = {
      {kTitle, 0, 0, 1, 1}, {kField, 0, 1, 1, 2}, {kOk, 1, 1, 1, 1}, {kCancel, 1, 2, 1, 1}};
  auto* grid = qobject_cast<QGridLayout*>(win.layout());
  ASSERT_NE(grid, nullptr);
  for (const Case& c : cases) {
    QWidget* w = win.findControl(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(std::make_tuple(row, column, rowSpan, columnSpan),
              std::make_tuple(c.row, c.column, c.rowSpan, c.columnSpan))
        << c.id;
  }
  EXPECT_EQ(win.findControl<QPushButton>(kField), nullptr);  // wrong type
  EXPECT_EQ(win.findControl(77), nullptr);
  EXPECT_EQ(controlId(&win), 4999);
}

TEST(BuilderWindow, ReadyRowsRunInTableOrderAfterTheConnectionsAreMadeAndTraceTheirFiring) {
  Holder holder;
  SampleWin win(holder, nullptr);
  ITrace::Capture trace;
  win.initializePart();
  EXPECT_EQ(win.order, (std::vector<int>{1, 2}));
  EXPECT_EQ(win.findControl<QLineEdit>(kField)->text(), "first");
  // The program's own filling fires nothing: only the two ready rows are traced.
  EXPECT_EQ(trace.lines(),
            (std::vector<std::string>{"SampleWinConn1::perform(const INotificationEvent&)",
                                      " firing connection : (ready) to EntryField1(text))",
                                      "SampleWinConn2::perform(const INotificationEvent&)",
                                      " firing connection : (ready) to EntryField1(setFocus))"}));
  EXPECT_THROW(win.initializePart(), IAssertionFailure);
}

TEST(BuilderWindow, UserEditsFireTheirRowsAndBooleanPartsDriveOthers) {
  Holder holder;
  SampleWin win(holder, nullptr);
  win.initializePart();
  auto* field = win.findControl<QLineEdit>(kField);
  auto* ok = win.findControl<QPushButton>(kOk);
  QTest::keyClicks(field, "x");
  ITrace::Capture trace;
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(
      trace.contains(" firing connection : textEntered(becameFalseEvent) to "
                     "PushButton1(disable))"));
  QTest::keyClicks(field, "second");
  EXPECT_TRUE(ok->isEnabled());
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(holder.text, "second");
  EXPECT_EQ(win.result(), QDialog::Accepted);
}

TEST(BuilderWindow, AFailingActionShowsTheErrorBoxAndTheWindowStaysOpen) {
  Holder holder;
  holder.refused = "bad";
  test::ModalDriver driver;
  SampleWin win(holder, nullptr);
  win.initializePart();
  auto* field = win.findControl<QLineEdit>(kField);
  driver.then([&](QDialog& d) {
    field->clear();
    QTest::keyClicks(field, "bad");
    QTest::mouseClick(win.findControl<QPushButton>(kOk), Qt::LeftButton);
    // The error box has come and gone (the driver rejects it); the window is still running.
    EXPECT_TRUE(d.isVisible());
    field->clear();
    QTest::keyClicks(field, "good");
    QTest::mouseClick(win.findControl<QPushButton>(kOk), Qt::LeftButton);
  });
  EXPECT_EQ(runModal(win, nullptr), QDialog::Accepted);
  ASSERT_EQ(driver.opened().size(), 2u);
  EXPECT_EQ(driver.opened()[1].className, "QMessageBox");
  EXPECT_EQ(driver.opened()[1].text, "The value bad was refused.");
  EXPECT_EQ(driver.opened()[1].value, 0);
  EXPECT_EQ(holder.text, "good");
  EXPECT_EQ(driver.popped(), (std::vector<ModalLockHook::Token>{2, 1}));
}

TEST(ModalOpener, CentresOverTheOwnerLocksAndSwallowsDeleteAtTheWindow) {
  QWidget owner;
  owner.setGeometry(100, 120, 600, 400);
  owner.show();
  Holder holder;
  SampleWin win(holder, &owner);
  win.initializePart();
  test::ModalDriver driver;
  bool sawDelete = false;
  driver.then([&](QDialog& d) {
    EXPECT_EQ(driver.depth(), 1);
    QPoint offCentre = d.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);  // halves of odd sizes round
    auto* field = win.findControl<QLineEdit>(kField);
    field->setFocus();
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);  // a text control still uses it
    EXPECT_EQ(field->text(), "irst");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    sawDelete = !QApplication::sendEvent(&d, &press) ? false : press.isAccepted();
    d.reject();
  });
  EXPECT_EQ(runModal(win, &owner, 1), QDialog::Rejected);
  EXPECT_TRUE(sawDelete);  // taken by the filter, not passed to the window's handlers
  ASSERT_EQ(driver.opened().size(), 1u);
  EXPECT_EQ(driver.opened()[0].title, "Sample");
  EXPECT_EQ(driver.opened()[0].value, 1);
  EXPECT_EQ(driver.depth(), 0);
}

TEST(ModalOpener, PlacesNearAPointAndRunsWithoutALock) {
  Holder holder;
  SampleWin win(holder, nullptr);
  win.initializePart();
  ASSERT_EQ(modalLockHook(), nullptr);
  QPoint where(40, 50);
  QTimer::singleShot(0, &win, [&] {
    EXPECT_EQ(win.frameGeometry().topLeft(), where);
    win.reject();
  });
  EXPECT_EQ(runModalNear(win, nullptr, where), QDialog::Rejected);
}

}  // namespace
}  // namespace kovra
