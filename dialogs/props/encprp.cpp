#include "dialogs/props/encprp.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "canvas/select/propif.h"
#include "dialogs/base/gathmsg.h"
#include "dialogs/base/modal.h"
#include "dialogs/props/dkprop.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

namespace {

// The system wait pointer over the window while an action reaches the agents.
class WaitPointer {
 public:
  WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitPointer() { QApplication::restoreOverrideCursor(); }
  WaitPointer(const WaitPointer&) = delete;
  WaitPointer& operator=(const WaitPointer&) = delete;
};

// The management set's notifications after which the slots may hold something else.
bool changesSlots(const INotificationId& id) {
  return id == NetworkImages::processingCompleteId ||
         id == NetworkImages::processingCompleteWithEventsId ||
         id == NetworkImages::topologyEventId || id == NetworkImages::hostLostId ||
         id == NetworkImages::logicalDiskEventId || id == NetworkImages::errorLogEventId ||
         id == NetworkImages::networkChangedId || id == NetworkImages::versionMismatchId;
}

// The failure box of an action, with its title and text by number.
void failureBox(QWidget* window, std::uint32_t title, std::uint32_t text) {
  showMessage(window, title, resourceText(text));
}

const char* const kLiveColumns[] = {"Slot",           "Name", "Status",  "Logical Disk Name",
                                    "External Label", "Type", "Capacity"};
const char* const kPlanColumns[] = {"Slot", "Unique Id", "Type", "Capacity"};

std::string columnText(const DiskStatus& row, const std::string& column) {
  if (column == "Slot") return row.slot;
  if (column == "Unique Id") return row.uniqueId;
  if (column == "Name") return row.name;
  if (column == "Status") return row.status;
  if (column == "Logical Disk Name") return row.logicalDiskName;
  if (column == "External Label") return row.externalLabel;
  if (column == "Type") return row.type;
  return row.capacity;
}

int columnWidth(const std::string& column) {
  if (column == "Slot") return 50;
  if (column == "Status") return 150;
  return 100;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The mediator

EncPrpMediator::~EncPrpMediator() { stopObserving(); }

std::string EncPrpMediator::hostText() const { return hostComboPtr->currentText().toStdString(); }

QImage EncPrpMediator::picture(int id) const {
  const PictureReader& pictures = enclosurePropertiesWindow->pictures();
  return pictures ? pictures(id) : QImage();
}

void EncPrpMediator::fillTypes(bool all) {
  EnclosurePropertiesInterface& e = *enclosurePropertiesInterface;
  fillCombo(detailsEncTypeComboPtr, all ? e.supportedTypes() : StringColl{iType}, iType);
  setPlainText(detailsMLEditPtr, e.typeDescription(iType));
  setText(maxSpeedTextPtr, e.portSpeed(iType));
}

void EncPrpMediator::fillHosts() {
  const StringColl hosts = enclosurePropertiesInterface->hosts();
  // The first host is selected; with no host there is none.
  fillCombo(hostComboPtr, hosts, hosts.empty() ? std::string() : hosts.front());
}

void EncPrpMediator::showHost() {
  const std::string host = hostText();
  setText(nameTextPtr, enclosurePropertiesInterface->name(host));
  setText(hostStatusTextPtr, enclosurePropertiesInterface->hostStatus(host));
}

void EncPrpMediator::initMediator() {
  IASSERT(enclosurePropertiesInterface != nullptr);
  EnclosurePropertiesInterface& e = *enclosurePropertiesInterface;
  iHandling = true;
  iType = e.type();
  iNewType = iType;
  setText(enclosureTypeStaticTextPtr, iType);
  {
    QSignalBlocker quiet(locationFieldPtr);
    locationFieldPtr->setText(QString::fromStdString(e.location()));
  }
  if (!planMode && liveEnclosure) {
    uniqueIDPtr->setEnabled(false);
    uniqueIDtextPtr->setEnabled(false);
    setText(displayTextPtr, e.displayMessage());
    setText(serialNumberTextPtr, e.serialNumber());
    setText(enclosureStatePtr, e.realState());
    setText(kovraStatePtr, e.stateText());
    smartOrDumbTextPtr->setText("Discovered");
    smartOrDumbIconPtr->setPixmap(QPixmap::fromImage(picture(kDiscoveredIcon)));
    smartOrDumbIconPtr->setToolTip(qtext(7078));
    setPlainText(statusMLEditPtr, e.failureSummary());
    fillTypes(false);
    fillHosts();
    showHost();
    propertiesButtonPtr->setEnabled(false);
    createContainerColumns();
    refreshContainer();
    setPlainText(advAttributesMLEditPtr, e.attributesText());
  } else {
    setText(uniqueIDtextPtr, e.uniqueId());
    for (QWidget* w : std::initializer_list<QWidget*>{statusGroupBox, statePtr, enclosureStatePtr,
                                                      kovraStatePtr})
      w->setEnabled(false);
    smartOrDumbTextPtr->setText(planMode ? QString() : QString("Manually added"));
    smartOrDumbIconPtr->setVisible(false);
    fillTypes(planMode && e.isEmpty());
    fillHosts();
    for (QWidget* w :
         std::initializer_list<QWidget*>{nameFieldTextPtr, nameTextPtr, hostStatusFieldTextPtr,
                                         hostStatusTextPtr, propertiesButtonPtr})
      w->setEnabled(false);
    createContainerColumns();
    refreshContainer();
    setPlainText(advAttributesMLEditPtr, e.attributesText());
    advRefreshPButtonPtr->setEnabled(false);
    // Planned disks have no lamps; one added by hand to a live set has, and lights them.
    advIdentifyPButtonPtr->setEnabled(!planMode);
  }
  detailsEncTypeComboPtr->setEnabled(planMode && !liveEnclosure);
  iIdentifyOn = false;

  // From now until the window closes the table follows the management set.
  if (managementSet != nullptr) {
    iWatch.start(*managementSet, enclosurePropertiesWindow, changesSlots,
                 [this] { refreshContainer(); });
  }
}

void EncPrpMediator::stopObserving() { iWatch.stop(); }

void EncPrpMediator::createContainerColumns() {
  iColumns.clear();
  if (planMode) {
    iColumns.assign(std::begin(kPlanColumns), std::end(kPlanColumns));
  } else {
    iColumns.assign(std::begin(kLiveColumns), std::end(kLiveColumns));
  }
  QStringList headings{sysContainerCtrlPtr->headerItem()->text(0)};
  for (const std::string& c : iColumns) headings << QString::fromStdString(c);
  sysContainerCtrlPtr->setColumnCount(static_cast<int>(headings.size()));
  sysContainerCtrlPtr->setHeaderLabels(headings);
  for (std::size_t i = 0; i < iColumns.size(); ++i)
    sysContainerCtrlPtr->setColumnWidth(static_cast<int>(i) + 1, columnWidth(iColumns[i]));
}

void EncPrpMediator::refreshContainer() {
  if (!iHandling) return;
  ++iRebuilds;
  QTreeWidget* table = sysContainerCtrlPtr;
  std::vector<std::string> selected;
  for (QTreeWidgetItem* item : table->selectedItems())
    selected.push_back(iRows.at(static_cast<std::size_t>(table->indexOfTopLevelItem(item))).slot);
  QSignalBlocker quiet(table);
  table->clear();
  iRows.clear();
  if (iNewType == iType) {
    EnclosurePropertiesInterface& e = *enclosurePropertiesInterface;
    const EnclosureSlotReader& reader = enclosurePropertiesWindow->slotReader();
    // A copy: reading a disk's names may reach the agents, and the views must not move under us.
    const std::vector<VDevice*> devices = e.devices();
    const std::string host = hostText();
    for (std::size_t i = 0; i < devices.size(); ++i) {
      const int slot = static_cast<int>(i) + 1;
      DiskStatus row;
      row.deviceView = devices[i];
      row.slot = std::to_string(slot);
      const EnclosureSlotView view =
          devices[i] && reader ? reader(devices[i]) : EnclosureSlotView{};
      switch (view.kind) {
        case EnclosureSlotView::None:
        case EnclosureSlotView::Empty:
          if (e.isSlotEmpty(slot)) {
            row.type = "Empty";
            row.icon = kEmptyIcon;
          } else {
            row.type = "Detected but not discovered";
            row.icon = kUndiscoveredIcon;
          }
          break;
        case EnclosureSlotView::Blank:
          row.type = "Blank";
          row.icon = kBlankIcon;
          break;
        case EnclosureSlotView::Disk: {
          VDiskInterfaceProxy& d = *view.disk;
          row.icon = view.icon;
          if (!planMode) {
            try {
              row.name = d.name(host);
              row.logicalDiskName = d.logicalDiskName(host);
            } catch (const IException&) {
              row.name.clear();
              row.logicalDiskName.clear();
            }
            row.externalLabel = d.externalLabel();
          } else {
            row.uniqueId = d.uniqueId();
          }
          row.status = d.state();
          row.type = d.type();
          row.capacity = d.capacity();
          break;
        }
        case EnclosureSlotView::Other:
          break;
      }
      iRows.push_back(row);
    }
  }
  for (const DiskStatus& row : iRows) {
    auto* item = new QTreeWidgetItem(table);
    const QImage image = picture(row.icon);
    if (!image.isNull()) item->setIcon(0, QIcon(QPixmap::fromImage(image)));
    for (std::size_t c = 0; c < iColumns.size(); ++c)
      item->setText(static_cast<int>(c) + 1, QString::fromStdString(columnText(row, iColumns[c])));
    if (std::find(selected.begin(), selected.end(), row.slot) != selected.end())
      item->setSelected(true);
  }
  fitColumns(table);
  containerSelection();
}

void EncPrpMediator::changeHostReference() {
  if (liveEnclosure) showHost();
  refreshContainer();
}

void EncPrpMediator::changeEnclosureType() {
  EnclosurePropertiesInterface& e = *enclosurePropertiesInterface;
  iNewType = detailsEncTypeComboPtr->currentText().toStdString();
  setText(enclosureTypeStaticTextPtr, iNewType);
  setPlainText(detailsMLEditPtr, e.typeDescription(iNewType));
  setText(maxSpeedTextPtr, e.portSpeed(iNewType));
  refreshContainer();
}

void EncPrpMediator::OkPressed() {
  if (!liveEnclosure && iNewType != iType) enclosurePropertiesInterface->setType(iNewType);
  enclosurePropertiesInterface->setLocation(locationFieldPtr->text().toStdString());
}

void EncPrpMediator::CANCELPressed() {
  stopObserving();
  iHandling = false;
}

void EncPrpMediator::animate(bool on) {
  if (!iAnimation) {
    iAnimation = new QTimer(advIdentifyPButtonPtr);
    iAnimation->setInterval(250);
    QObject::connect(iAnimation, &QTimer::timeout, advIdentifyPButtonPtr,
                     [b = advIdentifyPButtonPtr] {
                       b->setProperty("lit", !b->property("lit").toBool());
                       b->setFlat(b->property("lit").toBool());
                     });
  }
  advIdentifyPButtonPtr->setCheckable(true);
  advIdentifyPButtonPtr->setChecked(on);
  if (on) {
    iAnimation->start();
  } else {
    iAnimation->stop();
    advIdentifyPButtonPtr->setProperty("lit", false);
    advIdentifyPButtonPtr->setFlat(false);
  }
}

void EncPrpMediator::AdvIdentifyPressed() {
  if (iIdentifyOn) {
    AdvCancelIdentify();
    return;
  }
  bool lit = false;
  try {
    WaitPointer wait;
    enclosurePropertiesInterface->setIdentify(true);
    lit = true;
  } catch (const IException&) {
    // The set lights a group whole or not at all: nothing is left on.
  }
  if (!lit) {
    animate(false);
    failureBox(enclosurePropertiesWindow, 18305, 18306);
    return;
  }
  animate(true);
  iIdentifyOn = true;
}

void EncPrpMediator::AdvCancelIdentify() {
  if (!iIdentifyOn) return;
  {
    WaitPointer wait;
    enclosurePropertiesInterface->setIdentify(false);  // a failure shows the error box
  }
  animate(false);
  iIdentifyOn = false;
}

void EncPrpMediator::AdvRefreshPressed() {
  if (!liveEnclosure) return;
  try {
    WaitPointer wait;
    enclosurePropertiesInterface->refresh();
  } catch (const IException&) {
    failureBox(enclosurePropertiesWindow, 18307, 18308);
    return;
  }
  EnclosurePropertiesInterface& e = *enclosurePropertiesInterface;
  iType = e.type();
  iNewType = iType;
  setText(enclosureTypeStaticTextPtr, iType);
  setText(displayTextPtr, e.displayMessage());
  setText(serialNumberTextPtr, e.serialNumber());
  setText(enclosureStatePtr, e.realState());
  setText(kovraStatePtr, e.stateText());
  fillTypes(false);
  fillHosts();
  showHost();
  propertiesButtonPtr->setEnabled(false);
  refreshContainer();
  setPlainText(advAttributesMLEditPtr, e.attributesText());
}

void EncPrpMediator::containerSelection() {
  const QList<QTreeWidgetItem*> selected = sysContainerCtrlPtr->selectedItems();
  bool disk = false;
  if (!selected.empty()) {
    const int at = sysContainerCtrlPtr->indexOfTopLevelItem(selected.front());
    const DiskStatus& row = iRows.at(static_cast<std::size_t>(at));
    const EnclosureSlotReader& reader = enclosurePropertiesWindow->slotReader();
    disk = row.deviceView && reader && reader(row.deviceView).kind == EnclosureSlotView::Disk;
  }
  propertiesButtonPtr->setEnabled(disk);
}

void EncPrpMediator::SysPropertiesPressed() {
  const bool wasDefault = oKPButtonPtr->isDefault();
  oKPButtonPtr->setDefault(false);
  struct GiveBack {
    QPointer<QPushButton> ok;
    bool on;
    ~GiveBack() {
      if (ok) ok->setDefault(on);
    }
  } giveBack{oKPButtonPtr, wasDefault};

  const QList<QTreeWidgetItem*> selected = sysContainerCtrlPtr->selectedItems();
  if (selected.empty()) return;
  const int at = sysContainerCtrlPtr->indexOfTopLevelItem(selected.front());
  // Copied now: the rows are rebuilt while the disk window runs when the set changes.
  const DiskStatus row = iRows.at(static_cast<std::size_t>(at));
  const EnclosureSlotReader& reader = enclosurePropertiesWindow->slotReader();
  if (!row.deviceView || !reader) return;
  const EnclosureSlotView view = reader(row.deviceView);
  if (view.kind != EnclosureSlotView::Disk || !view.disk) return;
  enclosurePropertiesWindow->openDisk(*view.disk, planMode);

  refreshContainer();
  QTreeWidget* table = sysContainerCtrlPtr;
  QSignalBlocker quiet(table);
  table->clearSelection();
  for (std::size_t i = 0; i < iRows.size(); ++i) {
    if (iRows[i].slot == row.slot) {
      table->topLevelItem(static_cast<int>(i))->setSelected(true);
      break;
    }
  }
  containerSelection();
}

// ---------------------------------------------------------------------------------------------
// The window

EncPrpWn::EncPrpWn(QWidget* owner, const QString& title)
    : BuilderWindow("EncPrpWn", kWindowId, owner, title) {
  GridPlacer g(this);
  iNotebook = g.place(kNotebook, new QTabWidget, 0, 0, 4);

  // General
  auto* general = new QWidget;
  GridPlacer p(general);
  auto* typeGroup = p.place(kTypeGroup, makeGroupBox(8305), 0, 0, 2);
  GridPlacer tg(typeGroup);
  iSmartOrDumbIcon = tg.place(kSmartOrDumbIcon, new QLabel, 0, 0);
  iTypeText = tg.place(kTypeText, makeLabel(8306), 1, 0);
  iSmartOrDumbText = tg.place(kSmartOrDumbText, makeLabel(8314), 1, 1);
  tg.expandColumn(1);
  auto* identity = p.place(kIdentityGroup, makeGroupBox(8307), 0, 1, 2);
  GridPlacer ig(identity);
  iSerial = ig.field(kSerialLabel, 8308, kSerial, 0, 0);
  iSerialLabel = kovra::findControl<QLabel>(identity, kSerialLabel);
  iUniqueId = ig.field(kUniqueIdLabel, 8309, kUniqueId, 0, 1);
  iUniqueIdLabel = kovra::findControl<QLabel>(identity, kUniqueIdLabel);
  iDisplay = ig.field(kDisplayLabel, 8310, kDisplay, 0, 2);
  iDisplayLabel = kovra::findControl<QLabel>(identity, kDisplayLabel);
  ig.place(kLocationLabel, makeLabel(8311), 0, 3);
  iLocation = ig.place(kLocation, new QLineEdit, 1, 3);
  iLocation->setMaxLength(80);
  ig.fixedColumn(0, 124).expandColumn(1);
  iStatusGroup = p.place(kStatusGroup, makeGroupBox(8312), 0, 2, 2);
  GridPlacer sg(iStatusGroup);
  iStateLabel = sg.place(kStateLabel, makeLabel(8313), 0, 0);
  iKovraState = sg.place(kKovraState, new QLabel, 1, 0);
  iEnclosureState = sg.place(kEnclosureState, new QLabel, 1, 1);
  iFailures = sg.place(kFailures, readOnlyText(), 0, 2, 2);
  sg.fixedColumn(0, 124).expandColumn(1).expandRow(2);
  p.expandRow(2);
  iNotebook->addTab(general, qtext(8304));

  // Details
  auto* details = new QWidget;
  GridPlacer d(details);
  auto* detailsGroup = d.place(kDetailsGroup, makeGroupBox(8316), 0, 0);
  GridPlacer dg(detailsGroup);
  dg.place(kTypeChoiceLabel, makeLabel(8317), 0, 0);
  iTypeChoice = dg.place(kTypeChoice, new QComboBox, 1, 0);
  iDescription = dg.place(kDescription, readOnlyText(), 0, 1, 2);
  dg.place(kSpeedLabel, makeLabel(8318), 0, 2);
  iSpeed = dg.place(kSpeed, new QLabel, 1, 2);
  dg.expandColumn(1).expandRow(1);
  d.expandRow(0).expandColumn(0);
  iNotebook->addTab(details, qtext(8315));

  // Slots
  auto* slots = new QWidget;
  GridPlacer s(slots);
  auto* hostGroup = s.place(kHostGroup, makeGroupBox(8320), 0, 0, 2);
  GridPlacer hg(hostGroup);
  hg.place(kHostLabel, makeLabel(8324), 0, 0);
  iHost = hg.place(kHost, new QComboBox, 1, 0);
  iNameLabel = hg.place(kNameLabel, makeLabel(8323), 0, 1);
  iName = hg.place(kName, new QLabel, 1, 1);
  iHostStatusLabel = hg.place(kHostStatusLabel, makeLabel(8322), 0, 2);
  iHostStatus = hg.place(kHostStatus, new QLabel, 1, 2);
  hg.fixedColumn(0, 100).expandColumn(1);
  iSlotTable = s.place(kSlotTable, new QTreeWidget, 0, 1, 2);
  iSlotTable->setRootIsDecorated(false);
  iSlotTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  iSlotTable->setHeaderLabels({qtext(8326)});
  iSlotTable->setColumnWidth(0, 32);
  iSlotTable->setAccessibleName(qtext(8325));
  iSlotTable->setToolTip(qtext(8325));
  iProperties = s.place(kPropertiesButton, makeButton(8321), 1, 2);
  iProperties->setAutoDefault(false);
  s.expandColumn(0).expandRow(1);
  iNotebook->addTab(slots, qtext(8319));

  // Advanced
  auto* advanced = new QWidget;
  GridPlacer a(advanced);
  auto* attributesGroup = a.place(kAttributesGroup, makeGroupBox(8328), 0, 0, 3);
  GridPlacer ag(attributesGroup);
  iAttributes = ag.place(kAttributes, columnedText(), 0, 0);
  ag.expandColumn(0).expandRow(0);
  iIdentify = a.place(kIdentifyButton, makeButton(8330), 1, 1);
  iRefresh = a.place(kRefreshButton, makeButton(8329), 2, 1);
  iIdentify->setAutoDefault(false);
  iRefresh->setAutoDefault(false);
  a.expandColumn(0).expandRow(0);
  iNotebook->addTab(advanced, qtext(8327));

  // The buttons come after the pages, so Tab visits the fields before OK, Cancel and Help.
  iOk = g.place(kOkButton, makeButton(8301), 1, 1);
  iCancel = g.place(kCancelButton, makeButton(8302), 2, 1);
  iHelp = g.place(kHelpButton, makeButton(8303), 3, 1);
  iOk->setDefault(true);
  iHelp->setAutoDefault(false);
  g.expandColumn(0).expandRow(0);
  for (int c = 1; c <= 3; ++c) g.grid()->setColumnMinimumWidth(c, 67);

  resize(420, 540);
}

EncPrpWn::~EncPrpWn() {
  // The mediator stops observing the set before the controls go.
  iMediator.CANCELPressed();
}

void EncPrpWn::openDisk(VDiskInterfaceProxy& disk, bool planMode) {
  if (iDiskOpener) {
    iDiskOpener(disk, planMode);
    return;
  }
  if (!planMode && !disk.gatheredFullAttrs()) {
    refreshWithMessage(this, 15596, 15594, 15595, [&disk] { disk.refresh(); });
  }
  DiskPropWin window(this);
  window.setVDiskProxy(&disk);
  window.initializePart();
  window.planMode.setState(planMode ? 1 : 0);
  runModal(window, this, 1);
}

void EncPrpWn::done(int result) {
  // The frame's close is told once, however the window closes.
  if (!iClosing) {
    iClosing = true;
    Q_EMIT closing();
  }
  BuilderWindow::done(result);
}

std::vector<ConnectionRow> EncPrpWn::makeConnections() {
  EncPrpMediator& m = iMediator;
  const auto clicked = [](QPushButton* b) { return signalOf(b, &QPushButton::clicked); };
  const auto chosen = [](QComboBox* c) { return signalOf(c, &QComboBox::activated); };
  return {
      {2, "(ready) to EncPrpMediator1(OKPButtonPtr)", ready(),
       [&m, this] { m.oKPButtonPtr = iOk; }},
      {14, "(ready) to EncPrpMediator1(SerialNumberPtr)", ready(),
       [&m, this] { m.serialNumberPtr = iSerialLabel; }},
      {6, "(ready) to EncPrpMediator1(SerialNumberTextPtr)", ready(),
       [&m, this] { m.serialNumberTextPtr = iSerial; }},
      {8, "(ready) to EncPrpMediator1(UniqueIDPtr)", ready(),
       [&m, this] { m.uniqueIDPtr = iUniqueIdLabel; }},
      {10, "(ready) to EncPrpMediator1(UniqueIDtextPtr)", ready(),
       [&m, this] { m.uniqueIDtextPtr = iUniqueId; }},
      {16, "(ready) to EncPrpMediator1(LocationFieldPtr)", ready(),
       [&m, this] { m.locationFieldPtr = iLocation; }},
      {20, "(ready) to EncPrpMediator1(StatePtr)", ready(),
       [&m, this] { m.statePtr = iStateLabel; }},
      {48, "(ready) to EncPrpMediator1(HostComboPtr)", ready(),
       [&m, this] { m.hostComboPtr = iHost; }},
      {50, "(ready) to EncPrpMediator1(NameTextPtr)", ready(),
       [&m, this] { m.nameTextPtr = iName; }},
      {92, "(ready) to EncPrpMediator1(SmartOrDumbTextPtr)", ready(),
       [&m, this] { m.smartOrDumbTextPtr = iSmartOrDumbText; }},
      {100, "(ready) to EncPrpMediator1(SmartOrDumbIconPtr)", ready(),
       [&m, this] { m.smartOrDumbIconPtr = iSmartOrDumbIcon; }},
      {84, "(ready) to EncPrpMediator1(KovraStatePtr)", ready(),
       [&m, this] { m.kovraStatePtr = iKovraState; }},
      {62, "(ready) to EncPrpMediator1(HostStatusTextPtr)", ready(),
       [&m, this] { m.hostStatusTextPtr = iHostStatus; }},
      {64, "(ready) to EncPrpMediator1(PropertiesButtonPtr)", ready(),
       [&m, this] { m.propertiesButtonPtr = iProperties; }},
      {60, "(ready) to EncPrpMediator1(MaxSpeedTextPtr)", ready(),
       [&m, this] { m.maxSpeedTextPtr = iSpeed; }},
      {216, "(ready) to EncPrpMediator1(AdvAttributesMLEditPtr)", ready(),
       [&m, this] { m.advAttributesMLEditPtr = iAttributes; }},
      {220, "(ready) to EncPrpMediator1(AdvRefreshPButtonPtr)", ready(),
       [&m, this] { m.advRefreshPButtonPtr = iRefresh; }},
      {88, "(ready) to EncPrpMediator1(AdvIdentifyPButtonPtr)", ready(),
       [&m, this] { m.advIdentifyPButtonPtr = iIdentify; }},
      {232, "(ready) to EncPrpMediator1(CancelPButtonPtr)", ready(),
       [&m, this] { m.cancelPButtonPtr = iCancel; }},
      {227, "PushButton1(buttonClickEvent) to EncPrpMediator1(OkPressed)", clicked(iOk),
       [&m] { m.OkPressed(); }},
      {228, "PushButton1(buttonClickEvent) to FrameWindow1(close)", clicked(iOk),
       [this] { accept(); }},
      {249, "PushButton11(buttonClickEvent) to FrameWindow1(close)", clicked(iCancel),
       [this] { reject(); }},
      {234, "(ready) to EncPrpMediator1(EnclosurePropertiesInterface)", ready(),
       [&m, this] { m.enclosurePropertiesInterface = iEnclosure; }},
      {244, "(ready) to EncPrpMediator1(EnclosureTypeStaticTextPtr)", ready(),
       [&m, this] { m.enclosureTypeStaticTextPtr = iTypeText; }},
      {242, "(ready) to EncPrpMediator1(planMode)", ready(),
       [&m, this] { m.planMode = planModeThis.state() != 0; }},
      {254, "(ready) to EncPrpMediator1(liveEnclosure)", ready(),
       [&m, this] { m.liveEnclosure = liveEnclosureThis.state() != 0; }},
      {246, "(ready) to EncPrpMediator1(DetailsMLEditPtr)", ready(),
       [&m, this] { m.detailsMLEditPtr = iDescription; }},
      {256, "(ready) to EncPrpMediator1(SysContainerCtrlPtr)", ready(),
       [&m, this] { m.sysContainerCtrlPtr = iSlotTable; }},
      {238, "(ready) to EncPrpMediator1(SysIconColPtr)", ready(), {}},
      {241, "PushButton31(buttonClickEvent) to EncPrpMediator1(AdvRefreshPressed)",
       clicked(iRefresh), [&m] { m.AdvRefreshPressed(); }},
      {252, "PushButton2(buttonClickEvent) to EncPrpMediator1(SysPropertiesPressed)",
       clicked(iProperties), [&m] { m.SysPropertiesPressed(); }},
      {251, "(ready) to EncPrpMediator1(DetailsEncTypeComboPtr)", ready(),
       [&m, this] { m.detailsEncTypeComboPtr = iTypeChoice; }},
      {253, "(ready) to EncPrpMediator1(EnclosureStatePtr)", ready(),
       [&m, this] { m.enclosureStatePtr = iEnclosureState; }},
      {248, "ComboBox1(selection) to EncPrpMediator1(changeHostReference)", chosen(iHost),
       [&m] { m.changeHostReference(); }},
      {261, "(ready) to EncPrpMediator1(NotebookPtr)", ready(),
       [&m, this] { m.notebookPtr = iNotebook; }},
      {273, "(ready) to EncPrpMediator1(statusGroupBox)", ready(),
       [&m, this] { m.statusGroupBox = iStatusGroup; }},
      {285, "(ready) to EncPrpMediator1(NameFieldTextPtr)", ready(),
       [&m, this] { m.nameFieldTextPtr = iNameLabel; }},
      {267, "(ready) to EncPrpMediator1(HostStatusFieldTextPtr)", ready(),
       [&m, this] { m.hostStatusFieldTextPtr = iHostStatusLabel; }},
      {279, "ComboBox2(selection) to EncPrpMediator1(changeEnclosureType)", chosen(iTypeChoice),
       [&m] { m.changeEnclosureType(); }},
      {284, "VBContainerControl1(selectEvent) to EncPrpMediator1(containerSelection)",
       signalOf(iSlotTable, &QTreeWidget::itemSelectionChanged), [&m] { m.containerSelection(); }},
      {78, "(ready) to EncPrpMediator1(StatusMLEditPtr)", ready(),
       [&m, this] { m.statusMLEditPtr = iFailures; }},
      {80, "(ready) to EncPrpMediator1(DisplayPtr)", ready(),
       [&m, this] { m.displayPtr = iDisplayLabel; }},
      {82, "(ready) to EncPrpMediator1(DisplayTextPtr)", ready(),
       [&m, this] { m.displayTextPtr = iDisplay; }},
      {260, "(ready) to EncPrpMediator1(canvasPtr)", ready(),
       [&m, this] { m.managementSet = iSet; }},
      {292, "(ready) to EncPrpMediator1(EnclosurePropertiesWindow)", ready(),
       [&m, this] { m.enclosurePropertiesWindow = this; }},
      {236, "(ready) to EncPrpMediator1(initMediator)", ready(), [&m] { m.initMediator(); }},
      {90, "FrameWindow1(closeEvent) to EncPrpMediator1(AdvCancelIdentify)",
       signalOf(this, &EncPrpWn::closing), [&m] { m.AdvCancelIdentify(); }},
      {91, "AnimatedButton1(buttonClickEvent) to EncPrpMediator1(AdvIdentifyPressed)",
       clicked(iIdentify), [&m] { m.AdvIdentifyPressed(); }},
      {86, "FrameWindow1(closeEvent) to EncPrpMediator1(CANCELPressed)",
       signalOf(this, &EncPrpWn::closing), [&m] { m.CANCELPressed(); }},
      {303, "PushButton3(buttonClickEvent) to FrameWindow1(help)", clicked(iHelp),
       [this] { requestHelp(windowId()); }},
  };
}

}  // namespace kovra
