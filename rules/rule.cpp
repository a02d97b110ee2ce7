#include "rules/rule.h"

#include "core/attrtypes.h"
#include "platform/exception.h"

DeviceRule::DeviceRule(std::string className, std::string name, std::string desc,
                       std::string longDesc, std::unique_ptr<RuleParmExpression> idParm,
                       std::unique_ptr<RuleConnectionExpression> idConnection,
                       std::unique_ptr<RuleParmExpression> validParm,
                       std::unique_ptr<RuleConnectionExpression> validConnection,
                       std::vector<std::string> aliases,
                       std::vector<std::unique_ptr<RuleAttribute>> attributes)
    : className(std::move(className)),
      idParm(std::move(idParm)),
      idConnection(std::move(idConnection)),
      validParm(std::move(validParm)),
      validConnection(std::move(validConnection)),
      name(std::move(name)),
      aliases(std::move(aliases)),
      desc(std::move(desc)),
      longDesc(std::move(longDesc)),
      attributes(std::move(attributes)) {}

DeviceRule::~DeviceRule() = default;

const RuleAttribute* DeviceRule::attribute(const std::string& attributeName) const {
  for (const auto& record : attributes)
    if (record->hasName(attributeName)) return record.get();
  return nullptr;
}

std::vector<std::unique_ptr<kovra::Attribute>> DeviceRule::defaultAttributes() const {
  std::vector<std::unique_ptr<kovra::Attribute>> defaults;
  for (const auto& entry : attributes)
    defaults.push_back(std::make_unique<kovra::StringAttribute>(
        entry->name, entry->values.empty() ? std::string() : entry->values.front()));
  return defaults;
}

std::vector<std::string> DeviceRule::attributeValues(const std::string& attributeName) const {
  const RuleAttribute* record = attribute(attributeName);
  if (!record) throw IException("This device does not have attribute " + attributeName);
  return record->values;
}

bool DeviceRule::hasAttribute(const std::string& attributeName) const {
  return attribute(attributeName) != nullptr;
}

bool DrawerRule::isValidDevice(std::uint8_t classType) const {
  const char* word = nullptr;
  switch (classType) {
    case 6:
      word = "PhysicalDisk";
      break;
    case 8:
      word = "Controller";
      break;
    case 19:
      word = "Blank";
      break;
    case 20:
      word = "EmptyDevice";
      break;
    default:
      return false;
  }
  for (const std::string& valid : validDevices)
    if (valid == word) return true;
  return false;
}

const DrawerPort& DrawerRule::connectionTo(const DrawerPort& port) const {
  for (const DrawerPortPair& pair : connections) {
    if (pair.first.sameAs(port)) return pair.second;
    if (pair.second.sameAs(port)) return pair.first;
  }
  std::string where =
      port.portType() == DrawerPort::drawerSlot
          ? "Slot" + std::to_string(port.ID()) + ":" + std::to_string(port.portNumber())
          : "Port" + std::to_string(port.ID()) + ":";
  throw IException("No 'ConnectionTo' information for Port : " + where);
}
