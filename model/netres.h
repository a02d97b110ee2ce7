#pragma once
// NetworkResource: the one interface every object of the storage model answers (adapters, hosts,
// buses, host buses, disks, unknown devices, blanks, empty devices, drawers, resiliency
// elements). Model objects are notifiers: they tell their observers synchronously, on the thread
// that made the change, when their change state (stateChangedId) or sync flag (syncChangedId)
// changes. A model object is owned by its container; NetworkResource owns nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/resid.h"
#include "model/fwd.h"
#include "platform/notifier.h"

class DeviceState;
class InFile;
class OutFile;

namespace kovra {

class Attribute;
class AttributeColl;

// The class code every model object answers from whatClassAmI. The codes are stored in files and
// compared across the program; 9 and 10 are further adapter codes that no class returns.
enum ClassType : std::uint8_t {
  CT_Bus = 2,
  CT_PhysicalDisk = 6,
  CT_LogicalDisk = 7,
  CT_IntController = 8,
  CT_Host = 11,
  CT_UnknownDevice = 13,
  CT_HostBus = 14,
  CT_SmartDrawer = 16,
  CT_DumbDrawer = 17,
  CT_Blank = 19,
  CT_EmptyDevice = 20,
  CT_Resiliency = 21,
};

// Every test for an adapter accepts 8, 9 and 10 alike.
inline bool isControllerClass(std::uint8_t code) { return code >= 8 && code <= 10; }

// Change events handed to updateState.
enum ChangeEvent : std::uint8_t {
  CE_Missing = 0,
  CE_New = 1,
  CE_AttributeChanged = 2,
  CE_Found = 4,
};

class NetworkResource : public INotifier, public IObserver {
 public:
  static const INotificationId stateChangedId;  // "NetworkResource::stateChangedId"
  static const INotificationId syncChangedId;   // "NetworkResource::syncChangedId"

  NetworkResource() = default;
  NetworkResource(const NetworkResource&) = delete;
  NetworkResource& operator=(const NetworkResource&) = delete;
  ~NetworkResource() override = default;

  // Model objects take no action on notifications of what they observe.
  void dispatchNotificationEvent(const INotificationEvent&) override {}

  virtual const std::string& typeName() const = 0;
  virtual ClassType whatClassAmI() const = 0;
  // Re-reads the attributes from the agents; a missing object raises IAccessError.
  virtual void refresh() = 0;
  // Writes the object's block, and the blocks of what it owns, to the management-set file.
  virtual void saveYourself(OutFile& file) = 0;
  // Writes the object's report rows.
  virtual void exportYourself(OutFile& report, const std::string& reportType) = 0;
  virtual void whatRuleAmI(bool identify) = 0;
  virtual std::string ruleName() const = 0;
  virtual std::string ruleClass() const = 0;
  // 1 when the host-independent attribute of that name matches the rule parameter text, else 0;
  // the rules' IDPARM and VALIDPARM terms come here (the same operation as the rules engine's
  // RuleParmSource::parmCompare, which the model classes implement with it).
  virtual int parmCompare(const std::string& attributeName, const std::string& value) const = 0;
  virtual bool validate(bool full) = 0;
  virtual StringColl ruleNameAliases() const = 0;

  // Identifiers and the visit mark: plain members here; classes that number sub-objects or
  // check their discovery host override.
  virtual const ResourceId& resourceId() const { return iResourceId; }
  virtual void setResourceId(const ResourceId& id) { iResourceId = id; }
  virtual const std::string& type() const = 0;
  virtual void setType(const std::string& typeText) = 0;
  virtual const std::string& refId() const { return Ref_Id; }
  virtual void setRefId(const std::string& refId) { Ref_Id = refId; }
  // This object's Ref_Id alone, numbering none of its parts (ports, records, slots) as setRefId
  // does for a save: for a tag the object is found again by while the set is in memory.
  void setOwnRefId(const std::string& refId) { Ref_Id = refId; }
  virtual int isMarked() const { return iMark; }
  virtual void setMark() { iMark = 1; }
  virtual void clearMark() { iMark = 0; }
  virtual Host* discoverHost() const { return iDiscoverHost; }
  virtual void setDiscoverHost(Host* host) { iDiscoverHost = host; }
  // Its discovery host is recorded missing, or the discovery whose results are compared left
  // it out (Host::unasked): the agent that reports it was not asked, so not finding it says
  // nothing about it.
  bool discoverHostUnasked() const;

  // Attributes: the host-independent value, the value as the named host reports it, and as
  // the given host reports it. An attribute of the same name is replaced.
  virtual void setAttribute(std::unique_ptr<Attribute> attribute) = 0;
  virtual void setAttribute(std::unique_ptr<Attribute> attribute, const std::string& hostName) = 0;
  virtual void setAttribute(std::unique_ptr<Attribute> attribute, Host& host) = 0;
  virtual std::string getAttribute(int attributeId) const = 0;
  // The attribute as the named host's agent reports it.
  virtual std::string hostAttribute(int attributeId, const std::string& hostName) const = 0;
  std::string attribute(int attributeId, const std::string& hostName) const {
    return hostAttribute(attributeId, hostName);
  }
  virtual AttributeColl& attributes() = 0;
  virtual const std::string& uniqueId() const { return iUniqueId; }
  virtual void setUniqueId(const std::string& id) { iUniqueId = id; }

  // Change state. clearChanges and updateState notify stateChangedId when they change it.
  virtual bool clearChanges() = 0;
  virtual bool updateState(std::uint8_t event, std::uint8_t realState) = 0;
  virtual bool isModifiedAttribute() const = 0;
  virtual bool isNew() const = 0;
  // Notifies syncChangedId and answers true when the value changes.
  virtual bool setSync(bool value);
  virtual std::uint8_t summaryState() const = 0;  // an SC_* code
  std::uint8_t realState() const { return summaryState(); }
  virtual std::string stateText() const = 0;
  virtual bool inSync() const { return iInSync; }
  virtual bool isMissing() const = 0;
  virtual bool isSuspect() const = 0;
  virtual std::string displayName() const = 0;

  virtual bool gatheredFullAttrs() const { return true; }
  virtual void setGatheredFullAttrs(bool) {}
  virtual bool isTopologyAttribute(const std::string& attributeName) const { return false; }
  bool topologyAttrs(const std::string& attributeName) const {
    return isTopologyAttribute(attributeName);
  }

 protected:
  // Sends one notification (nothing while notification is not yet enabled).
  void notify(const INotificationId& id) { notifyObservers(id); }

  std::string Ref_Id;
  ResourceId iResourceId;
  std::string iUniqueId;
  Host* iDiscoverHost = nullptr;
  int iMark = 0;
  std::atomic<bool> iInSync{true};  // the event poller marks devices from its thread
};

}  // namespace kovra
