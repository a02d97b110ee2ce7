// The stop signals as the program reads them (app/stopsig.h), a byte on a socket of the test's
// own standing for each signal: one read while the window was still being built closes the set
// as soon as the window is up, one read after closes it at once; neither asks anything.
#include "app/stopsig.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include "app/tests/scripted.h"
#include "dialogs/tests/uitest.h"
#include "mset/netimage.h"

namespace kovra {
namespace {

class StopSignalsRead : public test::ScriptedWindow {
 protected:
  void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0); }
  void TearDown() override {
    window.reset();
    for (int fd : sockets) ::close(fd);
  }
  void signal() {
    const char one = 1;
    ASSERT_EQ(::write(sockets[1], &one, 1), 1);
  }
  int sockets[2] = {-1, -1};
};

TEST_F(StopSignalsRead, ASignalDuringTheStartUpClosesTheSetOnceTheWindowIsUp) {
  for (const bool duringStartUp : {true, false}) {
    SCOPED_TRACE(duringStartUp ? "during the start-up" : "once the window is up");
    QObject reader;
    StopSignals stops(reader, sockets[0]);
    if (duringStartUp) {
      signal();
      ASSERT_TRUE(test::eventuallyGui([&] { return stops.stopped(); }));
    }
    start({"-L", "-F", KOVRA_SOURCE_DIR "/app/tests/data/shared-loop.KLS"});
    ASSERT_TRUE(window->managementSet().isOpened());
    stops.watch(*window);
    if (!duringStartUp) {
      EXPECT_TRUE(window->managementSet().isOpened());
      signal();
      ASSERT_TRUE(test::eventuallyGui([&] { return stops.stopped(); }));
    }
    EXPECT_FALSE(window->managementSet().isOpened());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(driver.opened().empty());
    stops.forget();
    window.reset();
  }
  // A signal read before the window was up ended the event loops to come, as the program's
  // start-up needs; the loop run here takes that back for the tests that follow.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

}  // namespace
}  // namespace kovra
