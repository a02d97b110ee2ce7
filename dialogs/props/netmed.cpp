#include "dialogs/props/netmed.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <unordered_map>

#include "dialogs/base/builder.h"
#include "dialogs/facades/netfac.h"
#include "dialogs/props/hostprop.h"
#include "dialogs/props/ldprop.h"
#include "dialogs/base/modal.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr std::uint32_t kBlankNameText = 18210;

StringColl selectedTexts(const QListWidget* list) {
  StringColl texts;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->isSelected()) texts.push_back(list->item(row)->text().toStdString());
  }
  return texts;
}

int selectedCount(const QListWidget* list) {
  return static_cast<int>(list->selectedItems().size());
}

void append(QListWidget* list, const StringColl& entries) {
  QSignalBlocker quiet(list);
  for (const std::string& e : entries) list->addItem(QString::fromStdString(e));
}

}  // namespace

std::pair<std::string, std::string> splitLogicalDiskEntry(const std::string& entry) {
  const std::size_t colon = entry.find(':');
  if (colon == std::string::npos) return {entry, std::string()};
  std::string disk = entry.substr(colon + 1);
  // The facade's entries end in " (<state>)": the blank before it is no part of the name.
  const std::size_t paren = disk.find('(');
  if (paren != std::string::npos) disk.erase(paren == 0 ? 0 : paren - 1);
  return {entry.substr(0, colon), disk};
}

void NetworkPropertiesMediator::initMediator() {
  IASSERT(facadePtr != nullptr);
  NetworkPropertiesFacade& f = *facadePtr;
  canvasPtr = &f.canvas();
  nameEntryFieldPtr->setText(QString::fromStdString(f.enteredName()));
  setPlainText(descriptionMultiLineEditPtr, f.description());
  setText(statusStaticTextPtr, f.status());
  setText(stateStaticTextPtr, f.state());
  if (planMode) notebookPtr->removeTab(notebookPtr->count() - 1);
  showRadioButtonPtr->setChecked(f.isShown());
  hideRadioButtonPtr->setChecked(!f.isShown());
  if (f.isDefaultNetwork()) {
    nameEntryFieldPtr->setEnabled(false);
    if (planMode) {
      hideRadioButtonPtr->setEnabled(false);
      showRadioButtonPtr->setChecked(true);
    }
  }
  hostPropertiesButtonPtr->setEnabled(false);
  if (!planMode) logicalDiskPropertiesButtonPtr->setEnabled(false);
  append(hostListBoxPtr, f.hostNames());
  append(adapterListBoxPtr, f.adapterNames());
  append(logicalDiskListBoxPtr, f.logicalDiskNames());
  if (f.listsIncomplete) {
    ITrace::write(
        " The network properties adapter lists and/or logical disk lists are incomplete.");
    showMessage(NetworkPropertiesWindowPtr, 18200, resourceText(18201));
  }
}

void NetworkPropertiesMediator::setAdapterSelect() {
  {
    QSignalBlocker quiet(hostListBoxPtr);
    hostListBoxPtr->clearSelection();
  }
  hostPropertiesButtonPtr->setEnabled(selectedCount(hostListBoxPtr) == 1);
}

void NetworkPropertiesMediator::setHostSelect() {
  {
    QSignalBlocker quiet(adapterListBoxPtr);
    adapterListBoxPtr->clearSelection();
  }
  const StringColl entries = facadePtr->adaptersForHosts(selectedTexts(hostListBoxPtr));
  // The first item of each text, as a search from the top finds it.
  std::unordered_map<std::string, int> rows;
  for (int row = adapterListBoxPtr->count() - 1; row >= 0; --row)
    rows[adapterListBoxPtr->item(row)->text().toStdString()] = row;
  {
    QSignalBlocker quiet(adapterListBoxPtr);
    for (const std::string& entry : entries) {
      const auto found = rows.find(entry);
      if (found != rows.end()) adapterListBoxPtr->item(found->second)->setSelected(true);
    }
  }
  hostPropertiesButtonPtr->setEnabled(selectedCount(hostListBoxPtr) == 1);
}

void NetworkPropertiesMediator::setLogicalDiskSelect() {
  logicalDiskPropertiesButtonPtr->setEnabled(selectedCount(logicalDiskListBoxPtr) == 1);
}

void NetworkPropertiesMediator::highlightSelectedAdapters() {
  facadePtr->highlightAdapters(selectedTexts(adapterListBoxPtr));
}

void NetworkPropertiesMediator::undoHighlights() { facadePtr->unhighlightAdapters(); }

void NetworkPropertiesMediator::showHostProperties() {
  ITrace::write("NetworkPropertiesMediator::showHostProperties()");
  const StringColl hosts = selectedTexts(hostListBoxPtr);
  if (hosts.empty()) return;
  ITrace::write(" Create property facade for host: " + hosts.front());
  kovra::showHostProperties(facadePtr->canvas().managementSet(), hosts.front(),
                            NetworkPropertiesWindowPtr);
}

void NetworkPropertiesMediator::showLogicalDiskProperties() {
  if (ModalLockHook* hook = modalLockHook(); hook && hook->isMainWindowBusy()) return;
  const StringColl disks = selectedTexts(logicalDiskListBoxPtr);
  if (disks.empty()) return;
  ITrace::write("NetworkPropertiesMediator::showLogicalDiskProperties()");
  const auto [host, disk] = splitLogicalDiskEntry(disks.front());
  kovra::showLogicalDiskProperties(facadePtr->canvas().managementSet(), host, disk,
                                   NetworkPropertiesWindowPtr);
}

void NetworkPropertiesMediator::updateName() {
  const std::string name = nameEntryFieldPtr->text().toStdString();
  try {
    facadePtr->setName(name);
  } catch (const IException&) {
    if (NetworkPropertiesFacade::isBlankName(name)) {
      ITrace::write(" Could not set network name ... blank name.");
      showMessage(NetworkPropertiesWindowPtr, 18202, resourceText(kBlankNameText));
      return;
    }
    ITrace::write(" Could not set network name ... duplicate name.");
    showMessage(NetworkPropertiesWindowPtr, 18202,
                resourceText(18203) + name + resourceText(18204));
  }
}

void NetworkPropertiesMediator::updateDescription() {
  facadePtr->setDescription(descriptionMultiLineEditPtr->toPlainText().toStdString());
}

void NetworkPropertiesMediator::viewNetwork(bool show) {
  if (show)
    facadePtr->showNetwork();
  else
    facadePtr->hideNetwork();
}

}  // namespace kovra
