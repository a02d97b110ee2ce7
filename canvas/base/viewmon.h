#pragma once
// ViewMonitor: observes one model notifier for a view. A notification sent on the GUI thread is
// handed on at once; one sent on any other thread (discovery, polling, refresh) is queued to the
// GUI thread and handed on there, and only while the monitor still exists. Construct and destroy
// on the GUI thread; the destructor stops observing and waits for a dispatch in flight, so no
// handler runs for a view that is gone. Needs a QCoreApplication.

#include <atomic>
#include <functional>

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
  // Whether the monitor still exists, for the calls it queued; held by the monitor and by each
  // such call, and deleted by the last of them.
  struct Life {
    std::atomic<int> holders{1};
    bool alive = true;  // read and written on the GUI thread only
  };
  class HeldLife;
  // The record of the monitor's life, made by the first call queued from another thread (most
  // monitors never see one, and every view of a drawing has a monitor).
  Life& life();

  INotifier& iNotifier;
  Handler iHandler;
  std::atomic<Life*> iLife{nullptr};
};

}  // namespace kovra
