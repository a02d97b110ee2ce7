#include "dialogs/setwatch.h"

#include <QApplication>

#include "dialogs/base/modal.h"
#include "mset/netimage.h"

namespace kovra {

void SetWatch::start(NetworkImages& set, QPointer<QWidget> window, Wanted wanted,
                     std::function<void()> rebuild) {
  std::shared_ptr<std::atomic<bool>> posted = iPosted;
  iObserver = std::make_unique<IFunctionObserver>(
      [window, posted, wanted, rebuild = std::move(rebuild)](const INotificationEvent& ev) {
        if (!wanted(ev.notificationId())) return;
        if (posted->exchange(true)) return;
        QMetaObject::invokeMethod(
            qApp,
            [window, posted, rebuild] {
              posted->store(false);
              if (window) guarded(window, rebuild);
            },
            Qt::QueuedConnection);
      });
  iSet = &set;
  set.enableNotification();
  set.addObserver(*iObserver);
}

void SetWatch::stop() {
  if (!iObserver) return;
  iSet->removeObserver(*iObserver);
  iObserver.reset();
  iSet = nullptr;
}

}  // namespace kovra
