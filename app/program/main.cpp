// kovra: the storage loop manager. Builds the main window (which does the whole start-up), runs
// the event loop until the window closes and ends; a start-up that fails tells why and ends with
// status 1 (status 0 when the options were asked for with -H). SIGTERM, SIGINT and SIGHUP close the
// set without a question and end the program, at any moment: during the start-up too, and over
// any box that is open. --help and --version, as a packaged program answers them, are answered on
// standard output before anything else, without a display. Without a display, the options asked
// for with -H are answered so too, and any other start is told in one line and ends with status 1.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/appwin.h"
#include "app/cmdline.h"
#include "app/display.h"
#include "app/message.h"
#include "discover/install.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/startup.h"

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  char one = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &one, 1);
}

// A stop signal is kept from the start, so one that comes during the start-up is not lost.
void catchStopSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

// Reads the stop signals on the GUI thread from before the window is built. Once the window is
// up, a signal closes the set without a question and then the window. One that comes while the
// window is still being built closes the box of the start-up that is open, so that the start-up
// goes on without waiting for an answer, and the program ends once the window is built.
class StopSignals {
 public:
  explicit StopSignals(QObject& parent) {
    if (signalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &parent);
    QObject::connect(notifier, &QSocketNotifier::activated, &parent, [this] {
      char byte;
      [[maybe_unused]] ssize_t n = ::read(signalPipe[0], &byte, 1);
      iStopped = true;
      if (iWindow != nullptr) {
        iWindow->closeWithoutAsking();
        return;
      }
      // The program's own event loop has not started: the boxes of the start-up are closed.
      for (int box = 0; box < 16; ++box) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) break;
        modal->close();
      }
      QCoreApplication::exit(0);
    });
  }
  // The window is up: a signal now closes it, and one that came during its start-up does so now.
  void watch(kovra::AppWindow& window) {
    iWindow = &window;
    if (iStopped) window.closeWithoutAsking();
  }
  bool stopped() const { return iStopped; }
  // The window is going: a signal that comes now only ends any event loop still running.
  void forget() { iWindow = nullptr; }

 private:
  kovra::AppWindow* iWindow = nullptr;
  bool iStopped = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<std::string> answer = kovra::conventionalAnswer(argc, argv)) {
    std::fputs(answer->c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!kovra::displayReachable(argc, argv)) {
    if (std::optional<std::string> options =
            kovra::optionsAskedFor(std::vector<std::string>(argv + 1, argv + argc))) {
      std::printf("%s\n", options->c_str());
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "%s\n", kovra::resourceText(16671).c_str());
    return 1;
  }
  kovra::startWithLargePages(argv);
  kovra::prepareProcess();    // before Qt or anything else makes a thread
  kovra::installDiscovery();  // every set's discovery engine
  QApplication application(argc, argv);
  application.setApplicationName("kovra");
  // Qt has taken its own options (-platform, -display, ...) out of argv.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  catchStopSignals();
  StopSignals stopSignals(application);
  try {
    kovra::AppWindow window(arguments);
    // exit, not quit: quit first asks every window to close, and a modal window that refuses
    // (a finished discovery's window waiting for its OK) would keep the program running with
    // its main window gone. exit ends the modal run too.
    QObject::connect(&window, &kovra::AppWindow::closed, &application,
                     [] { QCoreApplication::exit(0); });
    stopSignals.watch(window);
    const int status = stopSignals.stopped() ? 0 : application.exec();
    stopSignals.forget();
    return status;
  } catch (const kovra::IOptionsShown& e) {
    std::printf("%s\n", e.text().c_str());
    std::fflush(stdout);
    return 0;
  } catch (const IException& e) {
    std::printf("%s\n", e.text().c_str());
    if (!e.file().empty()) {
      std::string where = e.file() + " " + e.function() + " " + std::to_string(e.line());
      std::printf("%s\n", where.c_str());
      kovra::showMessage(nullptr, "kovra", QString::fromStdString(where));
    }
    std::fflush(stdout);
    return 1;
  }
}
