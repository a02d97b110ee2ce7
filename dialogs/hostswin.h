#pragma once
// The hosts window of a management set (window 4500): the set's host names, Add (the typed name,
// qualified with the chosen domain and validated; Enter in the name field too, and OK adds a name
// still typed), Delete, and the kind of discovery that OK asks for. Hosts are added at once
// through the HostsOwner and deleted only when the opener applies the mediator's deletions after
// OK; the opener reads oKPressed, the full-discovery choice and the mediator's added hosts after
// the run, and takes them out again on Cancel (rollBackHosts). A double click on a host opens its
// properties through the opener's host opener, when one is set. A typed name is checked with its
// agent in the background: the name field is emptied at once for the next name, the list and
// Delete are off while answers are due, and the names are added (or their refusals shown) in the
// order typed as the answers come; OK pressed while names are typed or checked closes the window
// only once they are all added. GUI thread.

#include <QLabel>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/base/builder.h"
#include "dialogs/facades/hostsmed.h"

class QListWidget;
class QLineEdit;
class QComboBox;
class QRadioButton;

namespace kovra {

class MSHostsWin : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 4500;
  enum Control {
    kHostsLabel = 4501,
    kHostsList,
    kNameLabel,
    kNameField,
    kDomainLabel,
    kDomainCombo,
    kAddButton,
    kDeleteButton,
    kDiscoveryGroup,
    kFullRadio,
    kTopologyRadio,
    kOkButton,
    kCancelButton
  };
  static QString defaultTitle() { return qtext(7400); }

  MSHostsWin(HostsOwner& hostsOwner, QWidget* owner, const QString& title = defaultTitle());
  ~MSHostsWin() override;

  MSHostsMediator& mediator() { return iMediator; }
  // True only when OK closed the window.
  IBool& oKPressed = addBoolPart();
  bool fullDiscoverSelected() const;
  // What a double click on a host does: shows that host's properties over this window.
  void setHostOpener(std::function<void(const std::string&, QWidget*)> open) {
    iOpenHost = std::move(open);
  }
  // Whether a typed name's check is still waiting for its agent (or for an earlier name's).
  bool checking() const { return iChecking; }

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  void initMediator();
  void fillHosts();
  void addHost();
  // Starts the check of the typed name; with thenOk, OK follows once the name is added.
  void checkTypedHost(bool thenOk);
  void hostChecked(int number, const std::string& name, const std::exception_ptr& failure);
  void setChecking(bool checking);
  void showAdded(const std::string& added);
  void nameTyped();
  void addTypedHost();
  void deleteHost();
  void hostSelected();
  std::string selectedHost() const;
  void updateDelete();
  void openHost();

  HostsOwner& iHostsOwner;
  MSHostsMediator iMediator;
  QListWidget* iHosts;
  QLineEdit* iName;
  QComboBox* iDomain;
  QPushButton* iAdd;
  QPushButton* iDelete;
  QRadioButton* iFull;
  QRadioButton* iTopology;
  QPushButton* iOk;
  QPushButton* iCancel;
  std::function<void(const std::string&, QWidget*)> iOpenHost;
  // Where a check's answer goes: this window while it lives.
  struct Reply;
  std::shared_ptr<Reply> iReply;
  // The names typed whose answers are not yet in the list, in the order typed.
  struct PendingCheck {
    int number = 0;
    std::string typed;
    bool answered = false;
    std::string checked;
    std::exception_ptr failure;
  };
  std::deque<PendingCheck> iChecks;
  int iLastCheck = 0;
  bool iChecking = false;
  bool iOkAfterCheck = false;
};

}  // namespace kovra
