#pragma once
// eventmon: the event monitor, a modeless window listing the event log, oldest first, kept
// current while events are logged on any thread. Its menu copies the selected lines, saves the
// log as a text file, shows the selected event's device on the canvas, clears the log and
// selects every line.
//
// The log tells its observers on the logging thread: the monitor's observer only copies the new
// entry into a queue and posts one update to the GUI thread, which moves one queued entry into
// the list. Destroying the monitor stops the observation and waits for a notification in flight.

#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "core/eventlog.h"
#include "dialogs/base/builder.h"
#include "dialogs/events/evhost.h"

namespace kovra {

class eventmon : public BuilderWindow {
  Q_OBJECT
 public:
  enum Command : int {
    kCopy = 873,
    kSaveAs = 874,
    kShowDevice = 875,
    kClear = 876,
    kSelectAll = 877,
  };
  static constexpr int kListId = 32776;
  static constexpr int kRebuildAt = 1200;

  explicit eventmon(EventWindowHost& host);
  ~eventmon() override;

  static QString defaultTitle();

  // Runs a menu command; true for 873 to 877.
  bool command(int id);
  void setEventSelect();
  void updateLog();
  void fillLog();
  void emptyLog();
  void copySelection();
  void saveLogAs();

  QListWidget* list() const { return iList; }
  QAction* action(int id) const;
  std::size_t pendingCount() const;

  // Where saveLogAs asks for a file name (a dialog by default): the owner, the title and the
  // proposed name; an empty answer cancels. Tests put their own in; the previous one comes back.
  using FileChooser = std::function<QString(QWidget*, const QString&, const QString&)>;
  static FileChooser setFileChooser(FileChooser chooser);
  // The last name the monitor saved to, kept across monitors.
  static QString& lastFileName();

 protected:
  std::vector<ConnectionRow> makeConnections() override;

 private:
  class LogBridge;

  void enableAfterFill(bool any);
  bool atEnd() const;
  QString chooseFile(const QString& proposed);

  EventWindowHost& iHost;
  QMenuBar* iMenuBar;
  QListWidget* iList;
  std::shared_ptr<LogBridge> iBridge;
};

}  // namespace kovra
