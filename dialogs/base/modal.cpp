#include "dialogs/base/modal.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTabWidget>
#include <string>

#include "dialogs/base/builder.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

ModalLockHook* gHook = nullptr;

// Keeps the Delete key inside the modal window: a control that edits text still gets it, but it
// never becomes a shortcut (the canvas's delete command) nor reaches the window itself.
class DeleteKeyFilter : public QObject {
 public:
  explicit DeleteKeyFilter(QWidget* window) : iWindow(window) { qApp->installEventFilter(this); }
  ~DeleteKeyFilter() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Delete || !inWindow(watched)) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();  // delivered as a key press, never as a shortcut
      return false;
    }
    return watched == iWindow;  // reached the window: no control used it
  }

 private:
  bool inWindow(QObject* o) const {
    auto* w = qobject_cast<QWidget*>(o);
    return w && (w == iWindow || iWindow->isAncestorOf(w));
  }

  QWidget* iWindow;
};

class LockEntry {
 public:
  LockEntry(QWidget* window, int value) : iHook(gHook) {
    if (iHook) iToken = iHook->push(window, value);
  }
  ~LockEntry() {
    if (iHook) iHook->pop(iToken);
  }

 private:
  ModalLockHook* iHook;
  ModalLockHook::Token iToken = 0;
};

int execWithLock(QDialog& window, int lockValue) {
  LockEntry lock(&window, lockValue);
  DeleteKeyFilter filter(&window);
  return window.exec();
}

QRect screenArea(const QWidget& w, QPoint at) {
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = w.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QPoint keptOnScreen(const QWidget& w, QPoint topLeft, QSize size) {
  QRect area = screenArea(w, topLeft);
  if (area.isEmpty()) return topLeft;
  int x = std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - size.width()));
  int y = std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - size.height()));
  return {x, y};
}

// Room beside the title for the frame's buttons and edges.
constexpr int kTitleFrame = 120;

// The window opens showing its contents whole: every page tab of its notebooks without scrolling
// to it, and its title uncut.
QSize frameSize(QDialog& window) {
  for (QTabWidget* notebook : window.findChildren<QTabWidget*>())
    notebook->setUsesScrollButtons(false);
  window.adjustSize();
  const int titleWidth =
      QFontMetrics(window.font()).horizontalAdvance(window.windowTitle()) + kTitleFrame;
  if (window.width() < titleWidth) window.resize(titleWidth, window.height());
  return window.size();
}

}  // namespace

void installModalLockHook(ModalLockHook* hook) { gHook = hook; }
ModalLockHook* modalLockHook() { return gHook; }

ScopedModalLockHook::ScopedModalLockHook(ModalLockHook* hook) : iPrevious(gHook) { gHook = hook; }
ScopedModalLockHook::~ScopedModalLockHook() { gHook = iPrevious; }

QPoint centredOver(const QWidget& owner, QSize size) {
  QPoint centre =
      owner.isWindow() ? owner.frameGeometry().center() : owner.mapToGlobal(owner.rect().center());
  return centre - QPoint(size.width() / 2, size.height() / 2);
}

int runModal(QDialog& window, QWidget* owner, int lockValue) {
  QSize size = frameSize(window);
  if (owner) window.move(keptOnScreen(window, centredOver(*owner, size), size));
  return execWithLock(window, lockValue);
}

int runLeavingOwnerOpen(QDialog& window, QWidget* owner, int lockValue) {
  QSize size = frameSize(window);
  if (owner) window.move(keptOnScreen(window, centredOver(*owner, size), size));
  LockEntry lock(&window, lockValue);
  DeleteKeyFilter filter(&window);
  window.setWindowModality(Qt::NonModal);
  window.setResult(0);
  QEventLoop loop;
  QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
  window.show();
  // A window closed before the loop starts (by a step queued while it opened) ends it at once.
  if (window.isVisible()) loop.exec(QEventLoop::DialogExec);
  return window.result();
}

int runModalNear(QDialog& window, QWidget* owner, QPoint globalPoint, int lockValue) {
  QSize size = frameSize(window);
  window.move(keptOnScreen(window, globalPoint, size));
  return execWithLock(window, lockValue);
}

QPoint besideAnchor(QRect desktop, QSize window, QPoint anchor, int margin) {
  const int w = window.width(), h = window.height();
  const int maxX = desktop.left() + desktop.width(), maxY = desktop.top() + desktop.height();
  int x = anchor.x() + margin;
  if (x + w > maxX) x = anchor.x() - margin - w;
  if (x < desktop.left()) x = desktop.left();
  int y = anchor.y() - h / 2;
  if (y + h > maxY) y = maxY - h;
  if (y < desktop.top()) y = desktop.top();
  return {x, y};
}

int runModalBesidePart(QDialog& window, QWidget* owner, QPoint anchor, int lockValue) {
  const QSize size = frameSize(window);
  const QRect desktop = screenArea(window, anchor);
  window.move(desktop.isEmpty() ? anchor : besideAnchor(desktop, size, anchor, 20));
  return execWithLock(window, lockValue);
}

namespace {

void showErrorText(QWidget* owner, const std::string& text) {
  ITrace::write("error box: " + text);
  QMessageBox box(QMessageBox::Critical, qtext(29600), QString::fromStdString(text),
                  QMessageBox::Ok, owner);
  runModal(box, owner, 0);
}

}  // namespace

void showMessage(QWidget* owner, const QString& title, const std::string& text) {
  QMessageBox box(QMessageBox::Information, title, QString::fromStdString(text), QMessageBox::Ok,
                  owner);
  runModal(box, owner, 0);
}

void showMessage(QWidget* owner, std::uint32_t titleId, const std::string& text) {
  showMessage(owner, qtext(titleId), text);
}

void showErrorBox(QWidget* owner, const IException& failure) {
  std::string text = failure.text();
  for (std::size_t i = 1; i < failure.textCount(); ++i) text += "\n" + failure.text(i);
  showErrorText(owner, text);
}

void showErrorBox(QWidget* owner, const std::exception& failure) {
  showErrorText(owner, failure.what());
}

bool guarded(QWidget* window, const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const IException& e) {
    showErrorBox(window, e);
  } catch (const std::exception& e) {
    showErrorBox(window, e);
  }
  return false;
}

}  // namespace kovra
