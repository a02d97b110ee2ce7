#pragma once
// The storage-network properties notebook (window 5900): one network's name, description,
// state and status and whether it is drawn; its hosts and adapters (select a host's adapters,
// highlight adapters on the drawing, open a host's properties); in live mode its logical disks
// (open one's properties). The mediator does the work through the NetworkPropertiesFacade,
// which the opener makes, sets before initializePart and keeps after the window. GUI thread.

#include <string>

#include "dialogs/base/builder.h"
#include "dialogs/props/netmed.h"

class QTabWidget;
class QLineEdit;

namespace kovra {

class StorageNetworkProperties : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 5900;
  enum Control {
    kNotebook = 5901,
    kGeneralCanvas,
    kNameGroupBox,
    kNameLabel,
    kStatusGroupBox,
    kStateLabel,
    kStatusStaticText,
    kNameEntryField,
    kDescriptionLabel,
    kDescriptionMultiLineEdit,
    kViewGroupBox,
    kShowRadioButton,
    kHideRadioButton,
    kStateStaticText,
    kHostsCanvas,
    kHostsGroupBox,
    kAdaptersGroupBox,
    kHostsImage,
    kAdaptersImage,
    kHostSelectAllPushButton,
    kAdapterSelectAllButton,
    kAdapterListBox,
    kHostsListBox,
    kHostPropertiesButton,
    kAdapterHighlightButton,
    kLogicalDisksCanvas,
    kLogicalDisksGroupBox,
    kLogicalDisksImage,
    kLogicalDiskListBox,
    kLogicalDiskPropertiesButton,
    kPhysicalDiskSelectAllButton1,
    kButtonCanvas,
    kOKButton,
    kCancelButton,
    kHelpButton,
    kClientCanvas = 32776
  };
  static QString defaultTitle() { return qtext(7900); }

  explicit StorageNetworkProperties(QWidget* owner, const QString& title = defaultTitle());

  // Exposed attribute: the facade shown (not owned), set before initializePart.
  void setNetworkPropertiesFacade1This(NetworkPropertiesFacade* facade) { iFacade = facade; }
  NetworkPropertiesFacade* networkPropertiesFacade1This() const { return iFacade; }
  IBool& planModeFlag = addBoolPart();

  NetworkPropertiesMediator& mediator() { return iMediator; }

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  QWidget* buildGeneralPage();
  QWidget* buildHostsPage();
  QWidget* buildLogicalDisksPage();

  NetworkPropertiesFacade* iFacade = nullptr;
  NetworkPropertiesMediator iMediator;
  QTabWidget* iNotebook;
  QLineEdit* iName;
  QPlainTextEdit* iDescription;
  QLabel *iStatus, *iState;
  QRadioButton *iShow, *iHide;
  QListWidget *iHosts, *iAdapters, *iLogicalDisks;
  QPushButton *iHostSelectAll, *iAdapterSelectAll, *iHostProperties, *iHighlight;
  QPushButton *iLogicalDiskProperties, *iLogicalDiskSelectAll;
  QPushButton *iOk, *iCancel, *iHelp;
};

// Opens the properties of the named network over owner: the facade is made first (a failure is
// shown and nothing opens), the window shown on it, and shown again for as long as the last
// window's new name was refused. Cancel ends it.
void showNetworkProperties(NetworkCanvas& canvas, const std::string& networkName, QWidget* owner);

}  // namespace kovra
