#pragma once
// The view preferences window (window 10000): the icon label of disks and of adapters, each
// chosen from the label types offered and shown again under its picture as the drawing shows it,
// and whether cables show their port labels; Defaults puts back the defaults it was given. The
// mediator holds the offered lists and the current and default values; the opener hands them in
// before initializePart and reads them back after the run: okPressed is true only after OK, and
// only OK changes the mediator's current values. The window touches nothing else. GUI thread.

#include <string>

#include "dialogs/base/builder.h"
#include "model/fwd.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace kovra {

class ViewPreferencesMediator {
 public:
  // Handed over by the window's ready connections.
  QComboBox* diskLabelComboBoxPtr = nullptr;
  QComboBox* adapterLabelComboBoxPtr = nullptr;
  QCheckBox* showPortsCheckBoxPtr = nullptr;

  // Handed in by the opener (not owned); a list not handed in offers nothing.
  const StringColl* diskLabelTypes = nullptr;
  const StringColl* adapterLabelTypes = nullptr;
  // The current values (changed by OK only) and the defaults. An empty current label shows the
  // default one.
  std::string diskLabel, adapterLabel, defaultDiskLabel, defaultAdapterLabel;
  bool showPorts = false, defaultShowPorts = false;

  // Fills both lists, shows the current values.
  void initMediator();
  // Shows the defaults; the current values stay until OK.
  void setDefaults();
  // Takes what the controls show as the current values.
  void updateMediator();
};

class ViewPreferencesWin : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 10000;
  enum Control {
    kOutlineBox = 10001,
    kDriveGroupBox,
    kDriveLabelComboBox,
    kDriveImage,
    kDriveTextCanvas,
    kDriveStaticText,
    kAdapterGroupBox,
    kAdapterLabelComboBox,
    kAdapterImage,
    kAdapterTextCanvas,
    kAdapterStaticText,
    kPortsGroupBox,
    kShowPortsCheckBox,
    kDefaultsCanvas,
    kDefaultsButton,
    kButtonCanvas,
    kOKButton,
    kCancelButton,
    kExtraPushButton,  // Help
    kClientCanvas = 32776
  };
  static QString defaultTitle() { return qtext(10000); }

  explicit ViewPreferencesWin(QWidget* owner, const QString& title = defaultTitle());

  // Exposed attributes.
  ViewPreferencesMediator& viewPreferencesMediator() { return iMediator; }
  IBool& okPressed = addBoolPart();

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  ViewPreferencesMediator iMediator;
  QComboBox *iDiskCombo, *iAdapterCombo;
  QLabel *iDiskText, *iAdapterText;
  QCheckBox* iShowPorts;
  QPushButton *iDefaults, *iOk, *iCancel, *iHelp;
};

}  // namespace kovra
