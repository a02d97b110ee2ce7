// kovra: the storage loop manager. Builds the main window (which does the whole start-up), runs
// the event loop until the window closes and ends; a start-up that fails tells why and ends with
// status 1 (status 0 when the options were asked for with -H). SIGTERM, SIGINT and SIGHUP close the
// set without a question and end the program, at any moment: during the start-up too, and over
// any box that is open. --help and --version, as a packaged program answers them, are answered on
// standard output before anything else, without a display. Without a display, the options asked
// for with -H are answered so too, and any other start is told in one line and ends with status 1.

#include <QApplication>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/appwin.h"
#include "app/cmdline.h"
#include "app/display.h"
#include "app/message.h"
#include "app/stopsig.h"
#include "discover/install.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/startup.h"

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
  kovra::StopSignals stopSignals(application, kovra::catchStopSignals());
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
