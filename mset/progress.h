#pragma once
// The progress funnel's reports (model/progress.h) and the program-wide discovery lock.

#include <mutex>

#include "model/progress.h"

namespace kovra {

// The program-wide discovery lock: discovery's worker bookkeeping and host probe, and the
// window thread while it closes a merge of discovery results. Recursive; any thread.
std::recursive_mutex& discoveryLock();

}  // namespace kovra
