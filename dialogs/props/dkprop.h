#pragma once
// The disk properties window (window 4000) over the disk properties interface (one disk view, or
// a group standing for several): type with capacity, port speed and description; location; the
// hosts that see the disk and what each calls it; state and the attribute listing; Identify
// (switched off again when the window closes), Refresh and Diagnostics. planMode works as in the
// adapter window. OK hands type and location to the interface. GUI thread.

#include "dialogs/base/builder.h"
#include "dialogs/base/lamp.h"

class QComboBox;
class QPlainTextEdit;
class QLineEdit;

namespace kovra {

class VDiskInterfaceProxy;

class DiskPropWin : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 4000;
  enum Control {
    kNotebook = 4001,
    kTypeLabel,
    kType,
    kCapacityLabel,
    kCapacity,
    kPortSpeedLabel,
    kPortSpeed,
    kDescriptionLabel,
    kDescription,
    kLocationLabel,
    kLocation,
    kHostLabel,
    kHost,
    kNameLabel,
    kName,
    kStatusLabel,
    kStatus,
    kLogicalDiskLabel,
    kLogicalDisk,
    kPrimaryLabel,
    kPrimary,
    kSerialLabel,
    kSerial,
    kUniqueIdLabel,
    kUniqueId,
    kExternalLabelLabel,
    kExternalLabel,
    kStateLabel,
    kState,
    kRealStateLabel,
    kRealState,
    kUseLabel,
    kUse,
    kAttributesLabel,
    kAttributes,
    kIdentifyButton,
    kRefreshButton,
    kDiagnosticsButton,
    kOkButton,
    kCancelButton
  };
  static QString defaultTitle() { return qtext(7800); }

  explicit DiskPropWin(QWidget* owner, const QString& title = defaultTitle());

  void setVDiskProxy(VDiskInterfaceProxy* proxy) { iDisk = proxy; }
  IBool& planMode = addBoolPart();

  void done(int result) override;

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  void fill(bool plan);
  void typeChosen();
  void hostChosen();
  void identify();
  void switchLamp(bool on);
  void refresh();
  void diagnostics();
  void apply();

  VDiskInterfaceProxy* iDisk = nullptr;
  bool iPlan = true;
  IdentifyLamp iLamp{[this](bool on) { switchLamp(on); }};
  QComboBox *iType, *iHost;
  QLineEdit* iLocation;
  QPlainTextEdit *iDescription, *iAttributes;
  QLabel *iCapacity, *iPortSpeed, *iName, *iStatus, *iLogicalDisk, *iPrimary, *iSerial, *iUniqueId,
      *iExternalLabel, *iState, *iRealState, *iUse;
  QPushButton *iIdentify, *iRefresh, *iDiagnostics, *iOk, *iCancel;
};

}  // namespace kovra
