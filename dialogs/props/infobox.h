#pragma once
// The box annotation properties window (window 4200) and its mediator: a combo box lists the
// standard colour names and shows the edited interface's colour (one box, or a group standing
// for several; empty when the boxes differ); OK gives the chosen name to the interface, Cancel
// changes nothing. The opener sets the interface before initializePart. GUI thread.

#include <string>

#include "dialogs/base/builder.h"
#include "platform/notifier.h"

class QComboBox;

namespace kovra {

class BoxPropertiesInterface;

// Holds the combo box and the edited interface (owns neither) and the name OK will apply.
class BoxMediator : public INotifier {
 public:
  static inline const INotificationId readyId = "BoxMediator::readyId";
  static inline const INotificationId comboBoxPtrId = "BoxMediator::comboBoxPtr";
  static inline const INotificationId colorAsStringId = "BoxMediator::colorAsString";
  static inline const INotificationId boxReferenceId = "BoxMediator::boxReference";

  BoxMediator& initializePart();
  QComboBox* comboBoxPtr() const { return iComboBox; }
  // Each setter stores and announces only a change.
  BoxMediator& setComboBoxPtr(QComboBox* comboBox);
  std::string colorAsString() const { return iColorAsString; }
  BoxMediator& setColorAsString(const std::string& name);
  BoxPropertiesInterface* boxReference() const { return iBoxReference; }
  BoxMediator& setBoxReference(BoxPropertiesInterface* box);

  // Fills the combo box with the colour names and shows the interface's colour (not announced).
  void initMediator();
  // The interface takes the name held.
  void OKPressed();

 private:
  QComboBox* iComboBox = nullptr;
  std::string iColorAsString;
  BoxPropertiesInterface* iBoxReference = nullptr;
};

class InfoBox : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 4200;
  // Offsets from the window id.
  enum Control {
    kNotebook = 1,
    kPage,
    kArea,
    kGroup,
    kComboArea,
    kCombo,
    kButtonRow,
    kOk,
    kCancel,
    kHelp
  };
  static constexpr int kNameLimit = 17;
  static QString defaultTitle() { return qtext(7100); }

  explicit InfoBox(QWidget* owner, const QString& title = defaultTitle(), int windowId = kWindowId);

  void setBoxPropertiesInterface(BoxPropertiesInterface* edited) { iEdited = edited; }
  BoxPropertiesInterface* boxPropertiesInterface() const { return iEdited; }
  BoxMediator& mediator() { return iMediator; }

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  BoxPropertiesInterface* iEdited = nullptr;
  BoxMediator iMediator;
  QComboBox* iCombo;
  QPushButton* iOk;
  QPushButton* iCancel;
};

}  // namespace kovra
