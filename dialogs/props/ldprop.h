#pragma once
// The logical-disk properties window (window 3800): what the LogDiskPropFacade read of one
// logical disk as one host names it, with Refresh (the disk asks its agents again while the
// gather window shows) and Identify (the member disks' lamps, switched off again when the window
// closes). The opener keeps the facade. GUI thread.

#include <string>

#include "dialogs/base/builder.h"
#include "dialogs/base/lamp.h"

class QListWidget;

namespace kovra {

class LogDiskPropFacade;
class NetworkImages;

class LogicalDiskPropWin : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 3800;
  enum Control {
    kNameLabel = 3801,
    kName,
    kHostLabel,
    kHost,
    kTypeLabel,
    kType,
    kRaidLabel,
    kRaid,
    kCapacityLabel,
    kCapacity,
    kStateLabel,
    kState,
    kRealStateLabel,
    kRealState,
    kAdaptersLabel,
    kAdapters,
    kDisksLabel,
    kDisks,
    kIdentifyButton,
    kRefreshButton,
    kOkButton
  };
  static QString defaultTitle() { return qtext(6900); }

  explicit LogicalDiskPropWin(QWidget* owner, const QString& title = defaultTitle());

  void setLogDiskPropFacade(LogDiskPropFacade* facade) { iFacade = facade; }
  LogDiskPropFacade* logDiskPropFacade() const { return iFacade; }

  void done(int result) override;

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  void initMediator();
  void identify();
  void switchLamps(bool on);
  void refresh();

  LogDiskPropFacade* iFacade = nullptr;
  IdentifyLamp iLamp{[this](bool on) { switchLamps(on); }};
  QLabel *iName, *iHost, *iType, *iRaid, *iCapacity, *iState, *iRealState;
  QListWidget *iAdapters, *iDisks;
  QPushButton *iIdentify, *iRefresh, *iOk;
};

// Opens the properties of the host's logical disk over owner; one whose full attributes have
// not been gathered yet is refreshed first. A disk the host does not serve shows the failure box.
void showLogicalDiskProperties(NetworkImages& set, const std::string& hostName,
                               const std::string& diskName, QWidget* owner);

}  // namespace kovra
