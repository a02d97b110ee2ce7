#pragma once
// The one way a modal window opens: register it with the window lock (when one is installed),
// place it (centred over its owner, or near a point), swallow the Delete key while it runs,
// exec(), unregister. Also the error box and the guard that keeps exceptions out of the event
// loop. GUI thread only.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

class QDialog;
class QString;
class QWidget;
class IException;

namespace kovra {

// What the modal opener tells the window lock: push answers a token that pop takes back.
class ModalLockHook {
 public:
  using Token = std::uint64_t;
  virtual ~ModalLockHook() = default;
  // A window about to run modally, with the opener's lock value (1 for property windows).
  virtual Token push(QWidget* window, int value) = 0;
  virtual void pop(Token token) = 0;
  // While the main window is busy, device windows do not open.
  virtual bool isMainWindowBusy() const { return false; }
  // Around a refresh from the agents: the automatic refresh waits meanwhile.
  virtual void suspendAutoRefresh() {}
  virtual void resumeAutoRefresh() {}
};

// The hook the opener calls; nullptr (the default) makes the lock steps no-ops. The caller keeps
// the hook alive while it is installed.
void installModalLockHook(ModalLockHook* hook);
ModalLockHook* modalLockHook();

// Installs a hook for its lifetime and puts the previous one back.
class ScopedModalLockHook {
 public:
  explicit ScopedModalLockHook(ModalLockHook* hook);
  ~ScopedModalLockHook();
  ScopedModalLockHook(const ScopedModalLockHook&) = delete;
  ScopedModalLockHook& operator=(const ScopedModalLockHook&) = delete;

 private:
  ModalLockHook* iPrevious;
};

// Runs the window modally centred over its owner (or where it is, when there is no owner).
// Answers exec()'s result. The caller keeps ownership of the window.
int runModal(QDialog& window, QWidget* owner, int lockValue = 1);
// The same, the window's top-left corner placed at the global point, kept on its screen.
int runModalNear(QDialog& window, QWidget* owner, QPoint globalPoint, int lockValue = 1);

// The same, except that the owner's windows are not blocked: the call waits in a loop of its own
// until the window closes, and the caller disables what of its owner must wait meanwhile (the
// discovery's window leaves the main window's File menu open). Answers the window's result.
int runLeavingOwnerOpen(QDialog& window, QWidget* owner, int lockValue = 1);

// The same for a properties window of a part of the canvas: beside the part whose centre is the
// anchor (global coordinates), placed by besideAnchor with the margin 20.
int runModalBesidePart(QDialog& window, QWidget* owner, QPoint anchor, int lockValue = 1);
// The top-left corner of a window of the given size beside the anchor inside the desktop: margin
// to its right, or to its left when the right would pass the desktop; centred on the anchor
// vertically, moved up to end on the desktop's lower edge; then never before the desktop's left
// or top edge (so a window larger than the desktop starts at its corner).
QPoint besideAnchor(QRect desktop, QSize window, QPoint anchor, int margin);

// The window's top-left corner that centres a window of the given size over the owner.
QPoint centredOver(const QWidget& owner, QSize size);

// The error box for a failure, opened through runModal.
void showErrorBox(QWidget* owner, const IException& failure);
void showErrorBox(QWidget* owner, const std::exception& failure);

// An information box with texts by number (the text given as it is), opened through runModal.
void showMessage(QWidget* owner, std::uint32_t titleId, const std::string& text);
void showMessage(QWidget* owner, const QString& title, const std::string& text);

// Runs the action; a failure is shown in the error box over the window and answered false.
// Every slot and connection action runs through it, so no exception crosses the event loop.
bool guarded(QWidget* window, const std::function<void()>& action);

}  // namespace kovra
