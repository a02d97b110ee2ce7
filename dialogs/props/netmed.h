#pragma once
// NetworkPropertiesMediator: the work of the storage-network properties window. The window's
// ready connections hand it the controls, the facade and the plan-mode flag, then initMediator
// fills the pages from the facade; the other connections call its actions. It changes the
// network only through the facade and owns none of what it points to. GUI thread.

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace kovra {

class NetworkCanvas;
class NetworkPropertiesFacade;

class NetworkPropertiesMediator {
 public:
  QListWidget* adapterListBoxPtr = nullptr;
  QListWidget* logicalDiskListBoxPtr = nullptr;
  QPushButton* adapterHighlightButtonPtr = nullptr;
  QPushButton* logicalDiskPropertiesButtonPtr = nullptr;
  NetworkCanvas* canvasPtr = nullptr;
  NetworkPropertiesFacade* facadePtr = nullptr;
  QListWidget* hostListBoxPtr = nullptr;
  QLineEdit* nameEntryFieldPtr = nullptr;
  QLabel* statusStaticTextPtr = nullptr;
  QRadioButton* showRadioButtonPtr = nullptr;
  QRadioButton* hideRadioButtonPtr = nullptr;
  QPushButton* hostPropertiesButtonPtr = nullptr;
  QPlainTextEdit* descriptionMultiLineEditPtr = nullptr;
  bool planMode = false;
  QTabWidget* notebookPtr = nullptr;
  QWidget* NetworkPropertiesWindowPtr = nullptr;
  QLabel* stateStaticTextPtr = nullptr;

  void initMediator();
  void setAdapterSelect();
  void setHostSelect();
  void setLogicalDiskSelect();
  void highlightSelectedAdapters();
  void showHostProperties();
  void showLogicalDiskProperties();
  void updateName();
  void updateDescription();
  void viewNetwork(bool show);
  void undoHighlights();
};

// The host and the disk name of a logical-disk entry ("host:disk" with an optional " (state)").
std::pair<std::string, std::string> splitLogicalDiskEntry(const std::string& entry);

}  // namespace kovra
