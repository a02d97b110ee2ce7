#include "dialogs/netnav.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

#include "canvas/canvas.h"
#include "dialogs/base/modal.h"
#include "dialogs/props/netprops.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// The management set's notifications after which the networks may differ.
bool changesNetworks(const INotificationId& id) {
  return id == NetworkImages::processingCompleteId ||
         id == NetworkImages::processingCompleteWithEventsId ||
         id == NetworkImages::topologyEventId || id == NetworkImages::hostLostId ||
         id == NetworkImages::logicalDiskEventId || id == NetworkImages::errorLogEventId ||
         id == NetworkImages::networkChangedId || id == NetworkImages::versionMismatchId;
}

std::string columnText(const NetworkContainerObject& row, const std::string& column) {
  if (column == "Name") return row.name;
  if (column == "State") return row.networkStatus;
  if (column == "Status") return row.statusText;
  return row.displayText;
}

bool holds(const StringColl& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The row pictures: in step with the last discovery, and not.
struct IconRow {
  int inSync, outOfSync;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The mediator

NetworkNavigatorMediator::~NetworkNavigatorMediator() { stopObserving(); }

void NetworkNavigatorMediator::enableButtons(bool on) {
  for (QPushButton* b :
       {highlightButtonPtr, propertiesButtonPtr, showButtonPtr, hideButtonPtr, deleteButtonPtr})
    b->setEnabled(on);
}

void NetworkNavigatorMediator::initMediator() {
  IASSERT(canvasPtr != nullptr);
  iHandling = true;
  enableButtons(false);
  buildColumns();
  if (canvasPtr->managementSet().isOpened()) refreshNetworkList();
  iPropertiesShowing = false;
  // From now until the window closes the list follows the management set.
  startObserving();
}

void NetworkNavigatorMediator::startObserving() {
  if (iWatch.watching()) return;
  iWatch.start(canvasPtr->managementSet(), networkNavigatorWindowPtr, changesNetworks,
               [this] { refreshNetworkList(); });
}

void NetworkNavigatorMediator::stopObserving() { iWatch.stop(); }

void NetworkNavigatorMediator::closeNavigator() {
  stopObserving();
  iHandling = false;
}

void NetworkNavigatorMediator::buildColumns() {
  iColumns = {"Name", "State"};
  if (!planMode) iColumns.push_back("Status");
  iColumns.push_back("Display");
  QTreeWidget* list = networkContainerControlPtr;
  QStringList headings{list->headerItem()->text(0)};
  for (const std::string& c : iColumns) headings << QString::fromStdString(c);
  list->setColumnCount(static_cast<int>(headings.size()));
  list->setHeaderLabels(headings);
  for (std::size_t i = 0; i < iColumns.size(); ++i)
    list->setColumnWidth(static_cast<int>(i) + 1, 100);
}

Network* NetworkNavigatorMediator::findNetwork(const std::string& name) const {
  try {
    return canvasPtr->managementSet().network(name);
  } catch (const IException&) {
    return nullptr;  // gone since the list was built
  }
}

int NetworkNavigatorMediator::networkIconId(Network& network) const {
  if (planMode) return 9301;
  const bool inSync = network.updateSync();
  const NetState& s = network.state();
  IconRow row{9301, 9301};
  if (s.iMissing) {
    row = {9321, 9323};
  } else if (s.iSuspect && s.iNetState == SC_Good) {
    row = {9329, 9331};
  } else {
    switch (s.iNetState) {
      case SC_Good:
        row = {9301, 9303};
        break;
      case SC_Broken:
        row = {9305, 9307};
        break;
      case SC_Changed:
        row = {9309, 9311};
        break;
      case SC_Degraded:
      case SC_Exposed:
      case SC_Unknown:
      case SC_Attention:
        row = {9313, 9315};
        break;
      case SC_Offline:
        row = {9325, 9327};
        break;
      default:
        break;
    }
  }
  return inSync ? row.inSync : row.outOfSync;
}

void NetworkNavigatorMediator::refreshNetworkList() {
  if (!iHandling) return;
  ++iRebuilds;
  QTreeWidget* list = networkContainerControlPtr;
  // The program's own filling: no selection signal reaches the connections.
  QSignalBlocker quiet(list);
  iSelectedNets.clear();
  for (QTreeWidgetItem* item : list->selectedItems()) {
    const int at = list->indexOfTopLevelItem(item);
    if (at >= 0 && static_cast<std::size_t>(at) < iRows.size())
      iSelectedNets.push_back(iRows[static_cast<std::size_t>(at)].name);
  }
  list->clear();
  iRows.clear();

  NetworkImages& set = canvasPtr->managementSet();
  if (set.isOpened()) {
    const StringColl visible = canvasPtr->visibleNetworkNames();
    // The default network is left out while it holds nothing but logical disks and buses.
    for (Network* network : set.networks()) {
      NetworkContainerObject row;
      row.name = network->name();
      row.isHidden = !holds(visible, row.name);
      row.displayText = row.isHidden ? "Hidden" : "Visible";
      row.networkStatus = network->state().summaryText();
      network->syncText(row.statusText);
      row.icon = networkIconId(*network);
      row.missing = network->state().iMissing != 0;
      row.isDefault = network == set.defaultNetwork();
      iRows.push_back(std::move(row));
    }
  }
  for (const NetworkContainerObject& row : iRows) {
    auto* item = new QTreeWidgetItem(list);
    const QImage image = networkNavigatorWindowPtr->picture(row.icon);
    if (!image.isNull()) item->setIcon(0, QIcon(QPixmap::fromImage(image)));
    for (std::size_t c = 0; c < iColumns.size(); ++c) {
      const QString text = QString::fromStdString(columnText(row, iColumns[c]));
      item->setText(static_cast<int>(c) + 1, text);
      item->setToolTip(static_cast<int>(c) + 1, text);  // the whole text where the cell cuts it
    }
    if (holds(iSelectedNets, row.name)) item->setSelected(true);
  }
  fitColumns(list);
  list->viewport()->update();
  // The buttons follow the rows selected again, which may now be fewer or in another state:
  // the user goes on with the same rows without picking them anew.
  networkSelection();
}

void NetworkNavigatorMediator::networkSelection() {
  std::size_t n = 0;
  bool allMissing = true, allHidden = true, allVisible = true, defaultSelected = false;
  QTreeWidget* list = networkContainerControlPtr;
  for (QTreeWidgetItem* item : list->selectedItems()) {
    const int at = list->indexOfTopLevelItem(item);
    if (at < 0 || static_cast<std::size_t>(at) >= iRows.size()) continue;
    const NetworkContainerObject& row = iRows[static_cast<std::size_t>(at)];
    ++n;
    allMissing = allMissing && row.missing;
    allHidden = allHidden && row.isHidden;
    allVisible = allVisible && !row.isHidden;
    defaultSelected = defaultSelected || row.isDefault;
  }
  if (n == 0) {
    enableButtons(false);
    return;
  }
  const bool up = iPropertiesShowing;
  highlightButtonPtr->setEnabled(true);
  propertiesButtonPtr->setEnabled(n == 1 && !up);
  // A live network is deleted from the drawing only once discovery no longer finds it.
  deleteButtonPtr->setEnabled(!up && (planMode || allMissing));
  showButtonPtr->setEnabled(!allVisible && !up);
  hideButtonPtr->setEnabled(!allHidden && !(planMode && defaultSelected) && !up);
}

StringColl NetworkNavigatorMediator::selectedNames(
    const std::function<bool(const NetworkContainerObject&)>& which) const {
  StringColl names;
  QTreeWidget* list = networkContainerControlPtr;
  // In list order, whatever order the user picked them in.
  for (int k = 0; k < list->topLevelItemCount(); ++k) {
    if (!list->topLevelItem(k)->isSelected()) continue;
    if (static_cast<std::size_t>(k) >= iRows.size()) break;
    const NetworkContainerObject& row = iRows[static_cast<std::size_t>(k)];
    if (which(row)) names.push_back(row.name);
  }
  return names;
}

void NetworkNavigatorMediator::endAction() {
  enableButtons(false);
  refreshNetworkList();  // the buttons then follow the selection kept by name
}

void NetworkNavigatorMediator::highlightButtonPressed() {
  std::vector<Network*> networks;
  for (const std::string& name : selectedNames([](const auto&) { return true; }))
    if (Network* network = findNetwork(name)) networks.push_back(network);
  canvasPtr->highlightNetworks(networks);
  endAction();
}

void NetworkNavigatorMediator::showButtonPressed() {
  StringColl names;
  for (const std::string& name : selectedNames([](const auto& r) { return r.isHidden; }))
    if (findNetwork(name)) names.push_back(name);
  canvasPtr->addToShowList(names);
  endAction();
}

void NetworkNavigatorMediator::hideButtonPressed() {
  for (const std::string& name : selectedNames([](const auto& r) { return !r.isHidden; }))
    if (Network* network = findNetwork(name)) canvasPtr->hideNetwork(*network);
  endAction();
}

void NetworkNavigatorMediator::deleteButtonPressed() {
  // Names first: each delete asks, and while the question is up the set may change and the
  // list be rebuilt.
  const StringColl names = selectedNames([](const auto&) { return true; });
  stopObserving();
  for (const std::string& name : names) {
    Network* network = findNetwork(name);
    if (!network) continue;
    try {
      canvasPtr->deleteNetwork(*network);
    } catch (const IException&) {
      // This one stays; the others are still deleted.
    }
  }
  startObserving();
  endAction();
}

void NetworkNavigatorMediator::propertiesButtonPressed() {
  ITrace::write("NetworkNavigatorMediator::propertiesButtonPressed()");
  const StringColl names = selectedNames([](const auto&) { return true; });
  if (names.empty()) return;
  iPropertiesShowing = true;
  enableButtons(false);
  struct Down {
    bool& showing;
    ~Down() { showing = false; }
  } down{iPropertiesShowing};
  // Opened by name: the facade reads the network as the set holds it now.
  networkNavigatorWindowPtr->openProperties(names.front());
  iPropertiesShowing = false;
  refreshNetworkList();
}

// ---------------------------------------------------------------------------------------------
// The window

NetworkNavigator::NetworkNavigator(QWidget* owner, const QString& title)
    : BuilderWindow("NetworkNavigator", kWindowId, owner, title) {
  GridPlacer g(this, 6, 6);
  // Column 0 takes the surplus width: the buttons keep their size and stay at the right.
  iList = g.place(kNetworkList, new QTreeWidget, 0, 0, 6);
  iDelete = g.place(kDeleteButton, makeButton(8501), 1, 1);
  iShow = g.place(kShowButton, makeButton(8507), 2, 1);
  iHide = g.place(kHideButton, makeButton(8502), 3, 1);
  iHighlight = g.place(kHighlightButton, makeButton(8509), 4, 1);
  iProperties = g.place(kPropertiesButton, makeButton(8503), 5, 1);
  iClose = g.place(kCloseButton, makeButton(8508), 4, 2);
  iHelp = g.place(kHelpButton, makeButton(8506), 5, 2);
  g.expandColumn(0).expandRow(0);
  for (int c = 1; c <= 5; ++c) g.grid()->setColumnMinimumWidth(c, 70);
  for (QPushButton* b : {iDelete, iShow, iHide, iHighlight, iProperties, iHelp})
    b->setAutoDefault(false);
  iClose->setDefault(true);
  iProperties->setMinimumSize(54, 24);
  iHelp->setMinimumSize(54, 24);

  iList->setRootIsDecorated(false);
  iList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  iList->setHeaderLabels({qtext(8505)});
  iList->setColumnWidth(0, 32);
  iList->setAccessibleName(qtext(8504));
  iList->setToolTip(qtext(8504));
  iList->setMinimumSize(292, 136);
  iList->setIconSize(QSize(32, 32));

  setSizeGripEnabled(true);
  setMinimumSize(400, 160);
  resize(408, 377);
}

NetworkNavigator::~NetworkNavigator() {
  // The mediator stops observing the set before the controls go.
  iMediator.closeNavigator();
}

void NetworkNavigator::openProperties(const std::string& networkName) {
  if (iPropertiesOpener) {
    iPropertiesOpener(networkName);
    return;
  }
  if (iNetworkCanvas) showNetworkProperties(*iNetworkCanvas, networkName, this);
}

void NetworkNavigator::done(int result) {
  // The frame's close is told once, however the window closes.
  if (!iClosing) {
    iClosing = true;
    Q_EMIT closing();
  }
  BuilderWindow::done(result);
}

std::vector<ConnectionRow> NetworkNavigator::makeConnections() {
  NetworkNavigatorMediator& m = iMediator;
  const auto clicked = [](QPushButton* b) { return signalOf(b, &QPushButton::clicked); };
  const std::string to = "(ready) to NetworkNavigatorMediator1(";
  return {
      {0, to + "CanvasPtr)", ready(), [&m, this] { m.canvasPtr = iCanvas; }},
      {2, to + "DeleteButtonPtr)", ready(), [&m, this] { m.deleteButtonPtr = iDelete; }},
      {6, to + "PropertiesButtonPtr)", ready(),
       [&m, this] { m.propertiesButtonPtr = iProperties; }},
      {8, to + "NetworkContainerControlPtr)", ready(),
       [&m, this] { m.networkContainerControlPtr = iList; }},
      {10, to + "NetworkNavigatorWindowPtr)", ready(),
       [&m, this] { m.networkNavigatorWindowPtr = this; }},
      {13, to + "planMode)", ready(), [&m, this] { m.planMode = planModeThis.state() != 0; }},
      {15, "PushButton1(buttonClickEvent) to NetworkNavigatorMediator1(deleteButtonPressed)",
       clicked(iDelete), [&m] { m.deleteButtonPressed(); }},
      {17, "PushButton12(buttonClickEvent) to NetworkNavigatorMediator1(propertiesButtonPressed)",
       clicked(iProperties), [&m] { m.propertiesButtonPressed(); }},
      {18, "VBContainerControl1(selectEvent) to NetworkNavigatorMediator1(networkSelection)",
       signalOf(iList, &QTreeWidget::itemSelectionChanged), [&m] { m.networkSelection(); }},
      {19, to + "AppWindowPtr)", ready(), [&m, this] { m.appWindowPtr = iAppWindow; }},
      {21, to + "HideButtonPtr)", ready(), [&m, this] { m.hideButtonPtr = iHide; }},
      {31, to + "ShowButtonPtr)", ready(), [&m, this] { m.showButtonPtr = iShow; }},
      {28, to + "HighlightButtonPtr)", ready(), [&m, this] { m.highlightButtonPtr = iHighlight; }},
      {12, to + "initMediator)", ready(), [&m] { m.initMediator(); }},
      {23, "PushButton111(buttonClickEvent) to NetworkNavigatorMediator1(showButtonPressed)",
       clicked(iShow), [&m] { m.showButtonPressed(); }},
      {33, "PushButton11(buttonClickEvent) to NetworkNavigatorMediator1(hideButtonPressed)",
       clicked(iHide), [&m] { m.hideButtonPressed(); }},
      {24, "FrameWindow(closeEvent) to NetworkNavigatorMediator1(closeNavigator)",
       signalOf(this, &NetworkNavigator::closing), [&m] { m.closeNavigator(); }},
      {25, "PushButton122(buttonClickEvent) to FrameWindow(close)", clicked(iClose),
       [this] { accept(); }},
      {40, "PushButton123(buttonClickEvent) to NetworkNavigatorMediator1(highlightButtonPressed)",
       clicked(iHighlight), [&m] { m.highlightButtonPressed(); }},
      {41, "PushButton13(buttonClickEvent) to FrameWindow(help)", clicked(iHelp),
       [this] { requestHelp(windowId()); }},
  };
}

}  // namespace kovra
