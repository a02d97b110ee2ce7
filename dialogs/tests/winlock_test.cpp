// The window lock manager: the stack of open windows with their flags, message boxes removed by
// their own token, locking the real window behind a placeholder, and the countdown's suspension.
#include "dialogs/base/winlock.h"

#include <QMessageBox>

#include "dialogs/base/builder.h"
#include "dialogs/tests/uitest.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

using test::CleanLock;

class PlainWindow : public BuilderWindow {
 public:
  PlainWindow(int id, QWidget* owner) : BuilderWindow("PlainWindow", id, owner, "plain") {}

 protected:
  std::vector<ConnectionRow> makeConnections() override { return {}; }
};

using WindowLock = CleanLock;

TEST_F(WindowLock, KeepsTheOpenWindowsInOrderAndRemovesOnlyTheOwnEntry) {
  QWidget main;
  EXPECT_EQ(locks.topWindow(), nullptr);  // the desktop
  EXPECT_EQ(locks.pop(), nullptr);
  bool busy = false;
  EXPECT_FALSE(locks.isMainWindowBusy());
  locks.setMainWindow(&main, [&busy] { return busy; });
  busy = true;
  EXPECT_TRUE(locks.isMainWindowBusy());
  PlainWindow a(7400, &main);
  PlainWindow b(7100, &a);
  const auto tokenA = locks.push(&a, 0);
  const auto tokenB = locks.push(&b, 1);
  const auto box = locks.pushMessageBox("Question", &b);
  EXPECT_EQ(locks.depth(), 4u);
  EXPECT_EQ(locks.topWindowId(), WindowLockManager::kMessageBoxId);
  EXPECT_EQ(locks.topWindow(), &b);  // a box's owner
  EXPECT_EQ(locks.topShowsDiscoveredData(), 0);
  // The box closes after B (out of order): B's pop takes B's entry only.
  locks.pop(tokenB);
  EXPECT_EQ(locks.topWindowId(), WindowLockManager::kMessageBoxId);
  locks.popMessageBox(box);
  EXPECT_EQ(locks.topWindow(), &a);
  EXPECT_EQ(locks.topWindowId(), 7400);
  locks.pop(tokenA);
  EXPECT_EQ(locks.topWindowId(), WindowLockManager::kMainWindowId);
  EXPECT_FALSE(locks.lockTopWindow(&main));  // an ordinary window is never locked
  // Without a title or an owner nothing is registered, and its pop removes nothing.
  EXPECT_EQ(locks.pushMessageBox("", &main), 0u);
  EXPECT_EQ(locks.pushMessageBox("t", nullptr), 0u);
  locks.popMessageBox(0);
  EXPECT_EQ(locks.depth(), 1u);
  const auto tokenB2 = locks.push(&b, 1);
  EXPECT_EQ(locks.topShowsDiscoveredData(), 1);
  locks.pop(tokenB2);
}

TEST_F(WindowLock, LocksTheBoxOrDialogBehindThePlaceholderAndOnlyOneAtATime) {
  QWidget main;
  locks.setMainWindow(&main, nullptr);
  QMessageBox first(QMessageBox::Question, "Replace?", "text", QMessageBox::Yes, &main);
  first.show();
  const auto firstToken = locks.pushMessageBox("Replace?", &main);
  EXPECT_TRUE(locks.lockTopWindow(&main));
  EXPECT_TRUE(locks.locked());
  EXPECT_FALSE(first.isEnabled());
  // A file dialog above it: locking it gives the first box back to the user.
  QWidget fileDialog;
  locks.setSystemDialogWindow(WindowLockManager::kFileDialogId, [&] { return &fileDialog; });
  const auto fileToken = locks.pushSystemDialog(WindowLockManager::kFileDialogId);
  EXPECT_EQ(locks.topWindow(), &main);
  EXPECT_TRUE(locks.lockTopWindow(&main));
  EXPECT_TRUE(first.isEnabled());
  EXPECT_FALSE(fileDialog.isEnabled());
  EXPECT_TRUE(locks.unlockTopWindow());
  EXPECT_TRUE(fileDialog.isEnabled());
  EXPECT_FALSE(locks.unlockTopWindow());
  locks.pop(fileToken);
  locks.popMessageBox(firstToken);

  const std::vector<std::pair<std::string, std::function<void()>>> failures = {
      {"a box whose title is 200 characters long",
       [&] { locks.pushMessageBox(QString(200, 'x'), &main); }},
      {"a box no window carries", [&] { locks.pushMessageBox("Nobody", &main); }},
      {"a print dialog without printer settings",
       [&] { locks.pushSystemDialog(WindowLockManager::kPrintDialogId); }},
  };
  for (const auto& [what, push] : failures) {
    SCOPED_TRACE(what);
    QMessageBox longTitle(QMessageBox::Question, QString(200, 'x'), "t", QMessageBox::Yes, &main);
    longTitle.show();
    push();
    EXPECT_EQ(test::raisedText([&] { locks.lockTopWindow(&main); }), "Lock top window failed");
    EXPECT_FALSE(locks.locked());
    EXPECT_TRUE(longTitle.isEnabled());
    locks.pop();
  }
}

TEST_F(WindowLock, SuspendsAndResumesTheCountdownWithoutCounting) {
  AutoRefreshTimer timer(35, 60000);
  locks.suspendAutoRefresh();  // before any timer is registered
  timer.start();
  locks.setAutoRefreshTimer(&timer);
  EXPECT_FALSE(timer.isRunning());  // stopped at registration
  locks.resumeAutoRefresh();
  EXPECT_TRUE(timer.isRunning());
  timer.tick();
  locks.suspendAutoRefresh();
  locks.suspendAutoRefresh();
  EXPECT_FALSE(timer.isRunning());
  locks.resumeAutoRefresh();  // one resume ends any number of suspends
  EXPECT_TRUE(timer.isRunning());
  EXPECT_EQ(timer.remaining(), 34);  // the count went on from where it stood
  locks.setAutoRefreshTimer(nullptr);
}

}  // namespace
}  // namespace kovra
