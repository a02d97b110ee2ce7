#include "dialogs/events/eventmon.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include "dialogs/base/winlock.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kDeviceIdRole = Qt::UserRole + 1;
const QString kLogExtension = QStringLiteral("LOG");

eventmon::FileChooser& chooser() {
  static eventmon::FileChooser current;
  return current;
}

bool onGuiThread() { return QThread::currentThread() == qApp->thread(); }

}  // namespace

// The monitor's observer of the log. It outlives the monitor while a posted update is queued; the
// monitor's destructor marks it dead under its lock, after which nothing reaches the window.
class eventmon::LogBridge : public IObserver {
 public:
  explicit LogBridge(eventmon* monitor) : iMonitor(monitor) {}

  void dispatchNotificationEvent(const INotificationEvent& event) override {
    const INotificationId& id = event.notificationId();
    if (id == eventLog::eventLogged) {
      {
        std::lock_guard<std::mutex> guard(iLock);
        if (iDead) return;
        iPending.push_back(eventLog::instance().lastEntry());
      }
      ITrace::write("eventmon::dispatchNotificationEvent eventLogged - posting ID_EVENTMON_UPDATE");
      post([](eventmon& monitor) {
        ITrace::write("eventmon::dispatchEventLogEvent - update log");
        monitor.updateLog();
      });
    } else if (id == eventLog::logCleared || id == eventLog::logRestored) {
      const bool restored = id == eventLog::logRestored;
      // What was queued belongs to the log as it was; a refill shows whatever it kept.
      dropPending();
      auto refresh = [restored](eventmon& monitor) {
        monitor.emptyLog();
        if (restored) monitor.fillLog();
      };
      if (onGuiThread()) {
        std::lock_guard<std::mutex> guard(iLock);
        if (!iDead && iMonitor) refresh(*iMonitor);
      } else {
        post(refresh);
      }
    }
  }

  // The front of the queue, if any.
  bool takeFront(EventEntry& entry) {
    std::lock_guard<std::mutex> guard(iLock);
    if (iPending.empty()) return false;
    entry = std::move(iPending.front());
    iPending.pop_front();
    return true;
  }
  void dropPending() {
    std::lock_guard<std::mutex> guard(iLock);
    iPending.clear();
  }
  std::size_t pendingCount() const {
    std::lock_guard<std::mutex> guard(iLock);
    return iPending.size();
  }
  void kill() {
    std::lock_guard<std::mutex> guard(iLock);
    iDead = true;
  }

 private:
  template <class F>
  void post(F work) {
    QPointer<eventmon> monitor = iMonitor;
    QMetaObject::invokeMethod(
        qApp,
        [monitor, work] {
          if (monitor) guarded(monitor, [&] { work(*monitor); });
        },
        Qt::QueuedConnection);
  }

  mutable std::mutex iLock;
  std::deque<EventEntry> iPending;
  bool iDead = false;
  QPointer<eventmon> iMonitor;  // read on the GUI thread only
};

QString eventmon::defaultTitle() { return qtext(15050); }

QString& eventmon::lastFileName() {
  static QString name;
  return name;
}

eventmon::FileChooser eventmon::setFileChooser(FileChooser next) {
  FileChooser previous = std::move(chooser());
  chooser() = std::move(next);
  return previous;
}

eventmon::eventmon(EventWindowHost& host)
    : BuilderWindow("eventmon", 5500, nullptr, defaultTitle()), iHost(host) {
  setWindowFlags(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  iMenuBar = new QMenuBar(this);
  layout->setMenuBar(iMenuBar);
  QMenu* menu = iMenuBar->addMenu(qtext(15061));
  const std::pair<int, std::uint32_t> items[] = {
      {kCopy, 15062}, {kSaveAs, 15063}, {kShowDevice, 15064}, {kClear, 15065}, {kSelectAll, 15066}};
  for (const auto& [id, text] : items) {
    QAction* a = menu->addAction(qtext(text));
    setControlId(a, id);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, id = id] { command(id); });
  }
  iList = new QListWidget(this);
  setControlId(iList, kListId);
  // No label stands beside the list: it is named as its window is.
  iList->setAccessibleName(defaultTitle());
  iList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // By pixel, so that at the end of the list its last line shows whole.
  iList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  layout->addWidget(iList);
  fillLog();
  setMinimumSize(500, 100);
  resize(640, 320);
  iBridge = std::make_shared<LogBridge>(this);
  eventLog::instance().addObserver(*iBridge);
  initializePart();
}

eventmon::~eventmon() {
  if (iHost.iEventMonitor == this) iHost.iEventMonitor = nullptr;
  eventLog::instance().removeObserver(*iBridge);
  iBridge->kill();  // waits for a notification in flight
}

std::vector<ConnectionRow> eventmon::makeConnections() {
  return {{1, "ListBox(selection) to eventmon(setEventSelect)",
           signalOf(iList, &QListWidget::itemSelectionChanged), [this] { setEventSelect(); }}};
}

QAction* eventmon::action(int id) const {
  for (QAction* a : iMenuBar->findChildren<QAction*>())
    if (controlId(a) == id) return a;
  return nullptr;
}

std::size_t eventmon::pendingCount() const { return iBridge->pendingCount(); }

void eventmon::enableAfterFill(bool any) {
  for (int id : {kSelectAll, kSaveAs, kClear}) action(id)->setEnabled(any);
}

void eventmon::updateLog() {
  if (iList->count() >= kRebuildAt) {
    fillLog();
    iBridge->dropPending();
    return;
  }
  EventEntry entry;
  if (!iBridge->takeFront(entry)) return;
  // A reader at the end of the list follows the newest line; one who scrolled back stays put.
  const bool following = atEnd();
  auto* item = new QListWidgetItem(QString::fromStdString(entry.text));
  item->setData(kDeviceIdRole, QString::fromStdString(entry.deviceId));
  iList->addItem(item);
  if (following) iList->scrollToBottom();
  enableAfterFill(true);
}

bool eventmon::atEnd() const {
  const QScrollBar* bar = iList->verticalScrollBar();
  return bar->value() >= bar->maximum();
}

void eventmon::fillLog() {
  const QSignalBlocker quiet(iList);
  iList->clear();
  for (const EventEntry& entry : eventLog::instance().eventEntries()) {
    auto* item = new QListWidgetItem(QString::fromStdString(entry.text));
    item->setData(kDeviceIdRole, QString::fromStdString(entry.deviceId));
    iList->addItem(item);
  }
  iList->scrollToBottom();
  if (iList->count() > 0) enableAfterFill(true);
  setEventSelect();
}

void eventmon::emptyLog() {
  {
    const QSignalBlocker quiet(iList);
    iList->clear();
  }
  enableAfterFill(false);
  setEventSelect();
}

void eventmon::setEventSelect() {
  const QList<QListWidgetItem*> selected = iList->selectedItems();
  action(kCopy)->setEnabled(!selected.isEmpty());
  action(kShowDevice)
      ->setEnabled(selected.size() == 1 &&
                   !selected.front()->data(kDeviceIdRole).toString().isEmpty());
}

bool eventmon::command(int id) {
  switch (id) {
    case kCopy:
      copySelection();
      return true;
    case kSaveAs:
      saveLogAs();
      return true;
    case kShowDevice: {
      const QList<QListWidgetItem*> selected = iList->selectedItems();
      if (selected.size() == 1)
        iHost.locateDevice(selected.front()->data(kDeviceIdRole).toString().toStdString());
      return true;
    }
    case kClear:
      if (showMessageBox(this, qtext(15060), qtext(15059), QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::No) == QMessageBox::Yes)
        eventLog::instance().clear();
      return true;
    case kSelectAll:
      iList->selectAll();
      return true;
    default:
      return false;
  }
}

void eventmon::copySelection() {
  QString text;
  for (int row = 0; row < iList->count(); ++row)
    if (iList->item(row)->isSelected()) text += iList->item(row)->text() + "\r\n";
  QGuiApplication::clipboard()->setText(text);
}

QString eventmon::chooseFile(const QString& proposed) {
  if (chooser()) return chooser()(this, qtext(15053), proposed);
  WindowLockManager& locks = WindowLockManager::instance();
  const auto token = locks.pushSystemDialog(WindowLockManager::kFileDialogId);
  const QString name = QFileDialog::getSaveFileName(this, qtext(15053), proposed);
  locks.pop(token);
  return name;
}

void eventmon::saveLogAs() {
  const QString title = qtext(15053);
  auto tell = [&](const QString& text) {
    showMessageBox(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
  };
  if (iList->count() == 0) {
    tell(qtext(15052));
    return;
  }
  const QString previous = lastFileName();
  for (;;) {
    const QString& last = lastFileName();
    const int slash = last.lastIndexOf('/');
    const QString proposed = (slash < 0 ? QString() : last.left(slash + 1)) + "*." + kLogExtension;
    const QString chosen = chooseFile(proposed);
    if (chosen.isEmpty()) return;
    lastFileName() = chosen;
    const int nameStart = chosen.lastIndexOf('/') + 1;
    if (!chosen.mid(nameStart).contains('.')) lastFileName() += "." + kLogExtension;
    const QString upper = lastFileName().toUpper();
    const QString namePart = upper.mid(nameStart);
    const int dot = namePart.lastIndexOf('.');
    if (namePart.size() - dot - 1 != 3 || namePart.mid(dot + 1) != kLogExtension) {
      tell(qtext(15057) + kLogExtension + qtext(15058));
      continue;
    }
    if (namePart.left(dot).contains('.')) {
      tell(qtext(15054));
      continue;
    }
    if (QFile::exists(lastFileName()) &&
        showMessageBox(this, title, qtext(15055), QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::No) != QMessageBox::Yes)
      continue;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      eventLog::instance().writeTextFile(lastFileName().toStdString());
      QApplication::restoreOverrideCursor();
      return;
    } catch (const IAccessError&) {
      QApplication::restoreOverrideCursor();
      lastFileName() = previous;
      if (showMessageBox(this, title, qtext(15056), QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Yes) == QMessageBox::Yes)
        return;
    }
  }
}

}  // namespace kovra
