#pragma once
// HostProbeTask: turns the host label an agent reports for an adapter into a Host: a host of the
// management set whose agent says the name is its own, or a new host for the name whose agent
// lists the adapter as local. Qualified names are tried at once, one thread each.
//
// The creator makes it with new, calls run once and then stop, which deletes it. Every name
// thread is counted when it is started and joined before run returns, so nothing of the probe
// outlives stop; a name whose thread cannot be made is tried on the caller's thread. A host the
// probe made and does not return is deleted with it, and the adapters its listing attributed to it
// forget it; a returned host belongs to the caller (it is not added to the management set here;
// its domain waits in the run's result set for the merge).

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/fwd.h"

namespace kovra {

class DiscoverController;

class HostProbeTask {
 public:
  // netImage and resource (the adapter) may be null for a probe that only looks names up;
  // controller answers which host lists the adapter.
  HostProbeTask(const std::string& hostName, const HostRefColl& hosts, NetworkImages* netImage,
                NetworkResource* resource, DiscoverController* controller);
  HostProbeTask(const HostProbeTask&) = delete;
  HostProbeTask& operator=(const HostProbeTask&) = delete;

  // The host for the name, or null. Raises what Host construction and agent access raise.
  Host* run();
  // Ends the creator's use; deletes the probe.
  void stop();

  // The first host whose own agent judges the name and the host to be one machine; null for an
  // empty name or list.
  static Host* findResourceByName(const std::string& name, const HostRefColl& hosts);
  // One candidate name, on the caller's thread or a name thread; counted already by the caller.
  Host* tryName(const std::string& name, const HostRefColl& hosts);
  bool resourceSeenBy(const Host& host) const;

  const StringColl& missingNames() const { return iMissingNames; }
  const StringColl& blindNames() const { return iBlindNames; }

 private:
  ~HostProbeTask();

  Host* probeQualified();
  Host* probeSingleDomain();
  Host* probeDomains();
  Host* createHost(const std::string& name, bool resolve);
  void discard(Host* host);
  void deleteHost(Host* host);
  Host* discoverHost() const;
  // The domains the probe may qualify a name with: the set's and those the run met so far.
  StringColl runDomains() const;

  std::string iHostName;
  HostRefColl iHosts;
  NetworkResource* iResource;
  NetworkImages* iNetImage;
  DiscoverController* iController;
  StringColl iMissingNames;
  StringColl iBlindNames;
  int iPending = 0;
  mutable std::mutex iLock;
  std::condition_variable iChanged;
  HostRefColl iFoundHosts;
  std::set<Host*> iCreated;  // made here and not yet handed out or deleted
  Host* iResult = nullptr;
  bool iStopped = false;
  std::vector<std::thread> iThreads;
};

}  // namespace kovra
