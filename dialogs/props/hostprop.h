#pragma once
// The host properties notebook (window 4501): what the HostPropertiesFacade read of one host,
// on a general page and one list page each for its adapters, logical disks and disks. The window
// shows and changes nothing else; the opener keeps the facade, for longer than the window. While
// open, the host's names that come later from the resolver (told on another thread) are read
// again on the GUI thread, by a call addressed through a QPointer. GUI thread.

#include <memory>
#include <string>

#include "dialogs/base/builder.h"

class QTabWidget;
class QListWidget;
class IFunctionObserver;

namespace kovra {

class HostPropertiesFacade;
class NetworkImages;

class HostPropertiesWindow : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 4501;
  enum Control {
    kNotebook = 4502,
    kNameLabel,
    kName,
    kShortNameLabel,
    kShortName,
    kDomainLabel,
    kDomain,
    kAddressLabel,
    kAddress,
    kTypeLabel,
    kType,
    kStateLabel,
    kState,
    kAdapters,
    kLogicalDisks,
    kDisks,
    kOkButton
  };
  static QString defaultTitle() { return qtext(7500); }

  explicit HostPropertiesWindow(QWidget* owner, const QString& title = defaultTitle());
  ~HostPropertiesWindow() override;

  void setHostPropertiesFacade(HostPropertiesFacade* facade) { iFacade = facade; }
  HostPropertiesFacade* hostPropertiesFacade() const { return iFacade; }
  IBool& planMode = addBoolPart();

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  void initMediator();
  void showNames();
  void namesCame();

  HostPropertiesFacade* iFacade = nullptr;
  std::unique_ptr<IFunctionObserver> iNamesWatch;
  QTabWidget* iNotebook;
  QLabel *iName, *iShortName, *iDomain, *iAddress, *iType, *iState;
  QListWidget *iAdapters, *iLogicalDisks, *iDisks;
  QWidget* iLogicalDisksPage;
  QPushButton* iOk;
};

// Opens the host's properties over owner: a host the set does not know shows the failure box.
void showHostProperties(NetworkImages& set, const std::string& hostName, QWidget* owner);

}  // namespace kovra
