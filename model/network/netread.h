#pragma once
// A network's load in two halves (Network::readMembers, then Network::linkMembers): what reading
// its blocks gives before it is linked to the set and within itself.

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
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

// What the networks of one set file link to, read before any of them: the set's hosts (each with
// the adapter references it recorded), drawers, resiliency elements and aliases (any list may be
// null), and what the networks look them up by, made once for all of them. The lists belong to
// the caller and must outlive it; only the aliases grow while the networks are read (each network
// appends its own). One thread uses it.
class SetMembersRead {
 public:
  SetMembersRead(List<RefMap<Host*>>* hosts, List<RefMap<Drawer*>>* drawers,
                 List<RefMap<Resiliency*>>* resiliencies, List<RefMap<Alias*>>* aliases);

  List<RefMap<Host*>>* const hosts;
  List<RefMap<Drawer*>>* const drawers;
  List<RefMap<Resiliency*>>* const resiliencies;
  List<RefMap<Alias*>>* const aliases;

  const RefIndex<Host>& hostsByRef() const { return iHostsByRef; }

  // A host that recorded an adapter reference: where the host stands in the list and where the
  // reference stands among its references.
  struct HostNaming {
    std::size_t host;
    std::size_t place;
    Host* object;
  };
  // The hosts that recorded the reference, in the list's order; null when none did.
  const std::vector<HostNaming>* hostsNaming(const std::string& adapterRef) const;

  // A resiliency element that recorded a reference: where the reference stands among its
  // references.
  struct ElementNaming {
    std::size_t place;
    Resiliency* object;
  };
  // The elements that recorded the reference, in the list's order; null when none did.
  const std::vector<ElementNaming>* elementsNaming(const std::string& ref) const {
    return iElementsByRef.find(ref);
  }

  // Whether the aliases read before any network (the drawers') are linked to their hosts: the
  // first network linked does it, once. A network links its own aliases before it appends them.
  bool aliasesBeforeNetworksLinked = false;
  // Whether the drawers and the resiliency elements have their discovery hosts: the first
  // network linked gives them, once.
  bool drawerHostsLinked = false;

 private:
  RefIndex<Host> iHostsByRef;
  std::unordered_map<std::string, std::vector<HostNaming>> iHostsByAdapterRef;
  std::deque<std::vector<ElementNaming>> iElementNamings;
  RefIndex<std::vector<ElementNaming>> iElementsByRef;  // into iElementNamings
};

}  // namespace kovra
