#include "dialogs/props/infotext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "canvas/annot/annotif.h"
#include "dialogs/props/annotwin.h"

namespace kovra {

InfoText::InfoText(QWidget* owner, const QString& title, int windowId)
    : BuilderWindow("InfoText", windowId, owner, title), textEntered(addBoolPart()) {
  const NotebookFrame frame = buildNotebookFrame(*this, windowId, 7001);
  GridPlacer fields(frame.area);
  fields.place(windowId + kFieldLabel, makeLabel(7002), 0, 0);
  iField = fields.place(windowId + kField, new QLineEdit, 0, 1);
  iField->setMaxLength(kTextLimit);
  iField->setMinimumWidth(291);
  fields.expandColumn(0).expandRow(2);
  const ButtonRow buttons = buildButtonRow(frame, windowId + kButtonRow, windowId + kOk, 7003);
  iOk = buttons.ok;
  iCancel = buttons.cancel;
  iOk->setDefault(true);
  setMinimumSize(345, 247);
}

std::vector<ConnectionRow> InfoText::makeConnections() {
  return {
      {0, "(ready) to EntryField1(text)", ready(),
       [this] { iField->setText(QString::fromStdString(iEdited->text())); }},
      {2, "(ready) to EntryField1(setFocus)", ready(), [this] { iField->setFocus(); }},
      {3, "PushButton1(buttonClickEvent) to TextPropertiesInterface(text)",
       signalOf(iOk, &QPushButton::clicked),
       [this] { iEdited->setText(iField->text().toStdString()); }},
      {5, "PushButton2(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iCancel, &QPushButton::clicked), [this] { reject(); }},
      {6, "PushButton1(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iOk, &QPushButton::clicked), [this] { accept(); }},
      // Every change of the field's text, the program's filling included, as the length.
      {8, "EntryField1(textLength) to textEntered(setTrue)",
       signalOf(iField, &QLineEdit::textChanged),
       [this] { textEntered.setTrue(static_cast<std::int32_t>(iField->text().size())); }},
      {10, "textEntered(becameFalseEvent) to PushButton1(disable)",
       eventOf(textEntered, IBool::becameFalseEvent), [this] { iOk->setEnabled(false); }},
      {11, "textEntered(becameTrueEvent) to PushButton1(enable)",
       eventOf(textEntered, IBool::becameTrueEvent), [this] { iOk->setEnabled(true); }},
  };
}

}  // namespace kovra
