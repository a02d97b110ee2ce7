#pragma once
// What the simulated storage agent knows: hosts, resources, cables, enclosure bays, logical-disk
// members, attribute values and per-host faults, read from a scenario file (format:
// tools/agentsim/README.md). A Scenario is a plain value; the server copies it and reads it
// under its own lock.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/llwire.h"

namespace kovra::agentsim {

// A scenario that cannot be read: the text names the file (or "scenario"), the line and what
// is wrong there.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Major types of the resources the scenario names.
enum Major : int {
  kAdapter = 3,
  kLogicalDisk = 6,
  kPhysicalDisk = 7,
  kHostResource = 8,
  kBus = 10,           // a loop network; made by the agent, never by a scenario line
  kUnidentified = 11,  // how an agent names a resource it cannot identify
  kEnclosure = 15,
};

// Attribute codes the simulator fills in by itself.
enum AttrCode : int {
  kRdeName = 5,
  kRdeLocal = 6,
  kRdeVpd = 8,
  kRdeRealState = 10,
  kRdeHostLabel = 12,
  kRdeLocationString = 14,
  kRdeIdentify = 31,
  kRdeAgentVersion = 37,
  kRdeTopVersion = 43,
  kRdeLogVersion = 44,
  kRdeErrVersion = 45,
  kRdeAgentMajorVer = 49,
  kRdeAgentMinorVer = 50,
  kRdeAgentVerCheck = 51,
  kRdeSesFullInfo = 53,
};

// The name of an RDE_* attribute (codes 0 to 63) or an empty text.
std::string attributeName(int code);
// The code of an RDE_* name or of a decimal number; nullopt for anything else.
std::optional<int> attributeCode(const std::string& nameOrNumber);

// One value of an attribute, as a scenario gives it. Which members count depends on the type:
// integer arms use number, pairs number and second, floating arms real, string and byte arms
// text, the resource-type arm tech/major/minor in number/second/third.
struct Value {
  int type = 0;
  std::int64_t number = 0;
  std::int64_t second = 0;
  std::int64_t third = 0;
  double real = 0;
  std::string text;
  bool operator==(const Value&) const = default;
};

// Parses "<type> <value>" as written in a scenario (type by name or number); throws
// ScenarioError with what is wrong (no location).
Value parseValue(const std::string& type, const std::string& value);

using AttrValues = std::map<int, std::vector<Value>>;  // attribute code -> its values

struct SesElement {
  int slot = 0;
  int mode = 0;
  int state = 0;
  int speed = 0;
  int enumA = 0;
  bool failed = false;
  bool installed = true;
  std::string vpd;
  std::string message;
};

struct SesBay {
  int contents = 0;  // 0 empty, 1 blank, 2 device reported by the enclosure, 3 device
  int swap = 0;
  bool fault = false;
  bool remove = false;
  bool identify = false;
  bool predictFailure = false;
  int cableTypeA = 0;
  int cableTypeB = 0;
};

// The enclosure-services block of an enclosure; the counts may exceed the vectors on purpose.
struct SesBlock {
  std::uint32_t sesInfoVersion = 1;
  std::uint32_t fanCount = 3;
  std::uint32_t powerSupplyCount = 2;
  std::uint32_t redundantPowerSupplyCount = 1;
  std::uint32_t slotCount = 16;
  std::uint32_t controllerCount = 1;
  std::uint32_t displayCount = 1;
  std::uint32_t bypassCount = 0;
  std::string vpd;
  std::string uid;  // at most 8 bytes
  std::string product[4];
  int revisionKind = 0;
  std::string revision;
  int realState = 3;
  int tempStatus = 0;
  int temperature = 30;
  int tempHighFail = 55;
  int tempHighWarn = 45;
  int tempLowFail = 5;
  int tempLowWarn = 10;
  SesElement bypasses[LL_SES_BYPASSES];
  SesElement powerSupplies[LL_SES_POWER_SUPPLIES];
  SesElement fans[LL_SES_FANS];
  SesBay bays[LL_SES_SLOTS];
  SesElement displays[LL_SES_DISPLAYS];
  SesElement controllers[LL_SES_CONTROLLERS];
};

struct Resource {
  std::string name;
  int tech = 1;
  int major = 0;
  int minor = 0;
  std::string rid;   // identifier bytes, at most 15
  int ports = 0;     // numbered 1..ports
  std::string host;  // the host an adapter (or any resource) is local to; empty: none
  AttrValues base;   // what every host reports
  std::map<std::string, AttrValues> perHost;  // host name -> what that host reports
  std::set<int> hostSpecific;                 // codes given per host somewhere
  SesBlock ses;                               // enclosures only
};

struct Cable {
  std::size_t end1 = 0;  // resource index
  std::uint32_t port1 = 0;
  int kind1 = 0;
  std::size_t end2 = 0;
  std::uint32_t port2 = 0;
  int kind2 = 0;
};

struct Bay {
  std::size_t enclosure = 0;
  int slot = 0;                       // 1..16
  std::optional<std::size_t> device;  // none: a blank
};

struct Member {
  std::size_t logical = 0;
  std::size_t disk = 0;
  std::uint32_t position = 0;  // from 1
};

enum class FaultKind { refuse, delay, drop, status, malformed, hang };

struct Fault {
  FaultKind kind = FaultKind::refuse;
  int procedure = 0;          // 0: every procedure
  std::uint32_t delayMs = 0;  // delay
  int status = 0;             // status
  std::string text;           // status: the agent's failure text
};

struct Host {
  std::string address;  // dotted IPv4; the client connects to it
  std::string name;     // the host's RDE_Name; the address unless given
  std::string version = "5.3.8";
  std::vector<Fault> faults;
  std::size_t resource = 0;  // index of the host's own resource {1, 8, 0}
};

struct Scenario {
  std::string agentVersion = "5.3.8";
  std::vector<Host> hosts;
  std::vector<Resource> resources;
  std::vector<Cable> cables;
  std::vector<Bay> bays;
  std::vector<Member> members;
  std::vector<std::pair<std::size_t, std::size_t>> logicalOwners;  // logical disk, adapter

  static Scenario parse(const std::string& text, const std::string& origin = "scenario");
  static Scenario load(const std::string& path);

  const Host* hostByAddress(const std::string& address) const;
  const Host* hostByName(const std::string& name) const;
  std::optional<std::size_t> resourceByName(const std::string& name) const;
  // The resource whose type and identifier bytes equal the wire form; none when unknown.
  std::optional<std::size_t> resourceByWire(const ll_resource_id& id) const;
  // The fault that applies to a call of the procedure on the host, if any.
  const Fault* faultFor(const Host& host, int procedure) const;
  // Moves the host at address `from` to address `to`, as if the scenario had named it there; a
  // host named by its address takes the new address as its name. Throws ScenarioError when no
  // host is at `from`, `to` is not an IPv4 address or another host already uses it.
  void moveHost(const std::string& from, const std::string& to);
};

// A scenario text of the given size for benchmarks: hosts 127.0.0.2 onwards (127.0.0.255, then
// 127.0.1.0 and on: a thousand hosts fit), the adapters
// spread over the hosts, pairs of adapters of neighbouring hosts sharing a loop, the disks
// spread over the loops. In enclosures, each loop's disks sit in 16-slot enclosures with
// enclosure services, twelve to an enclosure (slots 1 to 12, blank fillers in 13 to 16), the loop
// running through them in slot order and the second adapter joining it between two enclosures.
std::string generateScenario(int hosts, int adapters, int disks, bool inEnclosures = false);

}  // namespace kovra::agentsim
