#pragma once
// The view networks window (window 18450): the networks of the open set in two lists, hidden on
// the left and shown on the right, with a button between them for each way; the selected names
// move. The mediator fills the lists from the names it is given and records which names changed
// sides (networksToHide, networksToView); in plan mode the set's default network stays shown and
// a message says why. The window changes nothing itself: after the run the opener reads okPressed
// and the two lists and acts on them. GUI thread.

#include <string>

#include "dialogs/base/builder.h"
#include "model/fwd.h"

class QListWidget;
class QToolButton;

namespace kovra {

class ViewNetMediator {
 public:
  // Handed over by the window's ready connections.
  QListWidget* hideListBoxPtr = nullptr;
  QListWidget* viewListBoxPtr = nullptr;
  // Handed in by the opener before initializePart (not owned).
  const StringColl* hiddenNetworks = nullptr;
  const StringColl* visibleNetworks = nullptr;

  void setPlanMode(bool planMode) { iPlanMode = planMode; }
  void setOwner(QWidget* owner) { iOwner = owner; }

  // Names moved to the hidden list that were not hidden at the start, and names moved to the
  // shown list that were not shown, each in the order it last changed sides.
  const StringColl& networksToHide() const { return iNetworksToHide; }
  const StringColl& networksToView() const { return iNetworksToView; }

  void initMediator();
  // The names selected in the hidden list go to the shown list.
  void viewNetworks();
  // The names selected in the shown list go to the hidden list (not the default network of a
  // plan, which stays, with one message after the others moved).
  void hideNetworks();

 private:
  StringColl iNetworksToHide, iNetworksToView;
  bool iPlanMode = false;
  QWidget* iOwner = nullptr;
};

class ViewNetworksWin : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 18450;
  enum Control {
    kGroupBox1 = 18451,
    kStaticText1,
    kStaticText2,
    kHideListBox,
    kViewListBox,
    kMultiCellCanvas2,
    kViewButton,
    kHideButton,
    kMultiCellCanvas3,
    kOKButton,
    kCancelButton,
    kPushButton3,  // Help
    kClientCanvas = 32776
  };
  static QString defaultTitle() { return qtext(18450); }

  explicit ViewNetworksWin(QWidget* owner, const QString& title = defaultTitle());

  // Exposed attributes.
  ViewNetMediator& viewNetworksMediator() { return iMediator; }
  IBool& okPressed = addBoolPart();
  IBool& planMode = addBoolPart();

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  ViewNetMediator iMediator;
  QListWidget *iHideList, *iViewList;
  QToolButton *iViewButton, *iHideButton;
  QPushButton *iOk, *iCancel, *iHelp;
};

}  // namespace kovra
