#pragma once
// WindowLockManager: the program-wide stack of the windows open above the main window, each with
// its showsDiscoveredData flag. Every modal window registers through the modal opener (it is the
// opener's lock hook), message boxes as placeholder entries (6013) under their title and owner,
// file and print dialogs as placeholders 6012 and 6010. When the automatic refresh fires it can
// disable the topmost dialog or message box and enable it again afterwards; long operations
// suspend and resume the countdown through it.
//
// Entries are removed by the token their push answered, so a box that closes out of order takes
// only its own entry. push and pop may come from any thread (the print thread registers its
// boxes); everything else runs on the GUI thread.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dialogs/events/autotimer.h"
#include "dialogs/base/modal.h"

namespace kovra {

class WindowLockManager : public ModalLockHook {
 public:
  static constexpr int kMainWindowId = 11;
  static constexpr int kPrintDialogId = 6010;
  static constexpr int kFileDialogId = 6012;
  static constexpr int kMessageBoxId = 6013;

  // The one manager of the program (made on first use, never destroyed).
  static WindowLockManager& instance();
  WindowLockManager() = default;

  // A window about to run modally. A QMessageBox is registered as a message-box entry (its
  // title and owner), with flag 0.
  Token push(QWidget* window, int showsDiscoveredData) override;
  // Removes the entry of that token, wherever it is in the stack; nothing for an unknown token.
  void pop(Token token) override;
  // Removes the topmost entry and answers its window; nullptr (the desktop) when empty.
  QWidget* pop();

  // The main window: the bottom entry (flag 0) and what isMainWindowBusy asks.
  void setMainWindow(QWidget* mainWindow, std::function<bool()> discoveryRunning);
  bool isMainWindowBusy() const override;

  // A message box about to be shown: title and owner (nothing registered, token 0, without
  // either). popMessageBox removes that entry only.
  Token pushMessageBox(const QString& title, QWidget* owner);
  void popMessageBox(Token token);
  // A file or print dialog (kFileDialogId or kPrintDialogId); the dialog's own window is found
  // through the provider set for its id when it is to be locked.
  Token pushSystemDialog(int id);
  void setSystemDialogWindow(int id, std::function<QWidget*()> provider);

  // The topmost entry's window (a message box's owner; the main window for a system dialog);
  // nullptr when the stack is empty.
  QWidget* topWindow() const;
  int topWindowId() const;  // 0 when empty
  int topShowsDiscoveredData() const;
  std::size_t depth() const;

  // Disables the real window behind a topmost placeholder (system dialog or message box) and
  // answers true; false for an ordinary window. IException "Lock top window failed" when the
  // placeholder's window cannot be found. A window locked before is enabled again first.
  bool lockTopWindow(QWidget* mainWindow);
  // Enables the locked window again; false when none is locked.
  bool unlockTopWindow();
  bool locked() const;

  void setAutoRefreshTimer(AutoRefreshTimer* timer);
  AutoRefreshTimer* autoRefreshTimer() const { return iAutoRefreshTimer; }
  void suspendAutoRefresh() override;
  void resumeAutoRefresh() override;
  bool autoRefreshSuspended() const { return iAutoRefreshSuspended; }

  // Forgets every entry, the main window, the lock and the timer (tests).
  void reset();

 private:
  struct Entry {
    Token token;
    QPointer<QWidget> window;  // none for placeholders
    int id;
    int showsDiscoveredData;
    QString title;            // message boxes
    QPointer<QWidget> owner;  // message boxes
  };

  Token add(Entry entry);
  Entry top() const;  // id 0 when empty

  mutable std::mutex iLock;
  std::vector<Entry> iEntries;
  Token iLastToken = 0;
  QPointer<QWidget> iMainWindow;
  std::function<bool()> iDiscoveryRunning;
  std::function<QWidget*()> iFileDialogWindow;
  std::function<QWidget*()> iPrintDialogWindow;
  QPointer<QWidget> iLockedWindow;
  bool iLocked = false;
  AutoRefreshTimer* iAutoRefreshTimer = nullptr;
  bool iAutoRefreshSuspended = false;
};

// Shows a message box through the modal opener (which registers it with the window lock);
// answers the button pressed.
int showMessageBox(QWidget* owner, const QString& title, const QString& text, int buttons,
                   int defaultButton);

}  // namespace kovra
