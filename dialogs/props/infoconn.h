#pragma once
// The connection (cable) properties window (window 5000) over the connection properties
// interface (one cable view, or a group standing for several), with its mediator ConnPropMed:
// type (chosen from the cable's valid types, with the rules' description), name, notes, the
// cable's two ends and, in live mode, its state. The opener sets planMode and the interface before
// initializePart; OK applies type, name and notes in that order. GUI thread.

#include <string>

#include "dialogs/base/builder.h"

class QComboBox;
class QPlainTextEdit;
class QLineEdit;
class QTabWidget;

namespace kovra {

class VConnectionPropertiesInterface;

// Fills the window through the interface and applies the user's choices; holds the controls,
// owns none of them.
class ConnPropMed {
 public:
  void setPartReference(VConnectionPropertiesInterface* part) { partReference = part; }
  void setPlanMode(bool plan) { planMode = plan; }
  // The proposed type: the type on page one and the description follow it.
  void setType(const std::string& newType);
  const std::string& type() const { return iType; }
  void initMediator();
  void updatePart();

  VConnectionPropertiesInterface* partReference = nullptr;
  bool planMode = false;
  QPlainTextEdit* notesMultiLineEditPtr = nullptr;
  QLabel* stateStaticTextPtr = nullptr;
  QComboBox* typeComboBoxPtr = nullptr;
  QPlainTextEdit* descriptionMultiLineEditPtr = nullptr;
  QLabel* typeStaticTextPtr = nullptr;
  QLineEdit* nameEntryFieldPtr = nullptr;
  QLabel* stateTitleStaticTextPtr = nullptr;
  QLabel* startStaticTextPtr = nullptr;  // the cable's two ends and their titles
  QLabel* endStaticTextPtr = nullptr;
  QLabel* startTitleStaticTextPtr = nullptr;
  QLabel* endTitleStaticTextPtr = nullptr;

 private:
  std::string iType;
};

class InfoConn : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 5000;
  enum Control {
    kNotebook = 5001,
    kCableGroup = 5004,
    kStateGroup,
    kNameLabel = 5007,
    kName,
    kNotes,
    kNotesLabel,
    kStateLabel = 5012,
    kState,
    kTypeLabel = 5015,
    kTypeValue,
    kTypeGroup = 5019,
    kTypeChoiceLabel = 5021,
    kDescription,
    kTypeCombo,
    kOkButton = 5025,
    kCancelButton,
    kHelpButton,
    kFromLabel = 5030,
    kFrom,
    kToLabel,
    kTo
  };
  static QString defaultTitle() { return qtext(7200); }

  explicit InfoConn(QWidget* owner, const QString& title = defaultTitle());

  void setVConnectionPropertiesInterface1This(VConnectionPropertiesInterface* part) {
    iPart = part;
  }
  IBool& planMode = addBoolPart();
  ConnPropMed& mediator() { return iMediator; }

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  VConnectionPropertiesInterface* iPart = nullptr;
  ConnPropMed iMediator;
  QLineEdit* iName;
  QPlainTextEdit *iNotes, *iDescription;
  QLabel *iStateTitle, *iState, *iTypeValue, *iFrom, *iTo;
  QComboBox* iTypeCombo;
  QPushButton *iOk, *iCancel, *iHelp;
};

}  // namespace kovra
