#pragma once
// MSPropertiesMediator: the work of the management-set properties window. The window's ready
// connections hand it every control and the window's flags, then initMediator fills the pages
// from the open set or from the program's defaults; the other connections call its actions on
// the user's choices. Nothing is stored before OKPressed; Cancel stores nothing. It owns none of
// the controls nor the access. GUI thread.

#include <QString>
#include <array>
#include <string>

#include "dialogs/facades/msprefs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kovra {

class MSPropertiesMediator {
 public:
  using PreviewTexts = std::array<QLabel*, 7>;

  // Handed over by the window's ready connections.
  QLineEdit* nameFieldPtr = nullptr;
  QPlainTextEdit* descFieldPtr = nullptr;
  QLabel* numberOfNetsPtr = nullptr;
  QLabel* ruleFileVersionPtr = nullptr;
  QLabel* lastDateSavedPtr = nullptr;
  QComboBox* diskTypesPtr = nullptr;
  QComboBox* adapterTypesPtr = nullptr;
  QComboBox* cableTypesPtr = nullptr;
  QComboBox* boxColorsPtr = nullptr;
  QPlainTextEdit* diskDescPtr = nullptr;
  QPlainTextEdit* adapterDescPtr = nullptr;
  QPlainTextEdit* cableDescPtr = nullptr;
  QComboBox* pollingTimesPtr = nullptr;
  QWidget* iAppWindowPtr = nullptr;
  MSPropertiesAccess* iCanvasPtr = nullptr;
  bool planMode = false;
  bool kovraDefaultSettings = false;
  QTabWidget* iNotebookPtr = nullptr;
  QComboBox* domainsComboPtr = nullptr;
  QPushButton* domainDeleteButtonPtr = nullptr;
  QComboBox* drawerTypesPtr = nullptr;
  QPlainTextEdit* drawerDescPtr = nullptr;
  QListWidget* drawerViewListBox = nullptr;
  QListWidget* diskViewListBox = nullptr;
  QListWidget* adapterViewListBox = nullptr;
  PreviewTexts drawerViewText{};
  PreviewTexts diskViewText{};
  PreviewTexts adapterViewText{};
  QPushButton* domainAddButtonPtr = nullptr;
  QCheckBox* drawerPopCheckBoxPtr = nullptr;
  QPushButton* domainUpdateButtonPtr = nullptr;
  QCheckBox* showConnectionLabels = nullptr;
  QLabel* agentCompatiblilityVersionPtr = nullptr;

  // A choice in a type or colour list: the text shown, and the type's description from the
  // rules (kept as it was when the rules do not know the type).
  void setDiskType(const std::string& type);
  void setAdapterType(const std::string& type);
  void setCableType(const std::string& type);
  void setDrawerType(const std::string& type);
  void setBoxColor(const std::string& color);
  const std::string& diskType() const { return iDiskType; }
  const std::string& boxColor() const { return iBoxColor; }

  void initMediator();
  void OKPressed();
  void adapterViewSelection();
  void diskViewSelection();
  void drawerViewSelection();
  void domainSelected();
  void domainKeyPressed();
  void domainAddPressed();
  void domainUpdatePressed();
  void domainDeletePressed();
  bool checkDomainName() const;

  const StringColl& diskViewPrefColl() const { return iDiskViewPrefColl; }
  const StringColl& adapterViewPrefColl() const { return iAdapterViewPrefColl; }
  const StringColl& drawerViewPrefColl() const { return iDrawerViewPrefColl; }
  int domainSelection() const { return iDomainSelection; }
  bool updateEnabled() const { return iUpdateEnabled; }

 private:
  struct LabelPage;
  LabelPage labelPage(LabelKind kind);
  void fillLabelPage(LabelKind kind, const StringColl& preferences);
  void viewSelection(LabelKind kind);
  void fillTypeChoice(QComboBox* choices, const StringColl& types, const std::string& current,
                      QPlainTextEdit* description, std::string (*describe)(const std::string&));
  void fillFacts();
  void fillPollingTimes(const std::string& current, bool withOff);
  void resetDomainControls();
  void fillDomains(const StringColl& domains);
  StringColl domainItems() const;
  bool domainInUse(const std::string& domain) const;
  void addDomainItem(const QString& text);
  void clearDomainEntry();
  void storeDefaults();
  void storeManagementSet();

  std::string iDiskType, iAdapterType, iCableType, iBoxColor, iDrawerType;
  StringColl iDiskViewPrefColl, iAdapterViewPrefColl, iDrawerViewPrefColl;
  int iDomainSelection = 0;
  bool iUpdateEnabled = false;
};

}  // namespace kovra
