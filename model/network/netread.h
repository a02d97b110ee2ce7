#pragma once
// A network's load in two halves (Network::readMembers, then Network::linkMembers): what reading
// its blocks gives before it is linked to the set and within itself.

#include <string>
#include <utility>
#include <vector>

#include "core/list.h"
#include "model/fwd.h"
#include "model/refindex.h"

namespace kovra {

// One kind of member read from the file: each member with the Ref_Ids it recorded, and the
// members by their own Ref_Id.
template <class T>
struct Loaded {
  struct Entry {
    T* object;
    List<std::string> refs;
  };
  std::vector<Entry> entries;
  RefIndex<T> byRef;

  void expect(std::size_t count) {
    entries.reserve(count);
    byRef.reserve(count);
  }
  void add(T* object, List<std::string> refs) {
    entries.push_back(Entry{object, std::move(refs)});
    byRef.add(refIdText(*object), object);
  }
  T* find(const std::string& ref) const { return byRef.find(ref); }
};

// The members as read, owned by the network they were read into; the references they recorded.
struct NetworkMembersRead {
  Loaded<Bus> buses;
  Loaded<Connection> connections;
  Loaded<IntController> adapters;
  Loaded<LogicalDisk> logicalDisks;
  Loaded<PhysicalDisk> physicalDisks;
  Loaded<UnknownDevice> unknowns;
  Loaded<Blank> blanks;
  Loaded<EmptyDevice> empties;
  List<RefMap<Alias*>> ownAliases;
  List<RefMap<Port*>> ports;
  std::string ruleName;  // of a planned network
};

}  // namespace kovra
