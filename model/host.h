#pragma once
// Host: one computer on which a storage agent runs. Every agent conversation about the machine
// goes through the host's own agent access facade, which the host owns. The host's name is its
// RDE_Name attribute. It knows (does not own) the adapters it reaches and owns its attribute
// values. Built on the window thread and on discovery threads; only traceAttributes takes the
// host's lock.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "agent/agentowner.h"
#include "core/attrcoll.h"
#include "core/states.h"
#include "model/keyed.h"
#include "model/unbuilt.h"
#include "rules/subject.h"

class HostRule;

namespace kovra {

class Host : public UnbuiltResource<NetworkResource>, public RuleHostSubject, public AgentOwner {
 public:
  // A host for that name in the management set. In plan mode it never reaches an agent and
  // starts without change flags; in live mode it tries its agent once and keeps going when the
  // agent does not answer.
  Host(const std::string& name, NetworkImages& netImage);
  ~Host() override;

  const std::string& typeName() const override { return type(); }
  ClassType whatClassAmI() const override { return CT_Host; }
  void refresh() override {}
  void whatRuleAmI(bool) override {}
  std::string ruleName() const override;
  std::string ruleClass() const override;
  StringColl ruleNameAliases() const override;
  bool validate(bool full) override;
  int parmCompare(const std::string& attributeName, const std::string& value) const override;
  const std::string& type() const override;
  // Retypes the host: its rule and fresh default attributes.
  void setType(const std::string& typeText) override;
  void identifyRule();
  void setRule(bool identify);
  void setResourceId(const ResourceId& id) override;
  Host* discoverHost() const override;

  void setAttribute(std::unique_ptr<Attribute> attribute) override;
  void setAttribute(std::unique_ptr<Attribute>, const std::string&) override {}
  void setAttribute(std::unique_ptr<Attribute>, Host&) override {}
  std::string getAttribute(int attributeId) const override;
  std::string hostAttribute(int, const std::string&) const override { return "not implemented"; }
  AttributeColl& attributes() override { return iAttributes; }

  bool clearChanges() override;
  bool isModifiedAttribute() const override { return iState.iModifiedAttribute; }
  bool isNew() const override { return iState.iNew; }
  std::uint8_t summaryState() const override { return 0; }
  std::string stateText() const override { return iState.changeText(); }
  bool isMissing() const override { return iState.iMissing; }
  bool isSuspect() const override { return iState.iSuspect; }
  std::string displayName() const override { return std::string(); }

  // Names and agent access.
  void setHostName(const std::string& newName);
  // Renames to "<name>.<domain>"; never raises.
  void qualifyName(const std::string& domain);
  void refreshNames();
  std::string domainName() const { return iDomainName; }
  std::string shortName() const { return iShortName; }
  std::string ipAddress() const { return iIPAddress; }

  // Adapters and the lists of the host window.
  KeyedColl<IntController> controllers() const { return iControllers; }
  bool addController(IntController* adapter);
  bool detachController(IntController* adapter);
  bool removeController(IntController* adapter);
  void takeOverControllers(Host& other);
  // The first physical disk reached through the adapters whose name here is `name`;
  // IAccessError "Physical Disk not found" when none is.
  PhysicalDisk* physicalDisk(const std::string& name) const;
  KeyedColl<PhysicalDisk> physicalDisks() const;
  StringColl physicalDiskNames() const;
  StringColl logicalDiskLabels() const;
  StringColl controllerNames() const;
  static StringColl emptyStringColl() { return StringColl(); }

  NetworkImages& managementSet() const { return *iNetImage; }
  int iCompared = 0;

  // What the agent client needs of its owner.
  std::string agentOwnerName() const override;
  bool agentOwnerMissing() const override;
  void agentReachabilityChanged(bool reachable) override;
  bool agentSetOpen() const override;
  bool agentKillRequested() const override;
  bool agentDiscoveryKilled() const override;

 protected:
  NetworkImages* iNetImage;
  const HostRule* iRule = nullptr;
  KeyedColl<IntController> iControllers;
  AttributeColl iAttributes;
  std::string iTypeName;
  HostState iState;
  std::timed_mutex iTraceLock;
  std::string iShortName;
  std::string iIPAddress;
  std::string iDomainName;
};

}  // namespace kovra
