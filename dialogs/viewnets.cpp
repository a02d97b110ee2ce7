#include "dialogs/viewnets.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "dialogs/base/helpreq.h"
#include "dialogs/base/modal.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

bool holds(const StringColl* names, const std::string& name) {
  return names && std::find(names->begin(), names->end(), name) != names->end();
}

bool holds(const StringColl& names, const std::string& name) { return holds(&names, name); }

void remove(StringColl& names, const std::string& name) {
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

// Whether the list shows an item with exactly this text (letter case heeded).
bool shows(const QListWidget* list, const QString& text) {
  for (int k = 0; k < list->count(); ++k)
    if (list->item(k)->text() == text) return true;
  return false;
}

void addName(QListWidget* list, const std::string& name) {
  ITrace::write(" Adding Network " + name);
  list->addItem(QString::fromStdString(name));
}

// The first selected item in the list's order (not the order the user selected in).
QListWidgetItem* firstSelected(const QListWidget* list) {
  for (int k = 0; k < list->count(); ++k)
    if (list->item(k)->isSelected()) return list->item(k);
  return nullptr;
}

QListWidget* makeList() {
  auto* list = new QListWidget;
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setMinimumSize(176, 143);
  return list;
}

// A button without text: its arrow points to the list it moves names to.
QToolButton* makeMoveButton(QStyle::StandardPixmap arrow, std::uint32_t tip) {
  auto* button = new QToolButton;
  button->setIcon(button->style()->standardIcon(arrow));
  button->setIconSize(QSize(24, 24));
  button->setToolTip(qtext(tip));
  button->setAccessibleName(qtext(tip));
  button->setMinimumSize(40, 34);
  return button;
}

}  // namespace

void ViewNetMediator::initMediator() {
  ITrace::write("ViewNetMediator::initMediator()");
  ITrace::write(" Adding networks to HideListBox ");
  if (hiddenNetworks)
    for (const std::string& name : *hiddenNetworks) addName(hideListBoxPtr, name);
  ITrace::write(" Adding networks to ViewListBox ");
  if (visibleNetworks)
    for (const std::string& name : *visibleNetworks) addName(viewListBoxPtr, name);
  ITrace::write(" Done initing ");
}

void ViewNetMediator::viewNetworks() {
  ITrace::write("ViewNetMediator::viewNetworks()");
  while (QListWidgetItem* item = firstSelected(hideListBoxPtr)) {
    const QString text = item->text();
    const std::string name = text.toStdString();
    ITrace::write(" Will view network " + name);
    delete hideListBoxPtr->takeItem(hideListBoxPtr->row(item));
    if (!shows(viewListBoxPtr, text)) viewListBoxPtr->addItem(text);
    if (!holds(visibleNetworks, name) && !holds(iNetworksToView, name))
      iNetworksToView.push_back(name);
    remove(iNetworksToHide, name);
  }
}

void ViewNetMediator::hideNetworks() {
  ITrace::write("ViewNetMediator::hideNetworks()");
  bool keptDefault = false;
  while (QListWidgetItem* item = firstSelected(viewListBoxPtr)) {
    const QString text = item->text();
    const std::string name = text.toStdString();
    ITrace::write(" Will hide network " + name);
    if (iPlanMode && name == NetworkImages::kDefaultNetworkName) {
      keptDefault = true;
      item->setSelected(false);
      continue;
    }
    delete viewListBoxPtr->takeItem(viewListBoxPtr->row(item));
    if (!shows(hideListBoxPtr, text)) hideListBoxPtr->addItem(text);
    if (!holds(hiddenNetworks, name) && !holds(iNetworksToHide, name))
      iNetworksToHide.push_back(name);
    remove(iNetworksToView, name);
  }
  if (keptDefault)
    showMessage(iOwner, 18500,
                resourceText(18501) + NetworkImages::kDefaultNetworkName + resourceText(18502));
}

ViewNetworksWin::ViewNetworksWin(QWidget* owner, const QString& title)
    : BuilderWindow("ViewNetworksWin", kWindowId, owner, title) {
  GridPlacer g(this);
  auto* group = g.place(kGroupBox1, makeGroupBox(18451), 0, 0);
  GridPlacer inside(group);
  inside.place(kStaticText1, makeLabel(18452), 0, 0);
  inside.place(kStaticText2, makeLabel(18453), 2, 0);
  iHideList = inside.place(kHideListBox, makeList(), 0, 1);
  iViewList = inside.place(kViewListBox, makeList(), 2, 1);
  auto* moves = new QWidget;
  GridPlacer between(moves, 0);
  iViewButton = between.place(kViewButton, makeMoveButton(QStyle::SP_ArrowRight, 18455), 0, 1);
  iHideButton = between.place(kHideButton, makeMoveButton(QStyle::SP_ArrowLeft, 18456), 0, 3);
  between.expandRow(0).expandRow(4).fixedRow(2, 8);
  inside.place(kMultiCellCanvas2, moves, 1, 1);
  inside.expandColumn(0).expandColumn(2).expandRow(1);

  auto* buttonRow = new QWidget;
  GridPlacer buttons(buttonRow, 0);
  iOk = buttons.place(kOKButton, makeButton(14002), 1, 0);
  iCancel = buttons.place(kCancelButton, makeButton(14001), 2, 0);
  iHelp = buttons.place(kPushButton3, makeButton(18454), 3, 0);
  for (QPushButton* b : {iOk, iCancel, iHelp}) b->setMinimumWidth(72);
  buttons.expandColumn(0);
  makeHelpRequest(iHelp);
  g.place(kMultiCellCanvas3, buttonRow, 0, 1);
  g.expandColumn(0).expandRow(0);
  resize(443, 296);
}

std::vector<ConnectionRow> ViewNetworksWin::makeConnections() {
  const std::string m = "ViewNetworksMediator(";
  return {
      {0, "CancelButton(buttonClickEvent) to FrameWindow(close)",
       signalOf(iCancel, &QPushButton::clicked), [this] { reject(); }},
      {26, "(ready) to OKButton(default)", ready(), [this] { iOk->setDefault(true); }},
      {18, "OKButton(buttonClickEvent) to okPressed(setTrue)", signalOf(iOk, &QPushButton::clicked),
       [this] { okPressed.setTrue(); }},
      {19, "OKButton(buttonClickEvent) to FrameWindow(close)", signalOf(iOk, &QPushButton::clicked),
       [this] { accept(); }},
      {20, "(ready) to okPressed(setFalse)", ready(), [this] { okPressed.setFalse(); }},
      {21, "(ready) to " + m + "hideListBoxPtr)", ready(),
       [this] { iMediator.hideListBoxPtr = iHideList; }},
      {33, "(ready) to " + m + "viewListBoxPtr)", ready(),
       [this] { iMediator.viewListBoxPtr = iViewList; }},
      {25, "(ready) to " + m + "initMediator)", ready(), [this] { iMediator.initMediator(); }},
      {10, "ViewButton(buttonClickEvent) to " + m + "viewNetworks)",
       signalOf(iViewButton, &QToolButton::clicked), [this] { iMediator.viewNetworks(); }},
      {11, "HideButton(buttonClickEvent) to " + m + "hideNetworks)",
       signalOf(iHideButton, &QToolButton::clicked), [this] { iMediator.hideNetworks(); }},
      {12, "(ready) to " + m + "setPlanMode)", ready(),
       [this] { iMediator.setPlanMode(planMode.state() != 0); }},
      {14, "(ready) to " + m + "setOwner)", ready(), [this] { iMediator.setOwner(this); }},
  };
}

}  // namespace kovra
