#pragma once
// A stand-in for the storage agent of the hosts a model test makes: every host's facade is one
// of these (never the network), answering from a script the test writes per host name.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "agent/llaccess.h"
#include "core/attrcoll.h"
#include "core/attrtypes.h"
#include "core/connlist.h"
#include "core/llwire.h"
#include "core/resattrs.h"
#include "platform/exception.h"

namespace kovra::test {

// What the agent of one host answers. A failing request raises IAccessError.
struct AgentScript {
  bool reachable = true;
  std::vector<ResourceId> hostResources;  // resources of the host type (1, 8, 0)
  bool listFails = false;
  // Attribute values by resource id text (ResourceId::asString).
  std::map<std::string, AttributeColl> hostSpecific;
  std::map<std::string, AttributeColl> base;
  std::map<std::string, AttributeColl> counters;  // answers of getEventCounters
  bool diagnosticAnswers = false;  // runStandardDiagnostics answers `diagnostic` (else nothing)
  std::string diagnostic;
  bool hostSpecificFails = false;
  bool baseFails = false;
  // Identify and location-string requests: what each asked for, in order; a failing kind raises.
  std::vector<std::pair<std::vector<std::string>, bool>> identifies;  // resource ids, on
  std::vector<std::pair<std::string, std::string>> locations;         // resource id, text
  bool identifyFails = false;
  bool locationFails = false;
  int calls = 0;  // requests that reached the agent
};

class AgentScripts {
 public:
  static AgentScript& of(const std::string& hostName) {
    std::lock_guard<std::mutex> guard(lock());
    return scripts()[hostName];
  }
  static void clear() {
    std::lock_guard<std::mutex> guard(lock());
    scripts().clear();
  }
  // Read under the lock: a connection test runs in the background and may still be asking as the
  // next test clears the scripts. A host without a script answers.
  static bool reachable(const std::string& hostName) {
    std::lock_guard<std::mutex> guard(lock());
    const auto found = scripts().find(hostName);
    return found == scripts().end() || found->second.reachable;
  }

 private:
  // Kept past the end of the program, as the program's own look-ups are: a live set's hosts test
  // their agents in the background, and a test still running when the program ends asks here.
  static std::mutex& lock() {
    static std::mutex* const m = new std::mutex;
    return *m;
  }
  static std::map<std::string, AgentScript>& scripts() {
    static auto* const s = new std::map<std::string, AgentScript>;
    return *s;
  }
};

class StandInAgent : public LLAccess {
 public:
  // Never live: the real client underneath contacts nothing.
  StandInAgent(const std::string& hostName, AgentOwner* owner) : LLAccess(hostName, false, owner) {}

  bool testConnection() override {
    if (!AgentScripts::reachable(hostName()))
      throw IAccessError("Could not Initialize Connection with the host\n",
                         static_cast<std::uint32_t>(-1));
    return true;
  }
  std::unique_ptr<ResourceList> listResources(const ResourceId&) override {
    AgentScript& s = script();
    ++s.calls;
    if (!s.reachable || s.listFails) throw IAccessError("listResources Failed");
    std::vector<ll_resource_id> wire(s.hostResources.size());
    for (std::size_t i = 0; i < wire.size(); ++i) s.hostResources[i].toWire(wire[i]);
    ll_resource_id_list list{static_cast<u_int>(wire.size()), wire.data()};
    return std::make_unique<ResourceList>(list);
  }
  std::unique_ptr<ResourceAttrs> getHostSpecific(const ResourceId& resource, bool) override {
    AgentScript& s = script();
    ++s.calls;
    if (!s.reachable || s.hostSpecificFails) throw IAccessError("getHostSpecific Failed");
    return answer(s.hostSpecific, resource);
  }
  std::unique_ptr<ResourceAttrs> getBaseAttributes(const ResourceId& resource, bool) override {
    AgentScript& s = script();
    ++s.calls;
    if (!s.reachable || s.baseFails) throw IAccessError("getBaseAttributes Failed");
    return answer(s.base, resource);
  }
  std::unique_ptr<ResourceAttrs> runStandardDiagnostics(const ResourceId&) override {
    AgentScript& s = script();
    ++s.calls;
    if (!s.reachable) throw IAccessError("runStandardDiagnostics Failed");
    if (!s.diagnosticAnswers) return nullptr;
    auto result = std::make_unique<ResourceAttrs>();
    result->attributes().addOrReplace(std::make_unique<StringAttribute>(32, s.diagnostic));
    return result;
  }
  std::unique_ptr<AttrResultColl> getEventCounters(const ResourceRefColl& resources,
                                                   bool) override {
    AgentScript& s = script();
    ++s.calls;
    if (!s.reachable) throw IAccessError("getEventCounters Failed");
    auto result = std::make_unique<AttrResultColl>();
    for (const ResourceId* id : resources) {
      auto it = s.counters.find(id->asString());
      if (it == s.counters.end()) continue;
      result->add(std::make_unique<Answer>(*id, it->second));
    }
    return result;
  }
  bool setIdentify(const ResourceRefColl& resources, bool on) override {
    AgentScript& s = script();
    ++s.calls;
    if (!s.reachable || s.identifyFails) throw IAccessError("setIdentify Failed");
    std::vector<std::string> ids;
    for (const ResourceId* id : resources) ids.push_back(id->asString());
    s.identifies.emplace_back(ids, on);
    return true;
  }
  bool setLocationString(const ResourceId& resource, const std::string& text) override {
    AgentScript& s = script();
    ++s.calls;
    if (!s.reachable || s.locationFails) throw IAccessError("setLocationString Failed");
    s.locations.emplace_back(resource.asString(), text);
    return true;
  }
  std::unique_ptr<ResourceAttrs> getLocalAgentVersions(const ResourceId& resource) override {
    AgentScript& s = script();
    ++s.calls;
    if (!s.reachable) throw IAccessError("getLocalAgentVersions Failed");
    return answer(s.base, resource);
  }

 private:
  // An answer for one resource.
  class Answer : public ResourceAttrs {
   public:
    Answer(const ResourceId& id, const AttributeColl& values) {
      setResourceId(id);
      attributes() = values;
    }
  };
  AgentScript& script() const { return AgentScripts::of(hostName()); }
  static std::unique_ptr<ResourceAttrs> answer(std::map<std::string, AttributeColl>& values,
                                               const ResourceId& resource) {
    auto result = std::make_unique<ResourceAttrs>();
    auto it = values.find(resource.asString());
    if (it != values.end()) result->attributes() = it->second;
    return result;
  }
};

// Installed for the whole test program: no model test reaches a real agent.
class StandInAgents : public ::testing::Environment {
 public:
  void SetUp() override {
    LLAccess::setFactory([](const std::string& hostName, bool, AgentOwner* owner) {
      return std::make_unique<StandInAgent>(hostName, owner);
    });
  }
};
inline ::testing::Environment* const kStandInAgents =
    ::testing::AddGlobalTestEnvironment(new StandInAgents);

}  // namespace kovra::test
