#include "dialogs/netlist.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/facades/netfac.h"
#include "dialogs/base/helpreq.h"
#include "dialogs/props/netprops.h"
#include "model/network/network.h"
#include "mset/netimage.h"

namespace kovra {

netListWindow::netListWindow(NetworkCanvas& canvas, QWidget* owner, const QString& title)
    : BuilderWindow("netListWindow", kWindowId, owner, title), iCanvas(canvas) {
  GridPlacer g(this);
  g.place(kNetworksLabel, makeLabel(7301), 0, 0, 3);
  iNetworks = g.place(kNetworks, new QListWidget, 0, 1, 3);
  iProperties = g.place(kPropertiesButton, makeButton(7302), 0, 2);
  iClose = g.place(kCloseButton, makeButton(7303), 1, 2);
  iHelp = g.place(kHelpButton, makeButton(7304), 2, 2);
  iClose->setDefault(true);
  makeHelpRequest(iHelp);
  g.expandRow(1);
  resize(324, 268);
}

std::vector<ConnectionRow> netListWindow::makeConnections() {
  return {
      {1, "(ready) to netListMediator1(initMediator)", ready(), [this] { fillNetworks(); }},
      {2, "ListBox1(selection) to netListMediator1(networkSelected)",
       signalOf(iNetworks, &QListWidget::itemSelectionChanged), [this] { networkSelected(); }},
      {3, "PushButton1(buttonClickEvent) to netListMediator1(showProperties)",
       signalOf(iProperties, &QPushButton::clicked), [this] { showProperties(); }},
      {4, "ListBox1(enterEvent) to netListMediator1(showProperties)",
       signalOf(iNetworks, &QListWidget::itemActivated), [this] { showProperties(); }},
      {5, "PushButton2(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iClose, &QPushButton::clicked), [this] { accept(); }},
  };
}

void netListWindow::fillNetworks() {
  StringColl names;
  for (const Network* network : iCanvas.managementSet().networks())
    names.push_back(network->name());
  fillList(iNetworks, names);
  networkSelected();
}

void netListWindow::networkSelected() {
  iProperties->setEnabled(iNetworks->selectedItems().size() == 1);
}

void netListWindow::showProperties() {
  const auto selected = iNetworks->selectedItems();
  if (selected.size() != 1) return;
  showNetworkProperties(iCanvas, selected.front()->text().toStdString(), this);
  fillNetworks();
}

}  // namespace kovra
