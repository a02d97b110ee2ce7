#include "dialogs/props/infobox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "canvas/annot/annotif.h"
#include "canvas/gfx/stdcolor.h"
#include "dialogs/props/annotwin.h"

namespace kovra {

BoxMediator& BoxMediator::initializePart() {
  enableNotification();
  notifyObservers(readyId);
  return *this;
}

BoxMediator& BoxMediator::setComboBoxPtr(QComboBox* comboBox) {
  if (comboBox == iComboBox) return *this;
  iComboBox = comboBox;
  notifyObservers(comboBoxPtrId);
  return *this;
}

BoxMediator& BoxMediator::setColorAsString(const std::string& name) {
  if (name == iColorAsString) return *this;
  iColorAsString = name;
  notifyObservers(colorAsStringId);
  return *this;
}

BoxMediator& BoxMediator::setBoxReference(BoxPropertiesInterface* box) {
  if (box == iBoxReference) return *this;
  iBoxReference = box;
  notifyObservers(boxReferenceId);
  return *this;
}

void BoxMediator::initMediator() {
  const QSignalBlocker quiet(iComboBox);
  for (const std::string& name : standardColorNames()) {
    iComboBox->addItem(QString::fromStdString(name));
  }
  // Taken over quietly: only the user's choice is announced.
  iColorAsString = iBoxReference->color();
  iComboBox->setCurrentIndex(iComboBox->findText(QString::fromStdString(iColorAsString)));
  if (iComboBox->isEditable()) iComboBox->setEditText(QString::fromStdString(iColorAsString));
}

void BoxMediator::OKPressed() { iBoxReference->setColor(iColorAsString); }

InfoBox::InfoBox(QWidget* owner, const QString& title, int windowId)
    : BuilderWindow("InfoBox", windowId, owner, title) {
  const NotebookFrame frame = buildNotebookFrame(*this, windowId, 7101);
  GridPlacer area(frame.area);
  QGroupBox* group = area.place(windowId + kGroup, makeGroupBox(7102), 0, 0);
  group->setMinimumSize(268, 170);
  area.expandColumn(0).expandRow(0);
  auto* comboArea = new QWidget;
  setControlId(comboArea, windowId + kComboArea);
  auto* groupLayout = new QGridLayout(group);
  groupLayout->addWidget(comboArea, 0, 0);
  GridPlacer comboGrid(comboArea);
  iCombo = comboGrid.place(windowId + kCombo, new QComboBox, 0, 0);
  iCombo->setMinimumWidth(231);
  iCombo->setMaxVisibleItems(16);
  comboGrid.expandColumn(0).expandRow(1);
  const ButtonRow buttons = buildButtonRow(frame, windowId + kButtonRow, windowId + kOk, 7103);
  iOk = buttons.ok;
  iCancel = buttons.cancel;
  setMinimumSize(310, 298);
}

std::vector<ConnectionRow> InfoBox::makeConnections() {
  return {
      {5, "PushButton2(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iCancel, &QPushButton::clicked), [this] { reject(); }},
      {6, "PushButton1(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iOk, &QPushButton::clicked), [this] { accept(); }},
      {17, "(ready) to PushButton1(default)", ready(), [this] { iOk->setDefault(true); }},
      {8, "(ready) to BoxMediator1(comboBoxPtr)", ready(),
       [this] { iMediator.setComboBoxPtr(iCombo); }},
      {18, "(ready) to BoxMediator1(boxReference)", ready(),
       [this] { iMediator.setBoxReference(iEdited); }},
      {12, "(ready) to BoxMediator1(initMediator)", ready(), [this] { iMediator.initMediator(); }},
      {21, "ComboBox1(selection) to BoxMediator1(colorAsString)",
       signalOf(iCombo, &QComboBox::activated),
       [this] { iMediator.setColorAsString(iCombo->currentText().toStdString()); }},
      {11, "PushButton1(buttonClickEvent) to BoxMediator1(OKPressed)",
       signalOf(iOk, &QPushButton::clicked), [this] { iMediator.OKPressed(); }},
  };
}

}  // namespace kovra
