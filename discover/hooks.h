#pragma once
// DiscoverHooks: the points at which a test can watch or hold a discovery run, and the way the
// run makes its threads. Every member may stay empty: the run then goes on as usual. A
// controller does not own the hooks it is given; they must outlive its runs.

#include <functional>
#include <thread>

#include "model/fwd.h"

namespace kovra {

struct DiscoverHooks {
  // Which thread a run asks for.
  enum class Thread { discovery, worker, probe };

  // An attribute worker is about to store a device's values from an agent, holding the lock that
  // guards the device's changes (on the worker's thread).
  std::function<void(const NetworkResource& device)> storingValues;
  // kill() has just raised the engine's flag (on the thread that called it).
  std::function<void()> killSignalled;
  // Makes a thread of the run running body; may throw std::system_error as std::thread does.
  // Empty: a std::thread.
  std::function<std::thread(Thread kind, std::function<void()> body)> startThread;
};

// A thread running body, made by the hooks' starter when there is one (hooks may be null).
std::thread startDiscoveryThread(const DiscoverHooks* hooks, DiscoverHooks::Thread kind,
                                 std::function<void()> body);

}  // namespace kovra
