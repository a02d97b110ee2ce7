#include "dialogs/base/winlock.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>

#include "dialogs/base/builder.h"
#include "platform/exception.h"

namespace kovra {

namespace {

// A window's identifier: a builder window's own, else the "kovraWindowId" property, else 0.
int idOf(const QWidget* window) {
  if (window == nullptr) return 0;
  if (auto* builder = qobject_cast<const BuilderWindow*>(window)) return builder->windowId();
  return window->property("kovraWindowId").toInt();
}

// Window titles are compared as the platform's 200-character buffer held them: a title of 200
// characters or more never matches.
constexpr int kTitleBuffer = 200;

}  // namespace

WindowLockManager& WindowLockManager::instance() {
  static WindowLockManager* manager = new WindowLockManager();
  return *manager;
}

ModalLockHook::Token WindowLockManager::add(Entry entry) {
  std::lock_guard<std::mutex> guard(iLock);
  entry.token = ++iLastToken;
  iEntries.push_back(entry);
  return entry.token;
}

ModalLockHook::Token WindowLockManager::push(QWidget* window, int showsDiscoveredData) {
  if (auto* box = qobject_cast<QMessageBox*>(window)) {
    return add(Entry{0, window, kMessageBoxId, 0, box->windowTitle(), box->parentWidget()});
  }
  return add(Entry{0, window, idOf(window), showsDiscoveredData ? 1 : 0, {}, {}});
}

void WindowLockManager::pop(Token token) {
  std::lock_guard<std::mutex> guard(iLock);
  iEntries.erase(std::remove_if(iEntries.begin(), iEntries.end(),
                                [token](const Entry& e) { return e.token == token; }),
                 iEntries.end());
}

QWidget* WindowLockManager::pop() {
  std::lock_guard<std::mutex> guard(iLock);
  if (iEntries.empty()) return nullptr;
  QWidget* window = iEntries.back().window;
  iEntries.pop_back();
  return window;
}

void WindowLockManager::setMainWindow(QWidget* mainWindow, std::function<bool()> running) {
  if (mainWindow != nullptr && !mainWindow->property("kovraWindowId").isValid())
    mainWindow->setProperty("kovraWindowId", kMainWindowId);
  push(mainWindow, 0);
  std::lock_guard<std::mutex> guard(iLock);
  iMainWindow = mainWindow;
  iDiscoveryRunning = std::move(running);
}

bool WindowLockManager::isMainWindowBusy() const {
  std::lock_guard<std::mutex> guard(iLock);
  return iMainWindow && iDiscoveryRunning && iDiscoveryRunning();
}

ModalLockHook::Token WindowLockManager::pushMessageBox(const QString& title, QWidget* owner) {
  if (title.isEmpty() || owner == nullptr) return 0;
  return add(Entry{0, nullptr, kMessageBoxId, 0, title, owner});
}

void WindowLockManager::popMessageBox(Token token) {
  if (token != 0) pop(token);
}

ModalLockHook::Token WindowLockManager::pushSystemDialog(int id) {
  return add(Entry{0, nullptr, id, 0, {}, {}});
}

void WindowLockManager::setSystemDialogWindow(int id, std::function<QWidget*()> provider) {
  std::lock_guard<std::mutex> guard(iLock);
  (id == kPrintDialogId ? iPrintDialogWindow : iFileDialogWindow) = std::move(provider);
}

WindowLockManager::Entry WindowLockManager::top() const {
  std::lock_guard<std::mutex> guard(iLock);
  if (iEntries.empty()) return Entry{0, nullptr, 0, 0, {}, {}};
  return iEntries.back();
}

QWidget* WindowLockManager::topWindow() const {
  const Entry entry = top();
  if (entry.id == kMessageBoxId) return entry.window ? entry.window.data() : entry.owner.data();
  if (entry.id == kFileDialogId || entry.id == kPrintDialogId) {
    std::lock_guard<std::mutex> guard(iLock);
    return iMainWindow;
  }
  return entry.window;
}

int WindowLockManager::topWindowId() const { return top().id; }

int WindowLockManager::topShowsDiscoveredData() const { return top().showsDiscoveredData; }

std::size_t WindowLockManager::depth() const {
  std::lock_guard<std::mutex> guard(iLock);
  return iEntries.size();
}

bool WindowLockManager::lockTopWindow(QWidget* mainWindow) {
  const Entry entry = top();
  QWidget* target = nullptr;
  if (entry.id == kFileDialogId || entry.id == kPrintDialogId) {
    std::function<QWidget*()> provider;
    {
      std::lock_guard<std::mutex> guard(iLock);
      provider = entry.id == kFileDialogId ? iFileDialogWindow : iPrintDialogWindow;
    }
    target = provider ? provider() : nullptr;
    // A box the dialog opened over itself is what the user works in: that is the one to lock.
    if (target != nullptr) {
      QWidget* modal = QApplication::activeModalWidget();
      for (QWidget* w = modal; w != nullptr; w = w->parentWidget())
        if (w == target && modal != target) {
          target = modal;
          break;
        }
    }
  } else if (entry.id == kMessageBoxId) {
    if (entry.title.size() < kTitleBuffer) {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowTitle() == entry.title && window->parentWidget() == entry.owner) {
          target = window;
          break;
        }
    }
  } else {
    return false;
  }
  if (target == nullptr) throw IException("Lock top window failed");
  unlockTopWindow();  // only one window is held disabled at a time
  target->setEnabled(false);
  iLockedWindow = target;
  iLocked = true;
  return true;
}

bool WindowLockManager::unlockTopWindow() {
  if (!iLocked) return false;
  if (iLockedWindow) iLockedWindow->setEnabled(true);
  iLockedWindow.clear();
  iLocked = false;
  return true;
}

bool WindowLockManager::locked() const { return iLocked; }

void WindowLockManager::setAutoRefreshTimer(AutoRefreshTimer* timer) {
  iAutoRefreshTimer = timer;
  if (timer != nullptr && iAutoRefreshSuspended && timer->isRunning()) timer->stop();
}

void WindowLockManager::suspendAutoRefresh() {
  if (iAutoRefreshTimer != nullptr && iAutoRefreshTimer->isRunning()) iAutoRefreshTimer->stop();
  iAutoRefreshSuspended = true;
}

void WindowLockManager::resumeAutoRefresh() {
  if (iAutoRefreshTimer != nullptr && iAutoRefreshSuspended && !iAutoRefreshTimer->isRunning())
    iAutoRefreshTimer->start();
  iAutoRefreshSuspended = false;
}

void WindowLockManager::reset() {
  unlockTopWindow();
  std::lock_guard<std::mutex> guard(iLock);
  iEntries.clear();
  iMainWindow.clear();
  iDiscoveryRunning = nullptr;
  iFileDialogWindow = nullptr;
  iPrintDialogWindow = nullptr;
  iAutoRefreshTimer = nullptr;
  iAutoRefreshSuspended = false;
}

int showMessageBox(QWidget* owner, const QString& title, const QString& text, int buttons,
                   int defaultButton) {
  QMessageBox box(QMessageBox::Question, title, text,
                  static_cast<QMessageBox::StandardButtons>(buttons), owner);
  box.setDefaultButton(static_cast<QMessageBox::StandardButton>(defaultButton));
  runModal(box, owner, 0);
  return box.result();
}

}  // namespace kovra
