#include "dialogs/props/netprops.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "dialogs/base/dlgpics.h"
#include "dialogs/facades/netfac.h"
#include "dialogs/base/helpreq.h"
#include "dialogs/base/modal.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

QLabel* image(int number) {
  auto* icon = new QLabel;
  icon->setPixmap(dialogPicture(number));
  icon->setFixedSize(32, 32);
  return icon;
}

QListWidget* multiList() {
  auto* list = new QListWidget;
  list->setSelectionMode(QAbstractItemView::MultiSelection);
  return list;
}

QPushButton* sideButton(std::uint32_t text) {
  QPushButton* b = makeButton(text);
  b->setMinimumSize(67, 21);
  return b;
}

}  // namespace

StorageNetworkProperties::StorageNetworkProperties(QWidget* owner, const QString& title)
    : BuilderWindow("StorageNetworkProperties", kWindowId, owner, title) {
  GridPlacer client(this);
  setControlId(this, kWindowId);
  iNotebook = client.place(kNotebook, new QTabWidget, 0, 0);
  iNotebook->setMinimumSize(365, 368);
  iNotebook->addTab(buildGeneralPage(), qtext(7901));
  iNotebook->addTab(buildHostsPage(), qtext(7910));
  iNotebook->addTab(buildLogicalDisksPage(), qtext(7917));
  auto* bar = new QWidget;
  auto* buttons = new QHBoxLayout(bar);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addStretch(1);
  iOk = sideButton(7921);
  iCancel = sideButton(7922);
  iHelp = sideButton(7923);
  setControlId(iOk, kOKButton);
  setControlId(iCancel, kCancelButton);
  setControlId(iHelp, kHelpButton);
  for (QPushButton* b : {iOk, iCancel, iHelp}) buttons->addWidget(b);
  client.place(kButtonCanvas, bar, 0, 1);
  iOk->setDefault(true);
  makeHelpRequest(iHelp);
  client.expandColumn(0).expandRow(0);
  resize(420, 460);
}

QWidget* StorageNetworkProperties::buildGeneralPage() {
  auto* page = new QWidget;
  GridPlacer g(page);
  setControlId(page, kGeneralCanvas);
  auto* nameBox = g.place(kNameGroupBox, makeGroupBox(7902), 0, 0);
  GridPlacer n(nameBox);
  n.place(kNameLabel, makeLabel(7903), 0, 0);
  iName = n.place(kNameEntryField, new QLineEdit, 1, 0);
  iName->setMaxLength(80);
  n.place(kDescriptionLabel, makeLabel(7906), 0, 1)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  iDescription = n.place(kDescriptionMultiLineEdit, new QPlainTextEdit, 1, 1);
  iDescription->setMinimumSize(229, 100);
  limitText(iDescription, 2000);
  // A tab stop like every other field: Tab leaves it rather than typing a tab.
  iDescription->setTabChangesFocus(true);
  n.fixedColumn(0, 90).expandColumn(1).expandRow(1);
  auto* statusBox = g.place(kStatusGroupBox, makeGroupBox(7904), 0, 1);
  GridPlacer s(statusBox);
  s.place(kStateLabel, makeLabel(7905), 0, 0);
  iState = s.place(kStateStaticText, new QLabel, 1, 0);
  iStatus = s.place(kStatusStaticText, new QLabel, 1, 1);
  s.fixedColumn(0, 90).expandColumn(1);
  auto* viewBox = g.place(kViewGroupBox, makeGroupBox(7907), 0, 2);
  GridPlacer v(viewBox);
  iShow = v.place(kShowRadioButton, makeRadioButton(7908), 0, 0);
  iHide = v.place(kHideRadioButton, makeRadioButton(7909), 1, 0);
  v.expandColumn(1);
  g.expandRow(0);
  return page;
}

QWidget* StorageNetworkProperties::buildHostsPage() {
  auto* page = new QWidget;
  GridPlacer g(page);
  setControlId(page, kHostsCanvas);
  auto* hostsBox = g.place(kHostsGroupBox, makeGroupBox(7911), 0, 0);
  GridPlacer h(hostsBox);
  h.place(kHostsImage, image(50), 0, 0);
  iHosts = h.place(kHostsListBox, multiList(), 1, 0, 1, 3);
  iHostSelectAll = h.place(kHostSelectAllPushButton, sideButton(7913), 2, 0);
  iHostProperties = h.place(kHostPropertiesButton, sideButton(7915), 2, 1);
  h.expandColumn(1).expandRow(2);
  auto* adaptersBox = g.place(kAdaptersGroupBox, makeGroupBox(7912), 0, 1);
  GridPlacer a(adaptersBox);
  a.place(kAdaptersImage, image(27), 0, 0);
  iAdapters = a.place(kAdapterListBox, multiList(), 1, 0, 1, 3);
  iAdapterSelectAll = a.place(kAdapterSelectAllButton, sideButton(7914), 2, 0);
  iHighlight = a.place(kAdapterHighlightButton, sideButton(7916), 2, 1);
  a.expandColumn(1).expandRow(2);
  g.expandRow(0).expandRow(1, 1);
  return page;
}

QWidget* StorageNetworkProperties::buildLogicalDisksPage() {
  auto* page = new QWidget;
  GridPlacer g(page);
  setControlId(page, kLogicalDisksCanvas);
  auto* box = g.place(kLogicalDisksGroupBox, makeGroupBox(7918), 0, 0);
  GridPlacer d(box);
  d.place(kLogicalDisksImage, image(59), 0, 0);
  iLogicalDisks = d.place(kLogicalDiskListBox, multiList(), 1, 0, 1, 3);
  iLogicalDiskSelectAll = d.place(kPhysicalDiskSelectAllButton1, sideButton(7920), 2, 0);
  iLogicalDiskProperties = d.place(kLogicalDiskPropertiesButton, sideButton(7919), 2, 1);
  d.expandColumn(1).expandRow(2);
  g.expandRow(0);
  return page;
}

std::vector<ConnectionRow> StorageNetworkProperties::makeConnections() {
  NetworkPropertiesMediator& m = iMediator;
  const auto clicked = [](QPushButton* b) { return signalOf(b, &QPushButton::clicked); };
  const auto selection = [](QListWidget* l) {
    return signalOf(l, &QListWidget::itemSelectionChanged);
  };
  const std::string to = "(ready) to NetworkPropertiesMediator1(";
  const std::string ok = "OKButton(buttonClickEvent) to ";
  const std::string host = "hostPropertiesButton(buttonClickEvent) to ";
  return {
      {0, "CancelButton(buttonClickEvent) to FrameWindow(close)", clicked(iCancel),
       [this] { reject(); }},
      {5, "HostSelectAllPushButton(buttonClickEvent) to HostsListBox(selectAll)",
       clicked(iHostSelectAll), [this] { iHosts->selectAll(); }},
      {6, "AdapterSelectAllButton(buttonClickEvent) to AdapterListBox(selectAll)",
       clicked(iAdapterSelectAll), [this] { iAdapters->selectAll(); }},
      {7, "(ready) to NameEntryField(setFocus)", ready(), [this] { iName->setFocus(); }},
      {8, to + "nameEntryFieldPtr)", ready(), [&m, this] { m.nameEntryFieldPtr = iName; }},
      {10, to + "descriptionMultiLineEditPtr)", ready(),
       [&m, this] { m.descriptionMultiLineEditPtr = iDescription; }},
      {12, to + "statusStaticTextPtr)", ready(), [&m, this] { m.statusStaticTextPtr = iStatus; }},
      {14, to + "showRadioButtonPtr)", ready(), [&m, this] { m.showRadioButtonPtr = iShow; }},
      {16, to + "hideRadioButtonPtr)", ready(), [&m, this] { m.hideRadioButtonPtr = iHide; }},
      {18, to + "hostListBoxPtr)", ready(), [&m, this] { m.hostListBoxPtr = iHosts; }},
      {20, to + "hostPropertiesButtonPtr)", ready(),
       [&m, this] { m.hostPropertiesButtonPtr = iHostProperties; }},
      {22, to + "adapterListBoxPtr)", ready(), [&m, this] { m.adapterListBoxPtr = iAdapters; }},
      {24, to + "adapterHighlightButtonPtr)", ready(),
       [&m, this] { m.adapterHighlightButtonPtr = iHighlight; }},
      {28, to + "logicalDiskListBoxPtr)", ready(),
       [&m, this] { m.logicalDiskListBoxPtr = iLogicalDisks; }},
      {30, to + "logicalDiskPropertiesButtonPtr)", ready(),
       [&m, this] { m.logicalDiskPropertiesButtonPtr = iLogicalDiskProperties; }},
      {47, to + "facadePtr)", ready(), [&m, this] { m.facadePtr = iFacade; }},
      {39, to + "planMode)", ready(), [&m, this] { m.planMode = planModeFlag.state(); }},
      {55, to + "notebookPtr)", ready(), [&m, this] { m.notebookPtr = iNotebook; }},
      {41, "CancelButton(buttonClickEvent) to NetworkPropertiesMediator1(undoHighlights)",
       clicked(iCancel), [&m] { m.undoHighlights(); }},
      {43, ok + "NetworkPropertiesMediator1(updateName)", clicked(iOk), [&m] { m.updateName(); }},
      {42, ok + "NetworkPropertiesMediator1(updateDescription)", clicked(iOk),
       [&m] { m.updateDescription(); }},
      {44, ok + "NetworkPropertiesMediator1(viewNetwork)", clicked(iOk),
       [&m, this] { m.viewNetwork(iShow->isChecked()); }},
      {40, ok + "FrameWindow(close)", clicked(iOk), [this] { accept(); }},
      {59, host + "OKButton(disableDefault)", clicked(iHostProperties),
       [this] { iOk->setDefault(false); }},
      {46, host + "NetworkPropertiesMediator1(showHostProperties)", clicked(iHostProperties),
       [&m] { m.showHostProperties(); }},
      {57,
       "AdapterHighlightButton(buttonClickEvent) to "
       "NetworkPropertiesMediator1(highlightSelectedAdapters)",
       clicked(iHighlight), [&m] { m.highlightSelectedAdapters(); }},
      {58, "HostsListBox(selection) to NetworkPropertiesMediator1(setHostSelect)",
       selection(iHosts), [&m] { m.setHostSelect(); }},
      {60, "LogicalDiskListBox(selection) to NetworkPropertiesMediator1(setLogicalDiskSelect)",
       selection(iLogicalDisks), [&m] { m.setLogicalDiskSelect(); }},
      {51,
       "LogicalDiskPropertiesButton(buttonClickEvent) to "
       "NetworkPropertiesMediator1(showLogicalDiskProperties)",
       clicked(iLogicalDiskProperties), [&m] { m.showLogicalDiskProperties(); }},
      {67, to + "NetworkPropertiesWindowPtr)", ready(),
       [&m, this] { m.NetworkPropertiesWindowPtr = this; }},
      {70, host + "OKButton(default)", clicked(iHostProperties), [this] { iOk->setDefault(true); }},
      {61, "AdapterListBox(selection) to NetworkPropertiesMediator1(setAdapterSelect)",
       selection(iAdapters), [&m] { m.setAdapterSelect(); }},
      {90, "PhysicalDiskSelectAllButton1(buttonClickEvent) to LogicalDiskListBox(selectAll)",
       clicked(iLogicalDiskSelectAll), [this] { iLogicalDisks->selectAll(); }},
      {81, to + "stateStaticTextPtr)", ready(), [&m, this] { m.stateStaticTextPtr = iState; }},
      {36, to + "initMediator)", ready(), [&m] { m.initMediator(); }},
  };
}

void showNetworkProperties(NetworkCanvas& canvas, const std::string& networkName, QWidget* owner) {
  ITrace::write(" Create property facade for network: " + networkName);
  std::unique_ptr<NetworkPropertiesFacade> facade;
  try {
    facade = std::make_unique<NetworkPropertiesFacade>(canvas, networkName);
  } catch (const IException&) {
    ITrace::write(" Could not create network properties facade object.");
    showMessage(owner, 18400, resourceText(18401));
    return;
  }
  // A refused name opens the window again on the same facade; any other close ends it.
  do {
    ITrace::write(" Creating/initing NetPropertiesWindow");
    facade->nameChangeFailed = false;
    StorageNetworkProperties window(owner);
    window.setNetworkPropertiesFacade1This(facade.get());
    window.planModeFlag.setState(canvas.planMode());
    ITrace::write(" Initialize StorageNetworkProperties ");
    window.initializePart();
    ITrace::write(" Show StorageNetworkProperties ");
    runModal(window, owner, 1);
  } while (facade->nameChangeFailed);
}

}  // namespace kovra
