#pragma once
// NetworkID: the recorded identity of a network (name, description, the keys of its adapters,
// the network and its state text), taken before the management set rebuilds its networks so that
// a rebuilt network can be given back the name the user chose. A plain value.

#include <string>
#include <vector>

#include "core/resid.h"
#include "model/fwd.h"
#include "model/keyed.h"

namespace kovra {

// Adapter keys in order and without repeats: two networks have the same adapters exactly when
// these are equal.
using AdapterKeySet = std::vector<ResourceKey>;

class NetworkID {
 public:
  explicit NetworkID(Network& net);

  // Whether the network's adapters now are those recorded; whether the recorded ones include
  // all of them; whether they include all the recorded ones. An empty set includes nothing.
  bool sameAdapters(const Network& net) const;
  // The same against the set of a network's keys, and the set of the recorded ones, for callers
  // that compare many networks and records.
  bool sameAdapters(const AdapterKeySet& keys) const { return keys == adapterKeySet(); }
  AdapterKeySet adapterKeySet() const;
  bool adaptersContain(const Network& net) const;
  bool adaptersWithin(const Network& net) const;

  std::string iName;
  std::string iDescription;
  std::vector<ResourceId> iAdapterKeys;  // present adapters, then missing ones
  Network* iNetwork = nullptr;
  std::string iStateText;
};

using NetworkIDCollection = std::vector<NetworkID>;

// The keys of the network's present and missing adapters.
std::vector<ResourceId> adapterKeys(const Network& net);
AdapterKeySet adapterKeySet(const Network& net);

}  // namespace kovra
