#pragma once
// HostBus: the agent's resource that links a host to its adapters. Discovery makes one for each
// such resource it lists and keeps it among its results; a host bus has no connections,
// devices, network, rule, report line or file block. It owns its attribute values.

#include <memory>
#include <string>

#include "core/attrcoll.h"
#include "core/attribute.h"
#include "core/attrtypes.h"
#include "core/devstate.h"
#include "model/check.h"
#include "model/netres.h"
#include "platform/exception.h"

namespace kovra {

class HostBus : public NetworkResource {
 public:
  explicit HostBus(const ResourceId& id) {
    iResourceId = id;
    enableNotification();
  }

  const std::string& typeName() const override { return iType; }
  ClassType whatClassAmI() const override { return CT_HostBus; }
  void refresh() override {}
  void saveYourself(OutFile&) override {}
  void exportYourself(OutFile&, const std::string&) override {}
  void whatRuleAmI(bool) override {}
  // A host bus has no rule: every rule operation raises IInvalidRequest.
  std::string ruleName() const override {
    throw IInvalidRequest("HostBus::ruleName    not implemented");
  }
  std::string ruleClass() const override {
    throw IInvalidRequest("HostBus::ruleClass    not implemented");
  }
  int parmCompare(const std::string&, const std::string&) const override {
    throw IInvalidRequest("HostBus::parmCompare    not implemented");
  }
  bool validate(bool) override { throw IInvalidRequest("HostBus::validate    not implemented"); }
  StringColl ruleNameAliases() const override {
    throw IInvalidRequest("HostBus::ruleNameAliases    not implemented");
  }
  const std::string& type() const override { return iType; }
  void setType(const std::string& typeText) override { iType = typeText; }
  Host* discoverHost() const override {
    KOVRA_CHECK(NULL != iDiscoverHost, "( NULL != iDiscoverHost )");
    return iDiscoverHost;
  }

  void setAttribute(std::unique_ptr<Attribute> attribute) override {
    if (attribute) iAttributes.addOrReplace(std::move(attribute));
  }
  void setAttribute(std::unique_ptr<Attribute>, const std::string&) override {}
  void setAttribute(std::unique_ptr<Attribute>, Host&) override {}
  // IException "HostBus does not have attribute <n>" when there is no such value.
  std::string getAttribute(int attributeId) const override {
    const std::string& name = AttributeMaps::byEnum().elementWithKey(attributeId).iName;
    const Attribute* value = iAttributes.find(name);
    if (value == nullptr)
      throw IException("HostBus does not have attribute " + std::to_string(attributeId));
    return value->valueString();
  }
  std::string hostAttribute(int, const std::string&) const override { return "not implemented"; }
  AttributeColl& attributes() override { return iAttributes; }

  bool clearChanges() override {
    if (!iState.clearChanges()) return false;
    notify(stateChangedId);
    return true;
  }
  // Keeps the real state as RDE_RealState too.
  bool updateState(std::uint8_t event, std::uint8_t realState) override {
    setAttribute(std::make_unique<RealStateAttribute>(10, realState));
    if (!iState.update(event, realState)) return false;
    notify(stateChangedId);
    return true;
  }
  bool isModifiedAttribute() const override { return iState.iModifiedAttribute != 0; }
  bool isNew() const override { return iState.iNew != 0; }
  std::uint8_t summaryState() const override { return iState.summaryState(); }
  std::string stateText() const override { return iState.detailText(); }
  bool isMissing() const override { return iState.iMissing != 0; }
  bool isSuspect() const override { return iState.iSuspect != 0; }
  std::string displayName() const override { return std::string(); }

  Host* host() const { return iHost; }
  void setHost(Host* host) { iHost = host; }

  // Whether an agent failure met while working on this resource is the expected one of a
  // host-to-adapter link (error id 8 on a resource of minor type 2), which is not logged.
  bool isHostAdapterLink(const IException& failure) const {
    return failure.errorId() == 8 && resourceId().MinorType == 2;
  }

 private:
  Host* iHost = nullptr;
  std::string iType;
  AttributeColl iAttributes;
  DeviceState iState;
};

}  // namespace kovra
