#pragma once
// The text annotation properties window (window 4150): one entry field showing the text of the
// edited interface (one text annotation, or a group standing for several); OK hands the field's
// text to the interface and closes, Cancel closes and changes nothing. OK is disabled while a
// change has left the field empty. The opener sets the interface before initializePart. GUI
// thread.

#include "dialogs/base/builder.h"

class QLineEdit;

namespace kovra {

class TextPropertiesInterface;

class InfoText : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 4150;
  static constexpr int kClientId = 32776;
  // Offsets from the window id.
  enum Control {
    kNotebook = 1,
    kPage,
    kFieldArea,
    kField,
    kFieldLabel,
    kButtonRow,
    kOk,
    kCancel,
    kHelp
  };
  static constexpr int kTextLimit = 80;
  static QString defaultTitle() { return qtext(7000); }

  explicit InfoText(QWidget* owner, const QString& title = defaultTitle(),
                    int windowId = kWindowId);

  void setTextPropertiesInterface(TextPropertiesInterface* edited) { iEdited = edited; }
  TextPropertiesInterface* textPropertiesInterface() const { return iEdited; }
  IBool& textEntered;

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  TextPropertiesInterface* iEdited = nullptr;
  QLineEdit* iField;
  QPushButton* iOk;
  QPushButton* iCancel;
};

}  // namespace kovra
