#pragma once
// DiscoveryEngine: what a management set asks of the engine that discovers its hosts, which the
// layer above the set implements. The set makes its engine the first time it needs one, with the
// maker installed for the whole program (NetworkImages::setEngineMaker), owns it and destroys it
// after its last run has ended. The set starts one run at a time on the run's thread; kill may
// come from the window thread at any moment.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "model/fwd.h"
#include "model/progress.h"

namespace kovra {

class NetworkImages;

class DiscoveryEngine {
 public:
  virtual ~DiscoveryEngine() = default;

  // One discovery of these hosts (a copy of the set's hosts), on the run's thread. Returns the
  // run's ending (complete or killed) unreported: the set reports it once nothing of the run is
  // left to do.
  virtual Progress discover(const HostRefColl& hosts) = 0;
  // Ends a run that a failure left: the result set is cleaned and deleted like a killed one's.
  // Returns the failure as a discovery error, for the set to report as the run's ending.
  virtual Progress abandon(const std::string& failure) = 0;
  // Asks the running discovery to stop at its next check (window thread).
  virtual void kill() = 0;
  // Forgets an earlier kill; the set calls it before it starts a run.
  virtual void clearKill() = 0;
  // The thread of a run, running body; raises std::system_error when none can be made.
  virtual std::thread startRunThread(std::function<void()> body) const = 0;
};

// Makes the engine of a set (which owns it).
using DiscoveryEngineMaker = std::unique_ptr<DiscoveryEngine> (*)(NetworkImages& set);

}  // namespace kovra
