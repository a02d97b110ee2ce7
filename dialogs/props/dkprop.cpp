#include "dialogs/props/dkprop.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "canvas/select/propif.h"
#include "dialogs/base/gathmsg.h"
#include "dialogs/base/modal.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

namespace {

constexpr std::uint32_t kLampOnText = 17903;
constexpr std::uint32_t kNoDiagnosticsText = 17904;

// A capacity in megabytes as the disk's own capacity shows it: a bare number gets its unit.
std::string withUnit(const std::string& capacity) {
  const bool number =
      !capacity.empty() && capacity.find_first_not_of("0123456789") == std::string::npos;
  return number ? capacity + resourceText(15570) : capacity;
}

}  // namespace

DiskPropWin::DiskPropWin(QWidget* owner, const QString& title)
    : BuilderWindow("DiskPropWin", kWindowId, owner, title) {
  GridPlacer g(this);
  auto* notebook = g.place(kNotebook, new QTabWidget, 0, 0, 5);
  auto* general = new QWidget;
  GridPlacer p(general);
  QLabel* type = p.place(kTypeLabel, makeLabel(7803), 0, 0);
  iType = p.place(kType, new QComboBox, 1, 0);
  nameByLabel(type, iType);
  iCapacity = p.field(kCapacityLabel, 7804, kCapacity, 0, 1);
  iPortSpeed = p.field(kPortSpeedLabel, 7805, kPortSpeed, 0, 2);
  QLabel* description = p.place(kDescriptionLabel, makeLabel(7806), 0, 3);
  iDescription = p.place(kDescription, readOnlyText(), 1, 3);
  nameByLabel(description, iDescription);
  QLabel* location = p.place(kLocationLabel, makeLabel(7807), 0, 4);
  iLocation = p.place(kLocation, new QLineEdit, 1, 4);
  nameByLabel(location, iLocation);
  QLabel* host = p.place(kHostLabel, makeLabel(7808), 0, 5);
  iHost = p.place(kHost, new QComboBox, 1, 5);
  nameByLabel(host, iHost);
  iName = p.field(kNameLabel, 7809, kName, 0, 6);
  iStatus = p.field(kStatusLabel, 7810, kStatus, 0, 7);
  iLogicalDisk = p.field(kLogicalDiskLabel, 7811, kLogicalDisk, 0, 8);
  iPrimary = p.field(kPrimaryLabel, 7812, kPrimary, 0, 9);
  p.expandColumn(1);
  notebook->addTab(general, qtext(7801));
  auto* details = new QWidget;
  GridPlacer d(details);
  iSerial = d.field(kSerialLabel, 7813, kSerial, 0, 0);
  iUniqueId = d.field(kUniqueIdLabel, 7814, kUniqueId, 0, 1);
  iExternalLabel = d.field(kExternalLabelLabel, 7815, kExternalLabel, 0, 2);
  iState = d.field(kStateLabel, 7816, kState, 0, 3);
  iRealState = d.field(kRealStateLabel, 7817, kRealState, 0, 4);
  iUse = d.field(kUseLabel, 7818, kUse, 0, 5);
  d.place(kAttributesLabel, makeLabel(7819), 0, 6, 2);
  iAttributes = d.place(kAttributes, columnedText(), 0, 7, 2);
  d.expandColumn(1).expandRow(7);
  notebook->addTab(details, qtext(7802));
  iIdentify = g.place(kIdentifyButton, makeButton(7820), 0, 1);
  iRefresh = g.place(kRefreshButton, makeButton(7821), 1, 1);
  iDiagnostics = g.place(kDiagnosticsButton, makeButton(7822), 2, 1);
  iOk = g.place(kOkButton, makeButton(7823), 3, 1);
  iCancel = g.place(kCancelButton, makeButton(7824), 4, 1);
  iOk->setDefault(true);
  g.expandRow(0);
  resize(300, 345);
}

std::vector<ConnectionRow> DiskPropWin::makeConnections() {
  return {
      {1, "planMode(becameTrueEvent) to DiskPropMediator1(initPlanMode)",
       eventOf(planMode, IBool::becameTrueEvent), [this] { fill(true); }},
      {2, "planMode(becameFalseEvent) to DiskPropMediator1(initLiveMode)",
       eventOf(planMode, IBool::becameFalseEvent), [this] { fill(false); }},
      {3, "(ready) to planMode(setTrue)", ready(), [this] { planMode.setTrue(); }},
      {4, "ComboBox1(selection) to DiskPropMediator1(type)", signalOf(iType, &QComboBox::activated),
       [this] { typeChosen(); }},
      {5, "ComboBox2(selection) to DiskPropMediator1(host)", signalOf(iHost, &QComboBox::activated),
       [this] { hostChosen(); }},
      {6, "PushButton1(buttonClickEvent) to DiskPropMediator1(identify)",
       signalOf(iIdentify, &QPushButton::clicked), [this] { identify(); }},
      {7, "PushButton2(buttonClickEvent) to DiskPropMediator1(refresh)",
       signalOf(iRefresh, &QPushButton::clicked), [this] { refresh(); }},
      {8, "PushButton3(buttonClickEvent) to DiskPropMediator1(runDiagnostics)",
       signalOf(iDiagnostics, &QPushButton::clicked), [this] { diagnostics(); }},
      {9, "PushButton4(buttonClickEvent) to DiskPropMediator1(updatePart)",
       signalOf(iOk, &QPushButton::clicked), [this] { apply(); }},
      {10, "PushButton4(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iOk, &QPushButton::clicked), [this] { accept(); }},
      {11, "PushButton5(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iCancel, &QPushButton::clicked), [this] { reject(); }},
  };
}

void DiskPropWin::fill(bool plan) {
  IASSERT(iDisk != nullptr);
  VDiskInterfaceProxy& k = *iDisk;
  iPlan = plan;
  const std::string type = k.type();
  fillCombo(iType, plan ? k.supportedDiskTypes() : StringColl{type}, type);
  iType->setEnabled(plan);
  setText(iCapacity, k.capacity());
  setText(iPortSpeed, k.portSpeed(type));
  setPlainText(iDescription, k.typeDescription(type));
  {
    QSignalBlocker quiet(iLocation);
    iLocation->setText(QString::fromStdString(k.location()));
  }
  const StringColl hosts = k.hosts();
  fillCombo(iHost, hosts, hosts.empty() ? std::string() : hosts.front());
  hostChosen();
  setText(iSerial, k.serialNumber());
  setText(iUniqueId, k.uniqueId());
  setText(iExternalLabel, plan ? std::string() : k.externalLabel());
  setText(iState, plan ? std::string() : k.state());
  setText(iRealState, plan ? std::string() : k.realState());
  setText(iUse, plan ? std::string() : k.diskUse());
  setPlainText(iAttributes, shownOrBlank("attributes", [&] { return k.vpdText(); }));
  iIdentify->setEnabled(!plan);
  iRefresh->setEnabled(!plan);
  iDiagnostics->setEnabled(!plan);
}

void DiskPropWin::typeChosen() {
  const std::string type = iType->currentText().toStdString();
  setText(iCapacity, withUnit(iDisk->typeCapacity(type)));
  setText(iPortSpeed, iDisk->portSpeed(type));
  setPlainText(iDescription, iDisk->typeDescription(type));
}

void DiskPropWin::hostChosen() {
  const std::string host = iHost->currentText().toStdString();
  setText(iName, iPlan ? std::string() : iDisk->name(host));
  setText(iStatus, iPlan ? std::string() : iDisk->status(host));
  setText(iLogicalDisk, iPlan ? std::string() : iDisk->logicalDiskName(host));
  setText(iPrimary, iPlan ? std::string() : iDisk->primaryAdapter(host));
}

// The button says the lamp is lit until the window closes and puts it out.
void DiskPropWin::identify() {
  iLamp.switchOn();
  iIdentify->setText(qtext(kLampOnText));
  iIdentify->setEnabled(false);
}

void DiskPropWin::switchLamp(bool on) { iDisk->setIdentify(on); }

// What the agents report is shown anew; the location typed and the host chosen stay.
void DiskPropWin::refresh() {
  VDiskInterfaceProxy* k = iDisk;
  refreshWithMessage(this, 15596, 15594, 15595, [k] { k->refresh(); });
  const QString typed = iLocation->text();
  const QString host = iHost->currentText();
  const QString lamp = iIdentify->text();
  const bool lampOff = iIdentify->isEnabled();
  fill(iPlan);
  iLocation->setText(typed);
  if (const int at = iHost->findText(host); at >= 0) {
    iHost->setCurrentIndex(at);
    hostChosen();
  }
  iIdentify->setText(lamp);
  iIdentify->setEnabled(lampOff && !iPlan);
}

void DiskPropWin::diagnostics() {
  bool passed = false;
  try {
    passed = iDisk->runDiagnostics();
  } catch (const INotContainsKeyException&) {
    // The agent answered without a diagnostic result: it has none for this disk.
    showMessage(this, 7827, resourceText(kNoDiagnosticsText));
    return;
  }
  showMessage(this, 7827, resourceText(passed ? 7825 : 7826));
}

void DiskPropWin::apply() {
  iDisk->setType(iType->currentText().toStdString());
  iDisk->setLocation(iLocation->text().toStdString());
}

void DiskPropWin::done(int result) {
  iLamp.switchOffOnClose(this);
  BuilderWindow::done(result);
}

}  // namespace kovra
