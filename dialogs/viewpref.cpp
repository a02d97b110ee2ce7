#include "dialogs/viewpref.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "dialogs/base/dlgpics.h"
#include "dialogs/base/helpreq.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// Fills the list with the names in their order (none when no list was handed in).
void fillLabels(QComboBox* combo, const StringColl* names) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  if (!names) return;
  for (const std::string& name : *names) {
    ITrace::write(" Adding label " + name);
    combo->addItem(QString::fromStdString(name));
  }
}

// Selects the item whose text is the value (equal text, letter case heeded); none matches: no
// item is selected and the list shows nothing.
void selectLabel(QComboBox* combo, const std::string& value) {
  const QSignalBlocker quiet(combo);
  combo->setCurrentIndex(
      combo->findText(QString::fromStdString(value), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

std::string textOf(const QComboBox* combo) { return combo->currentText().toStdString(); }

// A label type chosen for a kind of icon: the list, its picture and the label line under it.
struct LabelGroup {
  QGroupBox* box;
  QComboBox* combo;
  QLabel* text;
};

LabelGroup labelGroup(int firstId, std::uint32_t titleText, int picture, std::uint32_t lineText) {
  LabelGroup g;
  g.box = makeGroupBox(titleText);
  setControlId(g.box, firstId);
  auto* grid = new QGridLayout(g.box);
  auto* image = new QLabel;
  image->setPixmap(dialogPicture(picture));
  image->setAlignment(Qt::AlignCenter);
  setControlId(image, firstId + 2);
  // The label line stands under the picture as it does under an icon on the drawing.
  auto* canvas = new QWidget;
  setControlId(canvas, firstId + 3);
  auto* canvasLayout = new QVBoxLayout(canvas);
  canvasLayout->setContentsMargins(0, 0, 0, 0);
  g.text = makeLabel(lineText);
  g.text->setAlignment(Qt::AlignCenter);
  g.text->setMinimumWidth(150);
  setControlId(g.text, firstId + 4);
  canvasLayout->addWidget(g.text);
  g.combo = new QComboBox;
  g.combo->setMinimumWidth(166);
  setControlId(g.combo, firstId + 1);
  grid->addWidget(image, 0, 0);
  grid->addWidget(canvas, 1, 0);
  grid->addWidget(g.combo, 0, 1, 2, 1, Qt::AlignVCenter);
  grid->setColumnStretch(1, 1);
  return g;
}

}  // namespace

void ViewPreferencesMediator::initMediator() {
  ITrace::write("ViewPreferencesMediator::initMediator()");
  ITrace::write(" Adding disk labels to combo box ");
  fillLabels(diskLabelComboBoxPtr, diskLabelTypes);
  ITrace::write(" Adding adapter labels to combo box ");
  fillLabels(adapterLabelComboBoxPtr, adapterLabelTypes);
  ITrace::write(" Set selections equal to current values ");
  selectLabel(diskLabelComboBoxPtr, diskLabel.empty() ? defaultDiskLabel : diskLabel);
  selectLabel(adapterLabelComboBoxPtr, adapterLabel.empty() ? defaultAdapterLabel : adapterLabel);
  showPortsCheckBoxPtr->setChecked(showPorts);
}

void ViewPreferencesMediator::setDefaults() {
  ITrace::write("ViewPreferencesMediator::setDefaults()");
  selectLabel(diskLabelComboBoxPtr, defaultDiskLabel);
  selectLabel(adapterLabelComboBoxPtr, defaultAdapterLabel);
  showPortsCheckBoxPtr->setChecked(defaultShowPorts);
}

void ViewPreferencesMediator::updateMediator() {
  ITrace::write("ViewPreferencesMediator::updateMediator()");
  diskLabel = textOf(diskLabelComboBoxPtr);
  adapterLabel = textOf(adapterLabelComboBoxPtr);
  showPorts = showPortsCheckBoxPtr->isChecked();
}

ViewPreferencesWin::ViewPreferencesWin(QWidget* owner, const QString& title)
    : BuilderWindow("ViewPreferencesWin", kWindowId, owner, title) {
  auto* outline = new QFrame;
  outline->setFrameShape(QFrame::StyledPanel);
  setControlId(outline, kOutlineBox);
  GridPlacer inside(outline, 10, 8);
  const LabelGroup disks = labelGroup(kDriveGroupBox, 10001, 16, 10002);
  const LabelGroup adapters = labelGroup(kAdapterGroupBox, 10003, 27, 10004);
  inside.place(kDriveGroupBox, disks.box, 0, 0, 2);
  inside.place(kAdapterGroupBox, adapters.box, 0, 1, 2);
  auto* ports = inside.place(kPortsGroupBox, makeGroupBox(10005), 0, 2, 2);
  auto* portsLayout = new QVBoxLayout(ports);
  iShowPorts = makeCheckBox(10006);
  setControlId(iShowPorts, kShowPortsCheckBox);
  portsLayout->addWidget(iShowPorts);
  auto* defaultsCanvas = new QWidget;
  setControlId(defaultsCanvas, kDefaultsCanvas);
  GridPlacer defaultsRow(defaultsCanvas, 0);
  iDefaults = defaultsRow.place(kDefaultsButton, makeButton(10007), 1, 0);
  defaultsRow.expandColumn(0);
  inside.place(kDefaultsCanvas, defaultsCanvas, 0, 3, 2);
  inside.expandColumn(1);

  GridPlacer g(this);
  g.place(kOutlineBox, outline, 0, 0);
  auto* buttonCanvas = new QWidget;
  setControlId(buttonCanvas, kButtonCanvas);
  GridPlacer buttons(buttonCanvas, 0);
  iOk = buttons.place(kOKButton, makeButton(10008), 1, 0);
  iCancel = buttons.place(kCancelButton, makeButton(10009), 2, 0);
  iHelp = buttons.place(kExtraPushButton, makeButton(10010), 3, 0);
  buttons.expandColumn(0);
  for (QPushButton* b : {iOk, iCancel, iHelp}) b->setMinimumWidth(72);
  makeHelpRequest(iHelp);
  g.place(kButtonCanvas, buttonCanvas, 0, 1);
  // Enter anywhere in the window is OK (set once the button is in the window).
  iOk->setDefault(true);
  g.expandColumn(0);
  iDiskCombo = disks.combo;
  iAdapterCombo = adapters.combo;
  iDiskText = disks.text;
  iAdapterText = adapters.text;
  setMinimumWidth(338);
}

std::vector<ConnectionRow> ViewPreferencesWin::makeConnections() {
  const auto copyText = [](QComboBox* combo, QLabel* text) {
    return [combo, text] { text->setText(combo->currentText()); };
  };
  const auto userChose = [](QComboBox* combo, QLabel* text) {
    return [combo, text] {
      ITrace::write(" setting target from source ");
      text->setText(combo->currentText());
    };
  };
  const std::string m = "ViewPreferencesMediator(";
  return {
      {0, "DriveLabelComboBox(text) to DriveStaticText(text)",
       signalOf(iDiskCombo, &QComboBox::activated), userChose(iDiskCombo, iDiskText)},
      {1, "AdapterLabelComboBox(text) to AdapterStaticText(text)",
       signalOf(iAdapterCombo, &QComboBox::activated), userChose(iAdapterCombo, iAdapterText)},
      {2, "CancelButton(buttonClickEvent) to FrameWindow(close)",
       signalOf(iCancel, &QPushButton::clicked), [this] { reject(); }},
      {3, "(ready) to " + m + "diskLabelComboBoxPtr)", ready(),
       [this] { iMediator.diskLabelComboBoxPtr = iDiskCombo; }},
      {5, "(ready) to " + m + "adapterLabelComboBoxPtr)", ready(),
       [this] { iMediator.adapterLabelComboBoxPtr = iAdapterCombo; }},
      {7, "(ready) to " + m + "showPortsCheckBoxPtr)", ready(),
       [this] { iMediator.showPortsCheckBoxPtr = iShowPorts; }},
      {9, "(ready) to " + m + "initMediator)", ready(), [this] { iMediator.initMediator(); }},
      {10, "OKButton(buttonClickEvent) to " + m + "updateMediator)",
       signalOf(iOk, &QPushButton::clicked), [this] { iMediator.updateMediator(); }},
      {14, "OKButton(buttonClickEvent) to OkPressed(setTrue)", signalOf(iOk, &QPushButton::clicked),
       [this] { okPressed.setTrue(); }},
      {11, "OKButton(buttonClickEvent) to FrameWindow(close)", signalOf(iOk, &QPushButton::clicked),
       [this] { accept(); }},
      {12, "DefaultsButton(buttonClickEvent) to " + m + "setDefaults)",
       signalOf(iDefaults, &QPushButton::clicked), [this] { iMediator.setDefaults(); }},
      {13, "(ready) to OkPressed(setFalse)", ready(), [this] { okPressed.setFalse(); }},
      {15, "(ready) to DriveStaticText(text)", ready(), copyText(iDiskCombo, iDiskText)},
      {17, "(ready) to AdapterStaticText(text)", ready(), copyText(iAdapterCombo, iAdapterText)},
      {19, "(ready) to OKButton(setFocus)", ready(), [this] { iOk->setFocus(); }},
      {20, "DefaultsButton(buttonClickEvent) to DriveStaticText(text)",
       signalOf(iDefaults, &QPushButton::clicked), copyText(iDiskCombo, iDiskText)},
      {22, "DefaultsButton(buttonClickEvent) to AdapterStaticText(text)",
       signalOf(iDefaults, &QPushButton::clicked), copyText(iAdapterCombo, iAdapterText)},
  };
}

}  // namespace kovra
