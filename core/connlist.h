#pragma once
// Objects that keep the replies of the agent's listing procedures after the wire reply is
// released: ResourceList (procedures 11 and 13), TypeConnectionList (12), PrimaryConnList (14)
// and ConnRecordList (19, and inside every PrimaryConn). Each copies everything it needs from
// the wire form, owns its elements and is not changed after construction. The agent client
// creates them from a decoded reply and hands them to its caller, who owns them.

#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/llwire.h"
#include "core/resid.h"

namespace kovra {

// The data type of a connection record. The wire knows further values (up to 21); a record keeps
// any value, and the number of value 9 as well.
enum ConnDataType : std::int32_t {
  CDT_HostBusNumber = 0,
  CDT_HostBusSlotNumber = 1,
  CDT_Unused = 2,
  CDT_LoopNetConn = 3,
  CDT_LoopUID = 4,
  CDT_ScsiId = 5,
  CDT_ArrayPosition = 6,
};

class ResourceList {
 public:
  explicit ResourceList(const ll_resource_id_list& wire);

  const std::vector<ResourceId>& elements() const { return iElements; }
  std::size_t numberOfElements() const { return iElements.size(); }
  bool isEmpty() const { return iElements.empty(); }
  auto begin() const { return iElements.begin(); }
  auto end() const { return iElements.end(); }

  void print(std::ostream& out = std::cout) const;

 private:
  std::vector<ResourceId> iElements;
};

struct TypeConnection {
  std::uint32_t TechCode = 0;
  std::uint32_t MajorType = 0;
  std::int32_t MinorType = 0;
  std::uint32_t Cardinality = 0;
  std::int32_t Volatile = 0;

  void print(std::ostream& out = std::cout) const;
};

class TypeConnectionList {
 public:
  explicit TypeConnectionList(const ll_type_connection_list& wire);

  const std::vector<TypeConnection>& elements() const { return iElements; }
  std::size_t numberOfElements() const { return iElements.size(); }
  auto begin() const { return iElements.begin(); }
  auto end() const { return iElements.end(); }

  void print(std::ostream& out = std::cout) const;

 private:
  std::vector<TypeConnection> iElements;
};

struct ConnPort {
  std::int32_t iKind = 0;  // the agent's port kind, passed on unchanged
  std::uint32_t iNumber = 0;
};

// One cable between a port of each of two resources.
struct LoopNetConnection {
  ResourceId iResource1;
  ResourceId iResource2;
  ConnPort iPort1;
  ConnPort iPort2;

  void print(std::ostream& out = std::cout) const;
};

// One connection record: a cable for CDT_LoopNetConn, the unique-id bytes for CDT_LoopUID, a
// number for types 0, 1, 2, 5, 6 and 9; any other type keeps only its type.
struct ConnRecord {
  explicit ConnRecord(const ll_conn_detail& wire);

  std::int32_t iType = 0;  // a ConnDataType or another wire value
  std::unique_ptr<LoopNetConnection> iConnection;
  std::optional<std::string> iUid;  // at most 8 bytes, any values
  std::uint32_t iValue = 0;

  void print(std::ostream& out = std::cout) const;
};

class ConnRecordList {
 public:
  explicit ConnRecordList(const ll_conn_detail_list& wire);

  const std::vector<ConnRecord>& elements() const { return iElements; }
  std::size_t numberOfElements() const { return iElements.size(); }
  bool isEmpty() const { return iElements.empty(); }
  auto begin() const { return iElements.begin(); }
  auto end() const { return iElements.end(); }

  void print(std::ostream& out = std::cout) const;

 private:
  std::vector<ConnRecord> iElements;
};

// One resource connected to the queried one, with the records the agent gave for it.
struct PrimaryConn {
  ResourceId iResource;
  ConnRecordList iRecords;

  void print(std::ostream& out = std::cout) const;
};

class PrimaryConnList {
 public:
  PrimaryConnList(const ll_primary_conn_list& wire, const ResourceId& queried);

  const ResourceId& queried() const { return iQueried; }
  const std::vector<PrimaryConn>& entries() const { return iEntries; }
  std::size_t numberOfElements() const { return iEntries.size(); }
  bool isEmpty() const { return iEntries.empty(); }
  auto begin() const { return iEntries.begin(); }
  auto end() const { return iEntries.end(); }

  void print(std::ostream& out = std::cout) const;

 private:
  ResourceId iQueried;
  std::vector<PrimaryConn> iEntries;
};

// The "TechCode : ", "MajorType : " and "MinorType : " lines of a resource type.
void printResourceType(std::uint32_t techCode, std::uint32_t majorType, std::int32_t minorType,
                       std::ostream& out = std::cout);

}  // namespace kovra
