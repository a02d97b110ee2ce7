#pragma once
// The rules: one per stanza of the rules file, plain records read directly by the rest of the
// program. A rule owns its expressions and attribute records; rules belong to the RuleSet, never
// change after loading and live as long as it does.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "rules/connexpr.h"
#include "rules/drawport.h"
#include "rules/parmexpr.h"
#include "rules/point.h"
#include "rules/ruleattr.h"
#include "rules/subject.h"

class DeviceRule {
 public:
  DeviceRule(std::string className, std::string name, std::string desc, std::string longDesc,
             std::unique_ptr<RuleParmExpression> idParm,
             std::unique_ptr<RuleConnectionExpression> idConnection,
             std::unique_ptr<RuleParmExpression> validParm,
             std::unique_ptr<RuleConnectionExpression> validConnection,
             std::vector<std::string> aliases,
             std::vector<std::unique_ptr<RuleAttribute>> attributes);
  DeviceRule(DeviceRule&&) = default;
  ~DeviceRule();

  // The values of the first ATTRIB record of that name; none throws IException "This device does
  // not have attribute <name>".
  std::vector<std::string> attributeValues(const std::string& name) const;
  bool hasAttribute(const std::string& name) const;
  // The first ATTRIB record of that name, or null.
  const RuleAttribute* attribute(const std::string& name) const;
  // Every ATTRIB record as a text attribute of its name holding its first value (empty for a
  // record without values), in the records' order: what a device takes on when it takes the rule.
  std::vector<std::unique_ptr<kovra::Attribute>> defaultAttributes() const;

  std::string className;
  std::unique_ptr<RuleParmExpression> idParm;
  std::unique_ptr<RuleConnectionExpression> idConnection;
  std::unique_ptr<RuleParmExpression> validParm;
  std::unique_ptr<RuleConnectionExpression> validConnection;
  std::string name;
  std::vector<std::string> aliases;
  std::string desc;
  std::string longDesc;
  std::vector<std::unique_ptr<RuleAttribute>> attributes;

 protected:
  // Identification: IDPARM, then IDCONNECTION, must hold; an absent expression holds.
  template <class Subject>
  int identifiesSubject(const Subject& subject) const;
  // Validation with a flag: 0 checks IDCONNECTION, 1 checks VALIDPARM; VALIDCONNECTION always.
  template <class Subject>
  int validateSubject(const Subject& subject, int flag) const;
  // Validation without a flag: VALIDPARM, then VALIDCONNECTION.
  template <class Subject>
  int validateSubject(const Subject& subject) const;
};

struct SbusPair {
  std::int32_t first = 0;
  std::int32_t second = 0;
  friend bool operator==(const SbusPair&, const SbusPair&) = default;
};

class NetworkRule : public DeviceRule {
 public:
  explicit NetworkRule(DeviceRule common) : DeviceRule(std::move(common)) {}
  int identifies(const RuleNetworkSubject& network) const { return identifiesSubject(network); }
  int validate(const RuleNetworkSubject& network) const { return validateSubject(network); }
};

class LogicalDiskRule : public DeviceRule {
 public:
  explicit LogicalDiskRule(DeviceRule common) : DeviceRule(std::move(common)) {}
  int identifies(const RuleLogicalDiskSubject& disk) const { return identifiesSubject(disk); }
  int validate(const RuleLogicalDiskSubject& disk, int flag) const {
    return validateSubject(disk, flag);
  }
};

class BusRule : public DeviceRule {
 public:
  explicit BusRule(DeviceRule common) : DeviceRule(std::move(common)) {}
  int identifies(const RuleBusSubject& bus) const { return identifiesSubject(bus); }
  int validate(const RuleBusSubject& bus) const { return validateSubject(bus); }
};

class HostRule : public DeviceRule {
 public:
  explicit HostRule(DeviceRule common) : DeviceRule(std::move(common)) {}
  int identifies(const RuleHostSubject& host) const { return identifiesSubject(host); }
  int validate(const RuleHostSubject& host, int flag) const { return validateSubject(host, flag); }
};

class ControllerRule : public DeviceRule {
 public:
  ControllerRule(DeviceRule common, std::int32_t ports, std::vector<SbusPair> sbusPairs,
                 std::string maxPortSpeed)
      : DeviceRule(std::move(common)),
        ports(ports),
        sbusPairs(std::move(sbusPairs)),
        maxPortSpeed(std::move(maxPortSpeed)) {}
  int identifies(const RuleControllerSubject& c) const { return identifiesSubject(c); }
  int validate(const RuleControllerSubject& c, int flag) const { return validateSubject(c, flag); }

  std::int32_t ports;
  std::vector<SbusPair> sbusPairs;
  std::string maxPortSpeed;
};

class PhysicalDiskRule : public DeviceRule {
 public:
  PhysicalDiskRule(DeviceRule common, std::int32_t ports, std::vector<SbusPair> sbusPairs,
                   std::string maxPortSpeed)
      : DeviceRule(std::move(common)),
        ports(ports),
        sbusPairs(std::move(sbusPairs)),
        maxPortSpeed(std::move(maxPortSpeed)) {}
  int identifies(const RulePhysicalDiskSubject& d) const { return identifiesSubject(d); }
  int validate(const RulePhysicalDiskSubject& d, int flag) const {
    return validateSubject(d, flag);
  }

  std::int32_t ports;
  std::vector<SbusPair> sbusPairs;
  std::string maxPortSpeed;
};

class ConnectionRule : public DeviceRule {
 public:
  ConnectionRule(DeviceRule common, std::string maxPortSpeed, std::string category)
      : DeviceRule(std::move(common)),
        maxPortSpeed(std::move(maxPortSpeed)),
        category(std::move(category)) {}
  int identifies(const RuleConnectionSubject& c) const { return identifiesSubject(c); }
  int validate(const RuleConnectionSubject& c, int flag) const { return validateSubject(c, flag); }

  std::string maxPortSpeed;
  std::string category;
};

// The whole geometry and wiring of an enclosure type.
struct DrawerLayout {
  std::vector<std::string> externalPorts;
  std::vector<std::string> validDevices;
  std::vector<IPoint> slotPositions;
  IPoint statusPosition;
  IPoint sesIdPosition;
  std::vector<std::vector<std::int32_t>> slotsPerQuadrant;
  IPoint statusInQuadrantPosition;
  IPoint sesIdInQuadrantPosition;
  std::vector<IPoint> quadrantPositions;
  std::vector<IPoint> slotInQuadrantPositions;
  std::vector<DrawerPortPair> connections;
  std::vector<DrawerPortPair> resiliency;
  std::int32_t sesEnabled = 0;
};

class DrawerRule : public DeviceRule, public DrawerLayout {
 public:
  DrawerRule(DeviceRule common, std::string maxPortSpeed, DrawerLayout layout)
      : DeviceRule(std::move(common)),
        DrawerLayout(std::move(layout)),
        maxPortSpeed(std::move(maxPortSpeed)) {}
  int identifies(const RuleDrawerSubject& d) const { return identifiesSubject(d); }
  int validate(const RuleDrawerSubject& d, int flag) const { return validateSubject(d, flag); }

  // Whether VALIDDEVICES names the kind of a device whose whatClassAmI() is `classType`:
  // PhysicalDisk (6), Controller (8), Blank (19) or EmptyDevice (20); any other kind is never
  // valid.
  bool isValidDevice(std::uint8_t classType) const;

  // The port at the other end of the first CONNECTIONS pair that names `port` (pairs have no
  // direction). None throws IException "No 'ConnectionTo' information for Port : Slot<s>:<p>"
  // (or "Port<n>:" for an external port).
  const DrawerPort& connectionTo(const DrawerPort& port) const;

  // Kept for the conversion of a drawer into one without enclosure services; does nothing.
  void dump() const {}

  std::string maxPortSpeed;
};

template <class Subject>
int DeviceRule::identifiesSubject(const Subject& subject) const {
  if (idParm && idParm->evaluate(subject) == 0) return 0;
  if (idConnection && idConnection->evaluate(subject) == 0) return 0;
  return 1;
}

template <class Subject>
int DeviceRule::validateSubject(const Subject& subject, int flag) const {
  if (flag == 0 && idConnection && idConnection->evaluate(subject) == 0) return 0;
  if (flag == 1 && validParm && validParm->evaluate(subject) == 0) return 0;
  if (validConnection && validConnection->evaluate(subject) == 0) return 0;
  return 1;
}

template <class Subject>
int DeviceRule::validateSubject(const Subject& subject) const {
  if (validParm && validParm->evaluate(subject) == 0) return 0;
  if (validConnection && validConnection->evaluate(subject) == 0) return 0;
  return 1;
}
