#include "app/shutdown.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <cstdint>

#include "platform/exception.h"

namespace kovra {
namespace {

class DesktopSessionEnd : public SessionEndRequest {
 public:
  explicit DesktopSessionEnd(QSessionManager& manager) : iManager(manager) {}
  bool allowsInteraction() override { return iManager.allowsInteraction(); }
  void cancel() override { iManager.cancel(); }

 private:
  QSessionManager& iManager;
};

}  // namespace

ShutDownHandler::ShutDownHandler(std::function<bool()> onShutDown)
    : iOnShutDown(std::move(onShutDown)) {}

ShutDownHandler::~ShutDownHandler() { QObject::disconnect(iConnection); }

void ShutDownHandler::handleEventsFor(QWidget* window) {
  if (iHandling) throw IException("ShutDownHandler::Already handling events");
  iWindow = window;
  iHandling = true;
  iConnection = QObject::connect(qApp, &QGuiApplication::commitDataRequest, window,
                                 [this](QSessionManager& manager) {
                                   DesktopSessionEnd request(manager);
                                   sessionEnding(request);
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

void ShutDownHandler::sessionEnding(SessionEndRequest& request) {
  if (!iOnShutDown) return;
  // Without leave to ask, the question cannot be put, and a session is never held up unasked;
  // a user who keeps the set when asked keeps the session too.
  if (request.allowsInteraction() && !iOnShutDown()) request.cancel();
}

}  // namespace kovra
