#include "dialogs/props/infoconn.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "canvas/select/propif.h"
#include "platform/exception.h"

namespace kovra {

namespace {

// A cable end that cannot be named shows blank; the window stays usable.
template <class F>
std::string endOrBlank(F read) {
  try {
    return read();
  } catch (const IException&) {
    return std::string();
  }
}

}  // namespace

void ConnPropMed::setType(const std::string& newType) {
  if (newType == iType) return;
  iType = newType;
  setText(typeStaticTextPtr, iType);
  setPlainText(descriptionMultiLineEditPtr, partReference->typeDescription(iType));
}

void ConnPropMed::initMediator() {
  VConnectionPropertiesInterface& part = *partReference;
  iType = part.type();
  setText(typeStaticTextPtr, iType);
  setPlainText(descriptionMultiLineEditPtr, part.typeDescription(iType));
  {
    QSignalBlocker quiet(nameEntryFieldPtr);
    nameEntryFieldPtr->setText(QString::fromStdString(part.name()));
  }
  setPlainText(notesMultiLineEditPtr, part.notes());
  fillCombo(typeComboBoxPtr, part.validTypes(), iType);
  // Plan mode shows no state: a planned cable has none.
  stateStaticTextPtr->setEnabled(!planMode);
  stateTitleStaticTextPtr->setEnabled(!planMode);
  setText(stateStaticTextPtr, planMode ? std::string() : part.state());
  // The ends in either mode (a planned cable joins named ports too); an end that cannot be
  // named, or differs among the cables of a group, leaves its row out rather than blank.
  const auto showEnd = [](QLabel* title, QLabel* value, const std::string& text) {
    if (!title || !value) return;
    setText(value, text);
    title->setVisible(!text.empty());
    value->setVisible(!text.empty());
  };
  showEnd(startTitleStaticTextPtr, startStaticTextPtr,
          endOrBlank([&] { return part.startText(); }));
  showEnd(endTitleStaticTextPtr, endStaticTextPtr, endOrBlank([&] { return part.endText(); }));
}

void ConnPropMed::updatePart() {
  partReference->setType(iType);
  partReference->setName(nameEntryFieldPtr->text().toStdString());
  partReference->setNotes(notesMultiLineEditPtr->toPlainText().toStdString());
}

InfoConn::InfoConn(QWidget* owner, const QString& title)
    : BuilderWindow("InfoConn", kWindowId, owner, title) {
  GridPlacer g(this);
  auto* notebook = g.place(kNotebook, new QTabWidget, 0, 0);
  auto* page1 = new QWidget;
  GridPlacer p1(page1);
  p1.place(kTypeLabel, makeLabel(7208), 0, 0);
  iTypeValue = p1.place(kTypeValue, makeLabel(7209), 1, 0);
  auto* cable = p1.place(kCableGroup, makeGroupBox(7202), 0, 1, 2);
  GridPlacer c(cable);
  c.place(kNameLabel, makeLabel(7204), 0, 0);
  iName = c.place(kName, new QLineEdit, 1, 0);
  iName->setMaxLength(80);
  c.place(kNotesLabel, makeLabel(7205), 0, 1);
  iNotes = c.place(kNotes, new QPlainTextEdit, 1, 1);
  c.expandColumn(1).expandRow(1);
  auto* state = p1.place(kStateGroup, makeGroupBox(7203), 0, 2, 2);
  GridPlacer s(state);
  iStateTitle = s.place(kStateLabel, makeLabel(7206), 0, 0);
  iState = s.place(kState, makeLabel(7207), 1, 0);
  iFrom = s.field(kFromLabel, 7216, kFrom, 0, 1);
  iTo = s.field(kToLabel, 7217, kTo, 0, 2);
  s.expandColumn(1);
  p1.expandColumn(1).expandRow(1);
  notebook->addTab(page1, qtext(7201));
  auto* page2 = new QWidget;
  GridPlacer p2(page2);
  auto* typeGroup = p2.place(kTypeGroup, makeGroupBox(7211), 0, 0);
  GridPlacer t(typeGroup);
  t.place(kTypeChoiceLabel, makeLabel(7212), 0, 0);
  iTypeCombo = t.place(kTypeCombo, new QComboBox, 1, 0);
  iDescription = t.place(kDescription, readOnlyText(), 0, 1, 2);
  t.expandColumn(1).expandRow(1);
  p2.expandColumn(0).expandRow(0);
  notebook->addTab(page2, qtext(7210));
  auto* buttons = new QGridLayout;
  iOk = makeButton(7213);
  iCancel = makeButton(7214);
  iHelp = makeButton(7215);
  // Help asks for the window's page as F1 in it does.
  connect(iHelp, &QPushButton::clicked, this, [this] {
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(iHelp, &f1);
  });
  setControlId(iOk, kOkButton);
  setControlId(iCancel, kCancelButton);
  setControlId(iHelp, kHelpButton);
  buttons->setColumnStretch(0, 1);
  buttons->addWidget(iOk, 0, 1);
  buttons->addWidget(iCancel, 0, 2);
  buttons->addWidget(iHelp, 0, 3);
  g.placeLayout(buttons, 0, 1);
  iOk->setDefault(true);
  g.expandColumn(0).expandRow(0);
  resize(314, 314);
}

std::vector<ConnectionRow> InfoConn::makeConnections() {
  ConnPropMed& m = iMediator;
  return {
      {9, "PushButton1(buttonClickEvent) to ConnPropMed2(updatePart)",
       signalOf(iOk, &QPushButton::clicked), [&m] { m.updatePart(); }},
      {10, "PushButton1(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iOk, &QPushButton::clicked), [this] { accept(); }},
      {11, "PushButton2(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iCancel, &QPushButton::clicked), [this] { reject(); }},
      {30, "(ready) to ConnPropMed2(typeComboBoxPtr)", ready(),
       [this, &m] { m.typeComboBoxPtr = iTypeCombo; }},
      {12, "(ready) to ConnPropMed2(descriptionMultiLineEditPtr)", ready(),
       [this, &m] { m.descriptionMultiLineEditPtr = iDescription; }},
      {15, "(ready) to ConnPropMed2(nameEntryFieldPtr)", ready(),
       [this, &m] { m.nameEntryFieldPtr = iName; }},
      {27, "(ready) to ConnPropMed2(notesMultiLineEditPtr)", ready(),
       [this, &m] { m.notesMultiLineEditPtr = iNotes; }},
      {29, "(ready) to ConnPropMed2(typeStaticTextPtr)", ready(),
       [this, &m] { m.typeStaticTextPtr = iTypeValue; }},
      {41, "(ready) to ConnPropMed2(stateStaticTextPtr)", ready(),
       [this, &m] { m.stateStaticTextPtr = iState; }},
      {37, "(ready) to ConnPropMed2(stateTitleStaticTextPtr)", ready(),
       [this, &m] { m.stateTitleStaticTextPtr = iStateTitle; }},
      {42, "(ready) to ConnPropMed2(startStaticTextPtr)", ready(),
       [this, &m] {
         m.startStaticTextPtr = iFrom;
         m.startTitleStaticTextPtr = findControl<QLabel>(kFromLabel);
       }},
      {43, "(ready) to ConnPropMed2(endStaticTextPtr)", ready(),
       [this, &m] {
         m.endStaticTextPtr = iTo;
         m.endTitleStaticTextPtr = findControl<QLabel>(kToLabel);
       }},
      {51, "(ready) to ConnPropMed2(partReference)", ready(),
       [this, &m] {
         IASSERT(iPart != nullptr);
         m.setPartReference(iPart);
       }},
      {25, "(ready) to ConnPropMed2(planMode)", ready(),
       [this, &m] { m.setPlanMode(planMode.state() != 0); }},
      {20, "(ready) to ConnPropMed2(initMediator)", ready(), [&m] { m.initMediator(); }},
      {39, "(ready) to EntryField1(setFocus)", ready(), [this] { iName->setFocus(); }},
      {33, "ComboBox1(selection) to ConnPropMed2(type)",
       signalOf(iTypeCombo, &QComboBox::activated),
       [this, &m] { m.setType(iTypeCombo->currentText().toStdString()); }},
  };
}

}  // namespace kovra
