#include "app/shutdown.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <cstdint>

#include "platform/exception.h"

namespace kovra {

ShutDownHandler::ShutDownHandler(std::function<void()> onShutDown)
    : iOnShutDown(std::move(onShutDown)) {}

ShutDownHandler::~ShutDownHandler() { QObject::disconnect(iConnection); }

void ShutDownHandler::handleEventsFor(QWidget* window) {
  if (iHandling) throw IException("ShutDownHandler::Already handling events");
  iWindow = window;
  iHandling = true;
  iConnection = QObject::connect(qApp, &QGuiApplication::commitDataRequest, window,
                                 [this](QSessionManager&) {
                                   if (iOnShutDown) iOnShutDown();
                                 });
}

void ShutDownHandler::stopHandlingEventsFor(QWidget* window) {
  if (!iHandling || window != iWindow)
    throw IException("ShutDownHandler::Not handling events for " +
                     std::to_string(reinterpret_cast<std::uintptr_t>(window)));
  QObject::disconnect(iConnection);
  iWindow = nullptr;
  iHandling = false;
}

}  // namespace kovra
