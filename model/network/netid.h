#pragma once
// NetworkID: the recorded identity of a network (name, description, the keys of its adapters,
// the network and its state text), taken before the management set rebuilds its networks so that
// a rebuilt network can be given back the name the user chose. A plain value.

#include <map>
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
  // The set of the recorded keys (RecordsByAdapters looks up many networks by it).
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

// The records of a collection by their adapters, for a caller that looks up every network of a
// set: each record's keys and each network's are made once, not once for every pair of them.
// Where records share their adapters, the first answers, as a walk of the collection finds it.
class RecordsByAdapters {
 public:
  explicit RecordsByAdapters(const NetworkIDCollection& records);
  // The record whose adapters are exactly these, or null.
  const NetworkID* find(const AdapterKeySet& keys) const;
  const NetworkID* find(const Network& net) const { return find(adapterKeySet(net)); }

 private:
  struct Less {
    bool operator()(const AdapterKeySet& a, const AdapterKeySet& b) const;
  };
  std::map<AdapterKeySet, const NetworkID*, Less> iRecords;
};

}  // namespace kovra
