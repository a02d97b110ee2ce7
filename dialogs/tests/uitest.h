#pragma once
// What the event-window tests share: a stand-in main window that records what the windows ask
// of it, a wait that runs the event loop until a condition holds, and a clean window lock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/events/evhost.h"
#include "dialogs/base/winlock.h"

namespace kovra::test {

class FakeHost : public EventWindowHost {
 public:
  QWidget* hostWindow() override { return &iWindow; }
  std::string progressMessage() const override { return iProgress; }
  bool gatherFullAttrs() const override { return iFull; }
  bool discoveryWhole() const override { return iEveryHost; }
  void discoverComplete() override { iCalls.push_back("discoverComplete"); }
  void discoverKilled() override { iCalls.push_back("discoverKilled"); }
  void killDiscover() override { iCalls.push_back("killDiscover"); }
  void postTopologyEvent() override { iCalls.push_back("topologyEvent"); }
  void locateDevice(const std::string& id) override { iCalls.push_back("locate " + id); }

  QWidget iWindow;
  std::string iProgress = "Discovering host 127.0.0.2";
  bool iFull = true;
  bool iEveryHost = true;
  std::vector<std::string> iCalls;
};

// Runs the event loop until the condition holds; false after a minute (only a hang gets there).
inline bool eventuallyGui(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 60000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Every cell and heading of the table shows whole: each column is at least as wide as its texts,
// and the columns together fit the table's visible width.
inline void expectColumnsWhole(const QTreeWidget& table) {
  const QFontMetrics metrics(table.font());
  int total = 0;
  for (int c = 0; c < table.columnCount(); ++c) {
    const int width = table.columnWidth(c);
    total += width;
    EXPECT_GE(width, metrics.horizontalAdvance(table.headerItem()->text(c))) << c;
    for (int row = 0; row < table.topLevelItemCount(); ++row) {
      const QString text = table.topLevelItem(row)->text(c);
      EXPECT_GE(width, metrics.horizontalAdvance(text)) << text.toStdString();
    }
  }
  EXPECT_LE(total, table.viewport()->width());
}

// Every test starts and ends with an empty window lock (it is program-wide).
class CleanLock : public testing::Test {
 protected:
  void SetUp() override { WindowLockManager::instance().reset(); }
  void TearDown() override {
    WindowLockManager::instance().reset();
    QApplication::processEvents();
  }
  WindowLockManager& locks = WindowLockManager::instance();
};

}  // namespace kovra::test
