#include "dialogs/props/msmed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "dialogs/base/builder.h"
#include "model/evhook.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "rules/ruleset.h"

namespace kovra {

namespace {

std::string textOf(const QComboBox* combo) { return combo->currentText().toStdString(); }

void showDescription(QPlainTextEdit* description, std::string (*describe)(const std::string&),
                     const std::string& type) {
  try {
    setPlainText(description, describe(type));
  } catch (const IException&) {
    // A type the rules do not know keeps the description shown before.
  }
}

StringColl selectedTexts(const QListWidget* list) {
  StringColl texts;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->isSelected()) texts.push_back(list->item(row)->text().toStdString());
  }
  return texts;
}

}  // namespace

struct MSPropertiesMediator::LabelPage {
  QListWidget* list;
  StringColl& preferences;
  PreviewTexts& preview;
};

MSPropertiesMediator::LabelPage MSPropertiesMediator::labelPage(LabelKind kind) {
  switch (kind) {
    case LabelKind::disk:
      return {diskViewListBox, iDiskViewPrefColl, diskViewText};
    case LabelKind::adapter:
      return {adapterViewListBox, iAdapterViewPrefColl, adapterViewText};
    case LabelKind::drawer:
      break;
  }
  return {drawerViewListBox, iDrawerViewPrefColl, drawerViewText};
}

namespace {

void showPreview(MSPropertiesMediator::PreviewTexts& preview, const StringColl& preferences) {
  const auto lines = previewLines(preferences);
  for (std::size_t k = 0; k < preview.size(); ++k) setText(preview[k], lines[k]);
}

}  // namespace

void MSPropertiesMediator::setDiskType(const std::string& type) {
  if (type == iDiskType) return;
  iDiskType = type;
  showDescription(diskDescPtr, &NetworkImages::diskDescription, type);
}

void MSPropertiesMediator::setAdapterType(const std::string& type) {
  if (type == iAdapterType) return;
  iAdapterType = type;
  showDescription(adapterDescPtr, &NetworkImages::adapterDescription, type);
}

void MSPropertiesMediator::setCableType(const std::string& type) {
  if (type == iCableType) return;
  iCableType = type;
  showDescription(cableDescPtr, &NetworkImages::cableDescription, type);
}

void MSPropertiesMediator::setDrawerType(const std::string& type) {
  if (type == iDrawerType) return;
  iDrawerType = type;
  showDescription(drawerDescPtr, &NetworkImages::drawerDescription, type);
}

void MSPropertiesMediator::setBoxColor(const std::string& color) { iBoxColor = color; }

// --- Filling

void MSPropertiesMediator::fillLabelPage(LabelKind kind, const StringColl& preferences) {
  LabelPage page = labelPage(kind);
  const StringColl offered = iCanvasPtr->labelTypes(kind, planMode);
  QSignalBlocker quiet(page.list);
  page.list->clear();
  for (const std::string& type : offered) {
    if (!(kind == LabelKind::disk && kovraDefaultSettings)) ITrace::write(" Adding label " + type);
    page.list->addItem(QString::fromStdString(type));
  }
  for (const std::string& p : preferences) page.preferences.push_back(p);
  for (const std::string& p : page.preferences) {
    // A preference the list does not offer stays in the list and the preview, unselected.
    const auto found = page.list->findItems(QString::fromStdString(p), Qt::MatchExactly);
    if (!found.isEmpty()) found.front()->setSelected(true);
  }
  showPreview(page.preview, page.preferences);
}

void MSPropertiesMediator::fillTypeChoice(QComboBox* choices, const StringColl& types,
                                          const std::string& current, QPlainTextEdit* description,
                                          std::string (*describe)(const std::string&)) {
  fillCombo(choices, types, current);
  showDescription(description, describe, textOf(choices));
}

void MSPropertiesMediator::fillFacts() {
  NetworkImages& set = iCanvasPtr->managementSet();
  nameFieldPtr->setText(QString::fromStdString(set.name()));
  setPlainText(descFieldPtr, set.description());
  setText(numberOfNetsPtr, std::to_string(shownNetworkCount(set)));
  setText(ruleFileVersionPtr, NetworkImages::rules() ? NetworkImages::rules()->ruleVersion() : "");
  if (!set.lastSaveTime().empty()) setText(lastDateSavedPtr, set.lastSaveTime());
  setText(agentCompatiblilityVersionPtr, std::to_string(5) + "." + std::to_string(3));
}

void MSPropertiesMediator::fillPollingTimes(const std::string& current, bool withOff) {
  if (planMode) {
    pollingTimesPtr->setEnabled(false);
    return;
  }
  StringColl choices = NetworkImages::pollingTimeChoices();
  if (!withOff) std::erase(choices, resourceText(12535));
  QSignalBlocker quiet(pollingTimesPtr);
  pollingTimesPtr->clear();
  for (const std::string& c : choices) pollingTimesPtr->addItem(QString::fromStdString(c));
  // A choice that is not offered shows nothing chosen, and OK then keeps it.
  pollingTimesPtr->setCurrentIndex(pollingTimesPtr->findText(QString::fromStdString(current)));
  pollingTimesPtr->setEnabled(true);
}

void MSPropertiesMediator::resetDomainControls() {
  iDomainSelection = -1;
  domainAddButtonPtr->setEnabled(false);
  iUpdateEnabled = false;
  domainUpdateButtonPtr->setEnabled(false);
  domainDeleteButtonPtr->setEnabled(false);
}

void MSPropertiesMediator::fillDomains(const StringColl& domains) {
  QSignalBlocker quiet(domainsComboPtr);
  for (const std::string& d : domains) domainsComboPtr->addItem(QString::fromStdString(d));
  domainsComboPtr->setCurrentIndex(-1);
  domainsComboPtr->clearEditText();
}

void MSPropertiesMediator::initMediator() {
  IASSERT(iCanvasPtr != nullptr);
  const bool defaults = kovraDefaultSettings;
  MSPreferences v;
  if (defaults) {
    v = iCanvasPtr->programDefaults();
    iNotebookPtr->removeTab(0);
  } else {
    v = iCanvasPtr->viewDefaults();
    fillFacts();
  }
  const bool plan = planMode;
  fillLabelPage(LabelKind::disk, plan ? v.diskPlanMode : v.diskLiveMode);
  fillTypeChoice(diskTypesPtr, NetworkImages::supportedDiskTypes(), v.diskType, diskDescPtr,
                 &NetworkImages::diskDescription);
  fillLabelPage(LabelKind::adapter, plan ? v.adapterPlanMode : v.adapterLiveMode);
  fillTypeChoice(adapterTypesPtr, NetworkImages::supportedAdapterTypes(), v.adapterType,
                 adapterDescPtr, &NetworkImages::adapterDescription);
  fillLabelPage(LabelKind::drawer, plan ? v.drawerPlanMode : v.drawerLiveMode);
  fillTypeChoice(drawerTypesPtr, NetworkImages::supportedDrawerTypes(), v.drawerType, drawerDescPtr,
                 &NetworkImages::drawerDescription);
  drawerPopCheckBoxPtr->setChecked(v.drawerPopulate);
  // A live set plans no drawers: the switch is shown as it stands but cannot be changed.
  if (!defaults && !plan) drawerPopCheckBoxPtr->setEnabled(false);
  showConnectionLabels->setChecked(plan ? v.showPortInfoPlanMode : v.showPortInfoLiveMode);
  fillTypeChoice(cableTypesPtr, NetworkImages::cableTypes(), v.cableType, cableDescPtr,
                 &NetworkImages::cableDescription);
  fillCombo(boxColorsPtr, iCanvasPtr->boxColorNames(), v.boxColor);
  if (defaults)
    fillPollingTimes(v.pollingTime, true);
  else
    fillPollingTimes(iCanvasPtr->managementSet().pollingTime(), !iCanvasPtr->forwardEvents());
  resetDomainControls();
  fillDomains(defaults ? v.domains : iCanvasPtr->managementSet().domains());
}

// --- Label views

void MSPropertiesMediator::viewSelection(LabelKind kind) {
  LabelPage page = labelPage(kind);
  followSelection(page.preferences, selectedTexts(page.list));
  showPreview(page.preview, page.preferences);
}

void MSPropertiesMediator::adapterViewSelection() { viewSelection(LabelKind::adapter); }
void MSPropertiesMediator::diskViewSelection() { viewSelection(LabelKind::disk); }
void MSPropertiesMediator::drawerViewSelection() { viewSelection(LabelKind::drawer); }

// --- Domains

StringColl MSPropertiesMediator::domainItems() const {
  StringColl items;
  for (int k = 0; k < domainsComboPtr->count(); ++k)
    items.push_back(domainsComboPtr->itemText(k).toStdString());
  return items;
}

bool MSPropertiesMediator::domainInUse(const std::string& domain) const {
  const bool unused = iCanvasPtr->managementSet().isDomainUnused(domain);
  return !unused && !kovraDefaultSettings;
}

bool MSPropertiesMediator::checkDomainName() const {
  return kovra::checkDomainName(domainItems(), domainsComboPtr->currentText().toStdString());
}

void MSPropertiesMediator::domainKeyPressed() {
  if (checkDomainName()) {
    domainAddButtonPtr->setEnabled(true);
    if (iUpdateEnabled) domainUpdateButtonPtr->setEnabled(true);
  } else {
    domainUpdateButtonPtr->setEnabled(false);
    domainAddButtonPtr->setEnabled(false);
  }
  if (domainsComboPtr->currentIndex() < 0) domainDeleteButtonPtr->setEnabled(false);
  if (iDomainSelection >= 0 && iDomainSelection < domainsComboPtr->count() &&
      domainsComboPtr->currentText().size() != domainsComboPtr->itemText(iDomainSelection).size())
    domainDeleteButtonPtr->setEnabled(false);
}

void MSPropertiesMediator::domainSelected() {
  const int selected = domainsComboPtr->currentIndex();
  if (selected < 0) {
    domainDeleteButtonPtr->setEnabled(false);
    iUpdateEnabled = false;
    domainUpdateButtonPtr->setEnabled(false);
    return;
  }
  iDomainSelection = selected;
  const bool free = !domainInUse(domainsComboPtr->itemText(selected).toStdString());
  iUpdateEnabled = free;
  domainUpdateButtonPtr->setEnabled(free);
  domainDeleteButtonPtr->setEnabled(free);
}

void MSPropertiesMediator::addDomainItem(const QString& text) {
  QSignalBlocker quiet(domainsComboPtr);
  const int current = domainsComboPtr->currentIndex();
  domainsComboPtr->addItem(text);
  // Adding the first item would choose it; the choice stays the user's.
  domainsComboPtr->setCurrentIndex(current);
}

void MSPropertiesMediator::clearDomainEntry() {
  QSignalBlocker quiet(domainsComboPtr);
  domainsComboPtr->clearEditText();
}

void MSPropertiesMediator::domainAddPressed() {
  if (!domainAddButtonPtr->isEnabled()) return;
  const QString text = domainsComboPtr->currentText();
  if (holdsDomain(domainItems(), text.toStdString()) || text.isEmpty()) return;
  addDomainItem(text);
  clearDomainEntry();
  iUpdateEnabled = false;
  domainUpdateButtonPtr->setEnabled(false);
  domainDeleteButtonPtr->setEnabled(false);
}

void MSPropertiesMediator::domainUpdatePressed() {
  const QString text = domainsComboPtr->currentText();
  if (iDomainSelection >= 0 && iDomainSelection < domainsComboPtr->count()) {
    QSignalBlocker quiet(domainsComboPtr);
    domainsComboPtr->removeItem(iDomainSelection);
    domainsComboPtr->setCurrentIndex(-1);
  }
  addDomainItem(text);
  clearDomainEntry();
  iUpdateEnabled = false;
  domainUpdateButtonPtr->setEnabled(false);
  domainDeleteButtonPtr->setEnabled(false);
}

void MSPropertiesMediator::domainDeletePressed() {
  if (iDomainSelection < 0 || iDomainSelection >= domainsComboPtr->count()) return;
  if (domainInUse(domainsComboPtr->itemText(iDomainSelection).toStdString())) return;
  iUpdateEnabled = false;
  domainUpdateButtonPtr->setEnabled(false);
  domainDeleteButtonPtr->setEnabled(false);
  QSignalBlocker quiet(domainsComboPtr);
  domainsComboPtr->removeItem(iDomainSelection);
  domainsComboPtr->setCurrentIndex(-1);
  domainsComboPtr->clearEditText();
}

// --- OK

void MSPropertiesMediator::storeDefaults() {
  MSPreferences v = iCanvasPtr->programDefaults();
  v.diskType = textOf(diskTypesPtr);
  v.adapterType = textOf(adapterTypesPtr);
  v.drawerType = textOf(drawerTypesPtr);
  v.cableType = textOf(cableTypesPtr);
  v.boxColor = textOf(boxColorsPtr);
  v.drawerPopulate = drawerPopCheckBoxPtr->isChecked();
  v.domains = domainItems();
  if (planMode) {
    v.diskPlanMode = iDiskViewPrefColl;
    v.adapterPlanMode = iAdapterViewPrefColl;
    v.drawerPlanMode = iDrawerViewPrefColl;
    v.showPortInfoPlanMode = showConnectionLabels->isChecked();
  } else {
    v.diskLiveMode = iDiskViewPrefColl;
    v.adapterLiveMode = iAdapterViewPrefColl;
    v.drawerLiveMode = iDrawerViewPrefColl;
    v.showPortInfoLiveMode = showConnectionLabels->isChecked();
    if (pollingTimesPtr->currentIndex() >= 0) v.pollingTime = textOf(pollingTimesPtr);
  }
  iCanvasPtr->storeProgramDefaults(v);
}

void MSPropertiesMediator::storeManagementSet() {
  NetworkImages& set = iCanvasPtr->managementSet();
  set.setName(nameFieldPtr->text().toStdString());
  set.setDescription(descFieldPtr->toPlainText().toStdString());
  set.setDomains(domainItems());
  MSPreferences v = iCanvasPtr->viewDefaults();
  v.diskType = textOf(diskTypesPtr);
  v.adapterType = textOf(adapterTypesPtr);
  v.drawerType = textOf(drawerTypesPtr);
  v.cableType = textOf(cableTypesPtr);
  v.boxColor = textOf(boxColorsPtr);
  v.drawerPopulate = drawerPopCheckBoxPtr->isChecked();
  if (planMode) {
    v.diskPlanMode = iDiskViewPrefColl;
    v.adapterPlanMode = iAdapterViewPrefColl;
    v.showPortInfoPlanMode = showConnectionLabels->isChecked();
    v.drawerPlanMode = iDrawerViewPrefColl;
  } else {
    v.diskLiveMode = iDiskViewPrefColl;
    v.adapterLiveMode = iAdapterViewPrefColl;
    v.showPortInfoLiveMode = showConnectionLabels->isChecked();
    v.drawerLiveMode = iDrawerViewPrefColl;
  }
  iCanvasPtr->storeViewDefaults(v);
  if (!planMode && pollingTimesPtr->currentIndex() >= 0) {
    set.setPollingTime(textOf(pollingTimesPtr));
    if (EventServicesHook* services = set.eventServices())
      services->setPollingInterval(set.pollingInterval());
  }
  iCanvasPtr->applyViewPreferences();
}

void MSPropertiesMediator::OKPressed() {
  if (kovraDefaultSettings)
    storeDefaults();
  else
    storeManagementSet();
}

}  // namespace kovra
