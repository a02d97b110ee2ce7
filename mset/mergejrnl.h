#pragma once
// MergeJournal: what a merge of discovery results may change on the objects the set held when the
// merge began (marks and states, present or missing, attribute values and per-host records, the
// discovery host, logical-disk members and serving adapters, each host's adapters, the set's
// hosts with their identifiers, values and types, its domains, the loops, the slots of the
// enclosures), taken before the merge starts, so that a merge that fails puts them back and removes
// what it brought in. Objects are found again by a reference id the journal gives each of them
// (their Ref_Id, which only a save or a load reads, and which both set afresh), never by a
// remembered address: the merge deletes objects, a new one may take a freed address, and the
// comparison changes resource ids. The set's loops are the one exception: the merge retires them
// into the journal instead of deleting them, and they die with the journal unless a failed merge
// puts them back.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "core/resid.h"
#include "core/states.h"
#include "model/disk/alias.h"
#include "model/fwd.h"

class HostRule;

namespace kovra {

class DiscoverResults;
class NetworkImages;

class MergeJournal {
 public:
  // Records every device, cable, loop and drawer of the set; `progress`, when given, is told
  // how far it is as each network is recorded, once for its objects and once for their links
  // (a large site's take a second).
  explicit MergeJournal(
      NetworkImages& set,
      const std::function<void(std::size_t done, std::size_t total)>& progress = {});
  MergeJournal(const MergeJournal&) = delete;
  MergeJournal& operator=(const MergeJournal&) = delete;
  // Deletes the retired loops that were not put back.
  ~MergeJournal();

  // Takes every loop out of the network (it no longer holds them) and keeps them.
  void retireBuses(Network& network);

  // Puts the recorded objects back as they were, the hosts' identifiers first (the objects are
  // keyed by them). Everything must lie in `into` (the default
  // network, the set's only network at this point): cables and devices the set did not hold are
  // removed and deleted, the loops become the recorded ones again, and every recorded device
  // and cable takes back its standing (present or missing), marks, states and values. The
  // result set, while it has not been dropped, is made to forget what is deleted here.
  void restore(Network& into, DiscoverResults* results);
  // The set's hosts as they were, with their identifiers, values and types, and its domains: a host
  // the merge adopted leaves the set and goes back to the result set (deleted when that was dropped
  // already). After restore, which deletes the objects that may name such a host.
  void restoreHosts(DiscoverResults* results);
  // The set's name and identifier counters as they were (after the networks are formed again,
  // which hands out names).
  void restoreCounters();

 private:
  struct DeviceRecord {
    DeviceState state;
    GenericState marks;  // a blank's
    AttributeColl attributes;
    // Its values as each host reports them, but a disk's: its per-host records below.
    std::vector<std::pair<Host*, AttributeColl>> hostAttributes;
    Host* discoverHost = nullptr;
    ResourceId id;
    std::vector<int> validPortNumbers;
    bool missing = false;
    bool gatheredFullAttrs = true;
    // A disk's per-host records, in order, each its host and values (all a copy of one holds).
    std::vector<std::pair<Host*, AttributeColl>> aliases;
    std::unique_ptr<Alias> adapterAlias;          // an adapter's one record
    // By tag: a physical disk's logical disks, a logical disk's members, an adapter's logical
    // disks; a logical disk's adapters and its primary one.
    std::vector<std::string> links;
    std::vector<std::string> controllers;
    std::string primary;
    std::vector<Host*> hosts;  // an adapter's
  };
  struct ConnectionRecord {
    ConnState state;
    std::string type;
    bool missing = false;
    int marked = 0;
    int compared = 0;
  };
  struct BusRecord {
    Bus* bus = nullptr;
    std::vector<std::string> connections;  // keys, in loop order
    std::vector<std::string> devices;
  };
  struct SlotRecord {
    std::string device;  // its tag; empty for none
    int contents = 0;
    int manual = 0;
  };
  struct DrawerRecord {
    std::vector<SlotRecord> slots;
    DeviceState state;
    AttributeColl attributes;
    bool setAside = false;
    int slotChanged = 0;
  };

  void recordDevice(Device& device, bool missing);
  void recordLinks(Device& device);
  std::vector<std::string> tagsOf(const std::vector<Device*>& devices) const;
  void restoreRecords(Device& device, const DeviceRecord& record);
  void restoreLinks(Network& into);
  void removeNewConnections(Network& into, DiscoverResults* results);
  void removeNewDevices(Network& into, DiscoverResults* results);
  void restoreBuses(Network& into, DiscoverResults* results);
  void restoreDrawers(Network& into, DiscoverResults* results);

  // The records of one kind of object, by the tags the journal gave the objects: "<kind> <n>",
  // n counting from 1, the record of tag n the n-th one made.
  template <class Record>
  class Records {
   public:
    explicit Records(std::string kind) : iKind(std::move(kind)) {}
    // A new record, empty, with its tag; it stays where it is while the journal lives.
    Record& add(std::string& tag) {
      tag = iKind + std::to_string(iRecords.size() + 1);
      return iRecords.emplace_back();
    }
    // Null for a tag the journal did not give.
    Record* find(const std::string& tag);
    const Record* find(const std::string& tag) const {
      return const_cast<Records*>(this)->find(tag);
    }
    bool contains(const std::string& tag) const { return find(tag) != nullptr; }

   private:
    std::string iKind;  // with the blank after it; short, so that a tag needs no allocation
    // A record stays where it was made: the journal's thousands of records take memory the
    // heap has at hand, never one block that grows.
    std::deque<Record> iRecords;
  };
  void restoreConnections(Network& into);
  void restoreDevices(Network& into);
  bool hostOfSet(const Host* host) const;

  NetworkImages& iSet;
  Records<DeviceRecord> iDevices{"device "};
  Records<ConnectionRecord> iConnections{"cable "};
  Records<DrawerRecord> iDrawers{"drawer "};
  std::map<Host*, std::vector<std::string>> iHostControllers;  // each host's adapters, by tag
  struct HostRecord {
    Host* host = nullptr;
    AttributeColl attributes;
    const HostRule* rule = nullptr;
    ResourceId id;
  };
  std::vector<HostRecord> iHosts;  // in the set's order
  StringColl iHostNames;
  StringColl iDomains;
  std::vector<BusRecord> iBuses;
  std::vector<Bus*> iRetired;  // owned until put back
  std::vector<std::uint32_t> iCounters;
};

}  // namespace kovra
