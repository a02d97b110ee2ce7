#pragma once
// Neutral answers for the model classes whose own behaviour is not built yet (the disk and
// enclosure classes are shells with the members the rest of the model needs). Every operation
// here raises IInvalidRequest naming itself, so a missing piece shows at once instead of giving a
// plausible wrong answer. A class drops these layers as its own operations are written.

#include <string>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "model/physdev.h"
#include "platform/exception.h"

namespace kovra {

[[noreturn]] void unbuiltOperation(const char* operation);

template <class Base>
class UnbuiltResource : public Base {
 public:
  using Base::Base;
  const std::string& typeName() const override { unbuiltOperation("typeName"); }
  void refresh() override { unbuiltOperation("refresh"); }
  void saveYourself(OutFile&) override { unbuiltOperation("saveYourself"); }
  void exportYourself(OutFile&, const std::string&) override { unbuiltOperation("exportYourself"); }
  void whatRuleAmI(bool) override { unbuiltOperation("whatRuleAmI"); }
  std::string ruleName() const override { unbuiltOperation("ruleName"); }
  std::string ruleClass() const override { unbuiltOperation("ruleClass"); }
  int parmCompare(const std::string&, const std::string&) const override {
    unbuiltOperation("parmCompare");
  }
  bool validate(bool) override { unbuiltOperation("validate"); }
  StringColl ruleNameAliases() const override { unbuiltOperation("ruleNameAliases"); }
  const std::string& type() const override { unbuiltOperation("type"); }
  void setType(const std::string&) override { unbuiltOperation("setType"); }
  void setAttribute(std::unique_ptr<Attribute>) override { unbuiltOperation("setAttribute"); }
  void setAttribute(std::unique_ptr<Attribute>, const std::string&) override {
    unbuiltOperation("setAttribute");
  }
  void setAttribute(std::unique_ptr<Attribute>, Host&) override {
    unbuiltOperation("setAttribute");
  }
  std::string getAttribute(int) const override { unbuiltOperation("getAttribute"); }
  std::string hostAttribute(int, const std::string&) const override {
    unbuiltOperation("hostAttribute");
  }
  AttributeColl& attributes() override { unbuiltOperation("attributes"); }
  bool clearChanges() override { unbuiltOperation("clearChanges"); }
  bool updateState(std::uint8_t, std::uint8_t) override { unbuiltOperation("updateState"); }
  bool isModifiedAttribute() const override { unbuiltOperation("isModifiedAttribute"); }
  bool isNew() const override { unbuiltOperation("isNew"); }
  std::uint8_t summaryState() const override { unbuiltOperation("summaryState"); }
  std::string stateText() const override { unbuiltOperation("stateText"); }
  bool isMissing() const override { unbuiltOperation("isMissing"); }
  bool isSuspect() const override { unbuiltOperation("isSuspect"); }
  std::string displayName() const override { unbuiltOperation("displayName"); }
};

template <class Base>
class UnbuiltDevice : public UnbuiltResource<Base> {
 public:
  std::vector<Alias*> aliases() const override { unbuiltOperation("aliases"); }
  HostRefColl aliasHosts() const override { unbuiltOperation("aliasHosts"); }
  std::string name(const std::string&) const override { unbuiltOperation("name"); }
  std::string name(Host&) const override { unbuiltOperation("name"); }
  std::string nameForHost(Host*) const override { unbuiltOperation("nameForHost"); }
  bool matchesResourceId(const std::string&) const override {
    unbuiltOperation("matchesResourceId");
  }
  AttributeColl& attrs(Host&) override { unbuiltOperation("attrs"); }
  void setName(const std::string&, Host&) override { unbuiltOperation("setName"); }
  std::string serialNumber() const override { unbuiltOperation("serialNumber"); }
  void setSerialNumber(const std::string&) override { unbuiltOperation("setSerialNumber"); }
  DeviceState deviceState() const override { unbuiltOperation("deviceState"); }
  void setDeviceState(const DeviceState&) override { unbuiltOperation("setDeviceState"); }
  std::string dbState(const std::string&) const override { unbuiltOperation("dbState"); }
  std::string VPD() const override { unbuiltOperation("VPD"); }
  bool compareAttributes(Device&) override { unbuiltOperation("compareAttributes"); }
  bool compareAssociations(Device&) override { unbuiltOperation("compareAssociations"); }
  bool compareConnections(Device&, ConnectionRefColl&, DiscoverResults&) override {
    unbuiltOperation("compareConnections");
  }
  bool findMatchingConnection(Connection&, Connection*&) override {
    unbuiltOperation("findMatchingConnection");
  }
  void setMissing() override { unbuiltOperation("setMissing"); }
  ConnectionRefColl compare(Device&, DiscoverResults&) override { unbuiltOperation("compare"); }
  void setFound() override { unbuiltOperation("setFound"); }
};

class UnbuiltPhysicalDevice : public UnbuiltDevice<PhysicalDevice> {
 public:
  bool findMatchingConnection(Connection& connection, Connection*& match) override {
    return PhysicalDevice::findMatchingConnection(connection, match);
  }
  std::string runDiagnostics() override { unbuiltOperation("runDiagnostics"); }
};

}  // namespace kovra
