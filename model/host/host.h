#pragma once
// Host: one computer on which a storage agent runs. Every agent conversation about the machine
// goes through the host's own agent access facade, which the host owns. The host's name is its
// RDE_Name attribute. It knows (does not own) the adapters it reaches and owns its attribute
// values. Built on the window thread and on discovery threads; traceAttributes takes the host's
// trace lock, and the change marks and names are safe to read from any thread. The values a
// discovery gathers for a host wait in its results for the merge, on the window thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "agent/agentowner.h"
#include "core/attrcoll.h"
#include "core/list.h"
#include "core/states.h"
#include "model/keyed.h"
#include "model/netres.h"
#include "rules/subject.h"

class HostRule;
class InFile;
class OutFile;

namespace kovra {

class LLAccess;
class ResourceAttrs;

class Host : public NetworkResource, public RuleHostSubject, public AgentOwner {
 public:
  // When a new live host tries its agent: at once (waiting for the answer), or in the background
  // (testConnectionLater), as the window's thread must.
  enum class ConnectionTest { now, later };
  // A host for that name in the management set. In plan mode it never reaches an agent and
  // starts without change flags; in live mode it tries its agent once and keeps going when the
  // agent does not answer.
  Host(const std::string& name, ManagementSet& netImage, ConnectionTest test = ConnectionTest::now);
  // Reads the next "Host" block for the set; the Ref_Ids of its adapters are appended to
  // controllerIds for the network loaders, which link them. IException when the block holds no
  // RDE_Name value.
  Host(InFile& file, ManagementSet& netImage, List<std::string>& controllerIds);
  ~Host() override;

  // The "Host" block (the adapters by Ref_Id) and the host's row of the host report.
  void saveYourself(OutFile& file) override;
  // The same, naming only the adapters for which written holds (all when it is empty).
  void saveYourself(OutFile& file, const std::function<bool(const IntController*)>& written);
  void exportYourself(OutFile& report, const std::string& reportType) override;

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
  // The rule as it is, and back to one held before (a failed merge).
  const HostRule* rule() const { return iRule; }
  void restoreRule(const HostRule* rule) { iRule = rule; }
  void setResourceId(const ResourceId& id) override;
  Host* discoverHost() const override;

  void setAttribute(std::unique_ptr<Attribute> attribute) override;
  void setAttribute(std::unique_ptr<Attribute>, const std::string&) override {}
  void setAttribute(std::unique_ptr<Attribute>, Host&) override {}
  // IException "Host  does not have attribute <n>" when the host has no such value.
  std::string getAttribute(int attributeId) const override;
  // The host's name (RDE_Name), or `fallback` when it has none.
  std::string nameOr(const std::string& fallback) const;
  std::string hostAttribute(int, const std::string&) const override { return "not implemented"; }
  AttributeColl& attributes() override { return iAttributes; }
  // Stores a gathered list (a discovery's, at its merge), tracing each value. Waits for the
  // host's trace lock; a wait beyond traceLockTimeout raises IResourceExhausted and stores
  // nothing (the values are freed with the list).
  void traceAttributes(std::vector<std::unique_ptr<Attribute>> attributes);
  static std::chrono::milliseconds traceLockTimeout;

  // Adopts the agent's host resource as the resource id (a missing host is not asked); agent
  // failures and a count other than one become events of type 12, never exceptions.
  void resolveResourceId();
  // The agent versions of the host resource; agent failures raise IAccessError.
  std::unique_ptr<ResourceAttrs> getHostResource();
  // The same asked through any agent access (no host needed); a list of several host resources
  // is logged for deviceId and host (which may be null).
  static std::unique_ptr<ResourceAttrs> hostResourceOf(LLAccess& agent, const std::string& deviceId,
                                                       Host* host);
  // Asks the agent for its host resource, as the event services watch a host none of whose
  // adapters they poll: its answer finds a missing host again, its failure loses it. Agent
  // failures raise IAccessError.
  void askAgent();

  bool clearChanges() override;
  // The change event (the real state is ignored). On a change of the state text it tells the
  // management set's funnel (a loss as PK_HostLost, any other change as a topology event), and a
  // host going missing or found again (no discovery running) puts its loops out of sync, a loss
  // before any thread can see the host missing. Nothing happens while the set is not open. All
  // hosts take one lock for it.
  bool updateState(std::uint8_t event, std::uint8_t realState) override;
  // The same with why the host was lost, which its loss's entry names (empty: none known).
  bool updateState(std::uint8_t event, const std::string& why);
  // Everything on the loops of its adapters (an adapter without a loop, itself) is out of step
  // with the agents: what the host's agent would tell of them cannot be had.
  void putLoopsOutOfSync();
  bool isModifiedAttribute() const override { return state().iModifiedAttribute; }
  bool isNew() const override { return state().iNew; }
  std::uint8_t summaryState() const override { return 0; }
  std::string stateText() const override { return state().changeText(); }
  bool isMissing() const override { return state().iMissing; }
  bool isSuspect() const override { return state().iSuspect; }
  // Whether the last discovery asked the host nothing: it is missing, or that discovery left it
  // out (until the next one starts), though a poll may have found it again since. Its devices
  // and its records of them stay as they were when that discovery's results are merged.
  bool unasked() const { return isMissing() || agentLeftOut(); }
  // A poll found the host still missing (the event poller counts one per pass); the count goes
  // with the entry of its return, which starts it again. Any thread.
  void countFailedPoll() { ++iFailedPolls; }
  int failedPolls() const { return iFailedPolls.load(); }
  std::string displayName() const override { return std::string(); }

  // Names and agent access.
  // In a live set the agent must answer under the new name (IAccessError otherwise), and a
  // failed rename changes nothing; checkAgent false renames without asking it.
  void setHostName(const std::string& newName, bool checkAgent = true);
  // Renames to "<name>.<domain>"; never raises.
  void qualifyName(const std::string& domain);
  // Takes the names from the agent client; refreshNames may wait for the resolver, while
  // refreshNamesLater never does: the names it cannot take now come in the background once the
  // resolver answers (on the thread that asked it), and the host's domain then joins the set's.
  // Names that come so are told to the host's observers as namesChangedId, on that thread.
  static const INotificationId namesChangedId;  // "Host::namesChangedId"
  void refreshNames();
  void refreshNamesLater();
  // Tests the connection to the agent in the background, at most a few hosts side by side, and
  // moves the host's reachability by what it finds once it is found (never waits for it), on the
  // window's thread (postToWindow); a loss names the failure as a call's loss would.
  void testConnectionLater();
  // Answers still to come (names, a connection test) are dropped when they come; one being taken
  // now is waited for. Called before anything the host reaches (its adapters, their cables) goes.
  void forgetLaterAnswers();
  std::string domainName() const;
  // The host's own agent access facade, owned for the host's life.
  LLAccess& agentAccess() const { return *iAgentAccess; }
  std::string shortName() const;
  std::string ipAddress() const;

  // Adapters and the lists of the host window.
  KeyedColl<IntController> controllers() const { return iControllers; }
  bool addController(IntController* adapter);
  bool detachController(IntController* adapter);
  // Whether the host holds this very adapter (not only another of its key).
  bool holdsController(const IntController* adapter) const;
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

  ManagementSet& managementSet() const { return *iNetImage; }
  // The host now belongs to that set (a host handed over by a merged set): the event services
  // of the set it leaves forget it, those of its new set watch it.
  void setManagementSet(ManagementSet& set);
  int iCompared = 0;

  // What the agent client needs of its owner.
  std::string agentOwnerName() const override;
  bool agentOwnerMissing() const override;
  void agentReachabilityChanged(bool reachable, const std::string& why) override;
  std::uint64_t agentFoundCount() const override { return iFoundCount.load(); }
  bool agentSetOpen() const override;
  bool agentKillRequested() const override;
  bool agentDiscoveryKilled() const override;
  bool agentLeftOut() const override { return iDiscoveryPart.load() == kLeftOut; }
  // Tells the set of the failure when the host takes part in the running discovery; a host that
  // did not answer is left out of it from now on.
  void agentDiscoveryCallFailed(bool answered, const std::string& why) override;

  // The host takes part in the discovery that starts (its calls are made again), or none.
  void joinDiscovery(bool taking) { iDiscoveryPart = taking ? kTaking : kNotTaking; }
  // The running discovery leaves the host out; false when it had done so already.
  bool leaveDiscovery() { return iDiscoveryPart.exchange(kLeftOut) != kLeftOut; }

 protected:
  ManagementSet* iNetImage;
  const HostRule* iRule = nullptr;
  std::unique_ptr<LLAccess> iAgentAccess;
  KeyedColl<IntController> iControllers;
  AttributeColl iAttributes;
  std::string iTypeName;
  std::timed_mutex iTraceLock;

 private:
  // The change marks as they are now, copied under iStateLock.
  HostState state() const;

  // The change marks and the names change on whichever thread meets the agent (discovery, the
  // event poller, the agent client's reachability report) while windows read them on theirs:
  // both are read and written only under iStateLock, held just to copy or change them (never
  // across a call of the agent client or an observer).
  mutable std::mutex iStateLock;
  HostState iState;
  std::atomic<int> iFailedPolls{0};           // since it went missing
  std::atomic<std::uint64_t> iFoundCount{0};  // its returns so far (agentFoundCount)
  // Whether the running discovery asks the host: only a host of the set as a discovery starts
  // takes part (not the hosts a probe tries), until that discovery leaves it out.
  static constexpr int kNotTaking = 0, kTaking = 1, kLeftOut = 2;
  std::atomic<int> iDiscoveryPart{kNotTaking};
  std::string iShortName;
  std::string iIPAddress;
  std::string iDomainName;
  // What a name look-up or a connection test finishing in the background finds of the host:
  // nothing once the host is gone (the destructor clears it under its lock).
  struct Later;
  std::shared_ptr<Later> iLater;
};

}  // namespace kovra
