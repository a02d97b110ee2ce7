#pragma once
// ViewMonitor: observes one model notifier for a view. A notification sent on the GUI thread is
// handed on at once; one sent on any other thread (discovery, polling, refresh) is queued to the
// GUI thread and handed on there, and only while the monitor still exists. Construct and destroy
// on the GUI thread; the destructor stops observing and waits for a dispatch in flight, so no
// handler runs for a view that is gone. Needs a QCoreApplication.

#include <functional>
#include <memory>
#include <mutex>

#include "platform/notifier.h"

namespace kovra {

class ViewMonitor : public IObserver {
 public:
  using Handler = std::function<void(const INotificationId&)>;

  ViewMonitor(INotifier& notifier, Handler handler);
  ViewMonitor(const ViewMonitor&) = delete;
  ViewMonitor& operator=(const ViewMonitor&) = delete;
  ~ViewMonitor() override;

  void dispatchNotificationEvent(const INotificationEvent& event) override;

 private:
  struct Life {
    bool alive = true;  // read and written on the GUI thread only
  };
  INotifier& iNotifier;
  Handler iHandler;
  // Made by the first call queued from another thread (most monitors never see one); set and
  // looked at under iDispatching.
  std::shared_ptr<Life> iLife;
  std::mutex iDispatching;
};

}  // namespace kovra
