#pragma once
// The network list window (window 5700): the networks of the open set by name (the default
// network while it holds nothing left out); Properties opens the chosen network's properties
// window, and the list is read again when it closes. GUI thread.

#include "dialogs/base/builder.h"

class QListWidget;

namespace kovra {

class NetworkCanvas;

class netListWindow : public BuilderWindow {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 5700;
  enum Control { kNetworksLabel = 5701, kNetworks, kPropertiesButton, kCloseButton, kHelpButton };
  static QString defaultTitle() { return qtext(7300); }

  netListWindow(NetworkCanvas& canvas, QWidget* owner, const QString& title = defaultTitle());

  // Exposed attributes, set by the opener before initializePart.
  void setAppWindowThis(QWidget* window) { iAppWindow = window; }
  IBool& planModeState = addBoolPart();

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  void fillNetworks();
  void networkSelected();
  void showProperties();

  NetworkCanvas& iCanvas;
  QWidget* iAppWindow = nullptr;
  QListWidget* iNetworks;
  QPushButton *iProperties, *iClose, *iHelp;
};

}  // namespace kovra
