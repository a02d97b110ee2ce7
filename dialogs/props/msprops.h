#pragma once
// The management-set properties notebook (window 5800): for the open set (its name,
// description and facts, then the defaults its file carries) or for the program's defaults (the
// first page left out), the default types of new devices and cables with their descriptions,
// the icon labels of disks, adapters and drawers with a preview, the connection-label switch,
// the box colour, the polling time and the domain list. The mediator does the work; OK stores,
// Cancel stores nothing. The opener sets the exposed attributes, then initializePart. GUI
// thread.

#include "dialogs/base/builder.h"
#include "dialogs/props/msmed.h"

class QTabWidget;

namespace kovra {

class MSPropertiesWin : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 5800;
  enum Control {
    kNotebook = 5801,
    // Page 1: the set.
    kCanvas1 = 5802,
    kEntryField1 = 5807,
    kMultiLineEdit1 = 5808,
    kStaticText7 = 5811,
    kStaticText6 = 5812,
    kStaticText8 = 5813,
    kStaticText4 = 5814,
    kStaticText5 = 5815,
    kStaticText3 = 5816,
    kStaticText10 = 5818,
    // Page 2: drawers.
    kListBox4 = 5823,
    kDrawerPreview1 = 5824,  // to 5830
    kComboBox31 = 5832,
    kMultiLineEdit2 = 5833,
    kCheckBox1 = 5834,
    // Page 3: disks.
    kListBox3 = 5839,
    kDiskPreview1 = 5840,  // to 5846
    kComboBox1 = 5848,
    kMultiLineEdit3 = 5849,
    // Page 4: adapters.
    kListBox2 = 5853,
    kAdapterPreview1 = 5854,  // to 5860
    kComboBox2 = 5862,
    kMultiLineEdit4 = 5863,
    // Page 5: connections.
    kComboBox3 = 5868,
    kMultiLineEdit5 = 5869,
    kCheckBox2 = 5870,
    // Page 6: box colour.
    kComboBox4 = 5875,
    // Page 7: polling time and domains.
    kComboBox5 = 5880,
    kComboBox6 = 5882,
    kPushButton4 = 5884,  // Delete
    kPushButton5 = 5885,  // Add
    kPushButton6 = 5886,  // Update
    kPushButton1 = 5888,  // Help
    kPushButton2 = 5889,  // Cancel
    kPushButton3 = 5890,  // OK
    kClientCanvas = 32776
  };
  static QString defaultTitle() { return qtext(7600); }
  // The title for the program's defaults (true) or the open set (false).
  static QString titleFor(bool defaults) {
    return defaultTitle() + qtext(defaults ? 16606 : 16607);
  }

  explicit MSPropertiesWin(QWidget* owner, const QString& title = defaultTitle());

  // Exposed attributes, set by the opener before initializePart.
  void setAppWindowPtrThis(QWidget* window) { iAppWindow = window; }
  void setCanvasPtrThis(MSPropertiesAccess* access) { iAccess = access; }
  IBool& planModeState = addBoolPart();
  IBool& kovraDefaultSettingsState = addBoolPart();

  MSPropertiesMediator& mediator() { return iMediator; }

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  struct DevicePage {
    QListWidget* list;
    std::array<QLabel*, 7> preview;
    QComboBox* types;
    QPlainTextEdit* description;
  };
  QWidget* buildSetPage();
  DevicePage buildDevicePage(int firstId, int tabText, int picture, int firstText,
                             QCheckBox** populate);
  QWidget* buildConnectionPage();
  QWidget* buildColorPage();
  QWidget* buildPollingPage();

  QWidget* iAppWindow = nullptr;
  MSPropertiesAccess* iAccess = nullptr;
  MSPropertiesMediator iMediator;
  QTabWidget* iNotebook;
  QLineEdit* iName;
  QPlainTextEdit* iDescription;
  QLabel *iNets, *iRuleVersion, *iLastSaved, *iRuleCaption, *iSavedCaption, *iNetsCaption;
  QLabel* iAgentVersion;
  DevicePage iDrawers{}, iDisks{}, iAdapters{};
  QCheckBox* iPopulate = nullptr;
  QComboBox* iCableTypes;
  QPlainTextEdit* iCableDescription;
  QCheckBox* iShowLabels;
  QComboBox* iBoxColors;
  QComboBox* iPollingTimes;
  QComboBox* iDomains;
  QPushButton *iDomainDelete, *iDomainAdd, *iDomainUpdate;
  QPushButton *iHelp, *iCancel, *iOk;
};

}  // namespace kovra
