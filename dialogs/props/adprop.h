#pragma once
// The adapter properties window (window 3900) over the adapter properties interface (one adapter
// view, or a group standing for several): type with its description, port speed, RAID levels and
// cache sizes; the host and what that host calls the adapter; the state and the attribute
// listing; Refresh and Diagnostics. The ready connections set planMode true and fill the window
// for plan mode; the opener then sets planMode to its real value, and a change to false fills it
// for live mode. OK hands type, cache size and host to the interface. GUI thread.

#include "dialogs/base/builder.h"

class QComboBox;
class QPlainTextEdit;
class QListWidget;

namespace kovra {

class VAdapterPropertiesInterface;

class AdapterPropWin : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 3900;
  enum Control {
    kNotebook = 3901,
    kTypeLabel,
    kType,
    kDescriptionLabel,
    kDescription,
    kPortSpeedLabel,
    kPortSpeed,
    kCacheLabel,
    kCache,
    kRaidLabel,
    kRaid,
    kHostLabel,
    kHost,
    kNameLabel,
    kName,
    kStatusLabel,
    kStatus,
    kSlotLabel,
    kSlot,
    kUniqueIdLabel,
    kUniqueId,
    kStateLabel,
    kState,
    kRealStateLabel,
    kRealState,
    kAttributesLabel,
    kAttributes,
    kRefreshButton,
    kDiagnosticsButton,
    kOkButton,
    kCancelButton
  };
  static QString defaultTitle() { return qtext(7700); }

  explicit AdapterPropWin(QWidget* owner, const QString& title = defaultTitle());

  void setVAdapterPropertiesInterface(VAdapterPropertiesInterface* iface) { iIface = iface; }
  IBool& planMode = addBoolPart();

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  void fill(bool plan);
  // The fields that follow the type; byUser when the user chose it (not the window opening).
  void typeChosen(bool byUser);
  void hostChosen();
  void refresh();
  void diagnostics();
  void apply();

  VAdapterPropertiesInterface* iIface = nullptr;
  bool iPlan = true;
  QComboBox *iType, *iCache, *iHost;
  QPlainTextEdit *iDescription, *iAttributes;
  QListWidget* iRaid;
  QLabel *iPortSpeed, *iName, *iStatus, *iSlot, *iUniqueId, *iState, *iRealState;
  QPushButton *iRefresh, *iDiagnostics, *iOk, *iCancel;
};

}  // namespace kovra
