#pragma once
// DiskAliases: the per-host records of a physical or logical disk, one Alias for every host that
// sees the disk, in the order they were made. Owns the records (and through them their
// values); not the hosts. No lock: the disk's users keep to one thread at a time.
//
// The texts of the failures are the disks' own: they name neither the disk nor the host
// ("Disk  does not have alias "); the trace lines before them name the host.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/attrcoll.h"
#include "model/fwd.h"

class OutFile;

namespace kovra {

class DiskAliases {
 public:
  DiskAliases() = default;
  DiskAliases(const DiskAliases&) = delete;
  DiskAliases& operator=(const DiskAliases&) = delete;
  ~DiskAliases();

  const std::vector<Alias*>& elements() const { return iAliases; }
  std::size_t size() const { return iAliases.size(); }
  bool empty() const { return iAliases.empty(); }

  // The record of that very host object; null when there is none.
  Alias* byHost(const Host* host) const;
  // The first record whose host's RDE_Name equals the name exactly. A host without RDE_Name ends
  // the search with the host's IException; records without a host are passed over.
  Alias* byHostName(const std::string& hostName) const;

  // The host's record, made (added last) when there is none.
  Alias& recordOf(Host& host);
  // Stores the value in the host's record, making the record when there is none.
  void store(std::unique_ptr<Attribute> value, Host& host);
  // The value text of the attribute in the record of the named host. Without a record: the
  // trace line "PhysicalDisk::attribute - no alias for host <name>" and IException
  // "Disk  does not have alias "; a record without the value raises Alias::attribute's text.
  std::string hostAttribute(int attributeId, const std::string& hostName) const;
  // The same value as users read it (Alias::shownAttribute), for the reports.
  std::string hostShownAttribute(int attributeId, const std::string& hostName) const;
  // The attribute set of the host's record, changed in place by the caller. Without a record:
  // the trace line "PhysDisk::attrs(): There is no alias for this host<name>" and the IException
  // above.
  AttributeColl& attrs(Host& host);
  // The host of every record that has one, in record order.
  HostRefColl hosts() const;

  // Takes ownership; refuses (false, nothing taken) null and a record held already.
  bool add(Alias* alias);
  // The first record whose host is the same machine (equal resource ids) gets this host object.
  void replaceHost(Host* host);
  // Drops and destroys the first record of that host object; nothing when there is none.
  void remove(const Host* host);
  // Drops and destroys this very record; false when it is not held.
  bool erase(Alias* alias);
  void removeAll();

  // Gives every record, in order, the next value of the save counter as its Ref_Id.
  void numberForSave();
  // Writes the list field "<label>" with every record's Ref_Id and "EndOfList".
  void appendRefIdList(OutFile& file, std::string_view label) const;

 private:
  // The record of the named host; the failures of hostAttribute when there is none.
  const Alias& namedRecord(const std::string& hostName) const;

  std::vector<Alias*> iAliases;
};

// "Disk  does not have alias ", the failure of a disk without a record for a host.
[[noreturn]] void throwNoAlias();

}  // namespace kovra
