#include "app/stopsig.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include "app/appwin.h"

namespace kovra {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  char one = 1;
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &one, 1);
}

}  // namespace

int catchStopSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  return signalPipe[0];
}

StopSignals::StopSignals(QObject& parent, int socket) {
  if (socket < 0) return;
  auto* notifier = new QSocketNotifier(socket, QSocketNotifier::Read, &parent);
  QObject::connect(notifier, &QSocketNotifier::activated, &parent, [this, socket] {
    char byte;
    [[maybe_unused]] ssize_t n = ::read(socket, &byte, 1);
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

void StopSignals::watch(AppWindow& window) {
  iWindow = &window;
  if (iStopped) window.closeWithoutAsking();
}

}  // namespace kovra
