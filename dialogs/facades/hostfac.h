#pragma once
// What the host properties window shows of one host, read when the facade is made; the names
// (short name, domain, address) may be read again, as they come later from the resolver. A value
// that cannot be read is blank (with a trace line); a host that is not in the set fails the
// construction. The creator owns the facade and deletes it after the window. GUI thread.

#include <functional>
#include <string>

#include "model/fwd.h"

class IObserver;

namespace kovra {

class NetworkImages;

class HostPropertiesFacade {
 public:
  // Raises the set's failure when it has no host of that name.
  HostPropertiesFacade(NetworkImages& set, const std::string& hostName);

  NetworkImages& managementSet() const { return iSet; }
  bool planMode() const { return iPlanMode; }

  const std::string& name() const { return iName; }
  const std::string& shortName() const { return iShortName; }
  const std::string& domain() const { return iDomain; }
  const std::string& ipAddress() const { return iIPAddress; }
  const std::string& type() const { return iType; }
  const std::string& state() const { return iState; }
  // Plan mode: the unique ids of the host's adapters and disks; live mode: the names the host
  // gives them, and its logical disks' labels.
  const StringColl& adapters() const { return iAdapters; }
  const StringColl& logicalDisks() const { return iLogicalDisks; }
  const StringColl& physicalDisks() const { return iPhysicalDisks; }

  // The host's names that come later are told to the observer (Host::namesChangedId, on the
  // thread the resolver answered on) until stopWatchingNames, which waits for a call in flight.
  // Neither touches a host that has left the set (closed with it): it took its observers along.
  void watchNames(IObserver& observer);
  void stopWatchingNames(IObserver& observer);
  // Reads the names again; false (nothing read) when the host has left the set.
  bool readNamesAgain();

 private:
  // The host while it is one of the set's.
  Host* hostInSet() const;

  NetworkImages& iSet;
  Host* iHost = nullptr;
  bool iPlanMode;
  std::string iName, iShortName, iDomain, iIPAddress, iType, iState;
  StringColl iAdapters, iLogicalDisks, iPhysicalDisks;
};

// Runs the reader; its failure leaves the value blank and writes a trace line naming what.
std::string readOrBlank(const char* what, const std::function<std::string()>& read);

}  // namespace kovra
