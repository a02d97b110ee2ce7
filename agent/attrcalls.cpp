// The agent client's attribute reads (procedure 15): the two carriers queryAttributes and
// queryAttributesOfList, and the fixed queries built on them.

#include <map>
#include <tuple>

#include "agent/callpipe.h"
#include "agent/llclient.h"
#include "agent/procedures.h"
#include "core/attrdesc.h"
#include "core/attrtypes.h"
#include "core/resattrs.h"
#include "platform/exception.h"

namespace kovra {

namespace {

std::unique_ptr<AttrResultColl> makeAttrResultColl(const ll_getattr_args&,
                                                   const ll_getattr_res& reply) {
  auto results = std::make_unique<AttrResultColl>();
  buildAttrResults(*results, reply.ll_getattr_res_u.results);
  return results;
}

const std::vector<AttributeId> kDeviceState = {RDE_RealState};
const std::vector<AttributeId> kEventCounters = {RDE_TopVersion, RDE_ErrVersion, RDE_LogVersion};
const std::vector<AttributeId> kDiagnostics = {RDE_StdDiagnostic};
const std::vector<AttributeId> kAgentVersions = {RDE_AgentMajorVer, RDE_AgentMinorVer,
                                                 RDE_AgentVerCheck};
const std::vector<AttributeId> kHostLabel = {RDE_HostLabel};
const std::vector<AttributeId> kLocal = {RDE_Local};

}  // namespace

std::unique_ptr<ResourceAttrs> LLClient::queryAttributes(const ll_attr_id_list& ids,
                                                         const ResourceId& resource,
                                                         const std::string& failureMessage,
                                                         bool log) {
  procedures::WireResources wire(resource);
  ll_getattr_args arg{};
  arg.resources = wire.list();
  arg.attributes = ids;
  // The result names the resource as it was asked for, not as the agent's entry names it.
  auto convert = [&resource](const ll_getattr_args&, const ll_getattr_res& reply) {
    return procedures::makeResourceAttrs(resource, reply);
  };
  return agentRpcResult<ResourceAttrs>(hostName(), *this, owner(), arg, procedures::kGetAttr,
                                       convert, failureMessage, 1, log);
}

std::unique_ptr<AttrResultColl> LLClient::queryAttributesOfList(const ll_attr_id_list& ids,
                                                                const ResourceRefColl& resources,
                                                                const std::string& failureMessage,
                                                                bool log, std::uint32_t factor,
                                                                std::int32_t answer) {
  // An empty list asks nothing: the call would have a time-out of 0 and no answer to give.
  if (resources.empty()) return std::make_unique<AttrResultColl>();
  procedures::WireResources wire(resources);
  ll_getattr_args arg{};
  arg.resources = wire.list();
  arg.attributes = ids;
  return agentRpcResult<AttrResultColl>(
      hostName(), *this, owner(), arg, procedures::kGetAttr, makeAttrResultColl, failureMessage,
      factor != 0 ? factor : static_cast<std::uint32_t>(resources.size()), log, answer);
}

struct LLClient::AttributeReads::Calls {
  using Pipeline = AgentCallPipeline<AttrResultColl, ll_getattr_args, ll_getattr_res,
                                     decltype(&makeAttrResultColl)>;
  Calls(LLClient& client, const ll_attr_id_list& ids, const ResourceRefColl& resources,
        const std::string& failureMessage, bool log)
      : wires(wiresOf(resources)),
        args(argsOf(ids, wires)),
        pipeline(client.hostName(), client, client.owner(), args, procedures::kGetAttr,
                 makeAttrResultColl, failureMessage, 1, log) {}

  static std::vector<procedures::WireResources> wiresOf(const ResourceRefColl& resources) {
    std::vector<procedures::WireResources> wires;
    wires.reserve(resources.size());
    for (const ResourceId* resource : resources) wires.emplace_back(*resource);
    return wires;
  }
  static std::vector<ll_getattr_args> argsOf(const ll_attr_id_list& ids,
                                             std::vector<procedures::WireResources>& wires) {
    std::vector<ll_getattr_args> args(wires.size());
    for (std::size_t i = 0; i < wires.size(); ++i) {
      args[i].resources = wires[i].list();
      args[i].attributes = ids;
    }
    return args;
  }

  std::vector<procedures::WireResources> wires;  // one resource each
  std::vector<ll_getattr_args> args;
  Pipeline pipeline;
};

LLClient::AttributeReads::AttributeReads(LLClient& client, const ll_attr_id_list& ids,
                                         const ResourceRefColl& resources,
                                         const std::string& failureMessage, bool log)
    : iCalls(std::make_unique<Calls>(client, ids, resources, failureMessage, log)) {}

LLClient::AttributeReads::~AttributeReads() = default;

std::unique_ptr<AttrResultColl> LLClient::AttributeReads::next() { return iCalls->pipeline.next(); }

std::unique_ptr<ResourceAttrs> LLClient::getAttributeResults(const AttrNameList& names,
                                                             const ResourceId& resource, bool log) {
  return queryAttributes(names.idArray(), resource, "getAttributeResults Failed", log);
}

std::unique_ptr<ResourceAttrs> LLClient::getDeviceState(const ResourceId& resource) {
  return queryAttributes(llwire::idListOf(kDeviceState), resource, "getDeviceState Failed", true);
}

std::unique_ptr<AttrResultColl> LLClient::getDeviceState(const ResourceRefColl& resources) {
  return queryAttributesOfList(llwire::idListOf(kDeviceState), resources, "getDeviceState Failed",
                               true);
}

std::unique_ptr<ResourceAttrs> LLClient::getEventCounters(const ResourceId& resource, bool log) {
  return queryAttributes(llwire::idListOf(kEventCounters), resource, "getEventCounters Failed",
                         log);
}

std::unique_ptr<AttrResultColl> LLClient::getEventCounters(const ResourceRefColl& resources,
                                                           bool log) {
  // An adapter its agent no longer knows (one taken out of its host, still watched while it is
  // missing) is an answer, not a failure to reach the host.
  return queryAttributesOfList(llwire::idListOf(kEventCounters), resources,
                               "getEventCounters Failed", log, 1, kStatusNoSuchDevice);
}

std::unique_ptr<ResourceAttrs> LLClient::runStandardDiagnostics(const ResourceId& resource) {
  return queryAttributes(llwire::idListOf(kDiagnostics), resource, "runStandardDiagnostics Failed",
                         true);
}

std::unique_ptr<AttrResultColl> LLClient::runStandardDiagnostics(const ResourceRefColl& resources) {
  return queryAttributesOfList(llwire::idListOf(kDiagnostics), resources,
                               "runStandardDiagnostics Failed", true);
}

std::unique_ptr<ResourceAttrs> LLClient::getLocalAgentVersions(const ResourceId& resource) {
  return queryAttributes(llwire::idListOf(kAgentVersions), resource, "getLocalAgentVersions Failed",
                         true);
}

std::string LLClient::getHostNameForResource(const ResourceId& resource) {
  std::unique_ptr<ResourceAttrs> attrs;
  try {
    attrs = queryAttributes(llwire::idListOf(kHostLabel), resource, "getHostNameForResource Failed",
                            true);
  } catch (IAccessError& e) {
    e.appendText("getHostNameForResource failed ");
    throw;
  }
  const Attribute* label = attrs->attributes().find("RDE_HostLabel");
  std::string text = label != nullptr ? label->valueString() : "";
  if (text.empty()) throw IAccessError("getHostNameForResource failed", 0xFFFFFFFFu);
  return text;
}

bool LLClient::getLocalFlagForAdapter(const ResourceId& resource) {
  std::unique_ptr<ResourceAttrs> attrs;
  try {
    attrs =
        queryAttributes(llwire::idListOf(kLocal), resource, "getLocalFlagForAdapter Failed", true);
  } catch (IAccessError& e) {
    e.appendText("getLocalFlagForAdapter failed ");
    throw;
  }
  const Attribute* local = attrs->attributes().find("RDE_Local");
  if (local == nullptr) throw IAccessError("getLocalFlagForAdapter failed", 0xFFFFFFFFu);
  // The agent may send the flag as a flag or as a number: the value texts decide.
  return local->valueString() == FlagAttribute(RDE_Local, 1).valueString();
}

std::vector<LLClient::TypeGroup> LLClient::groupByType(const ResourceRefColl& resources) {
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>, TypeGroup> groups;
  for (const ResourceId* resource : resources) {
    auto key = std::make_tuple(resource->TechCode, resource->MajorType, resource->MinorType);
    TypeGroup& group = groups[key];
    group.TechCode = resource->TechCode;
    group.MajorType = resource->MajorType;
    group.MinorType = resource->MinorType;
    group.resources.push_back(resource);
  }
  std::vector<TypeGroup> ordered;
  ordered.reserve(groups.size());
  for (auto& entry : groups) ordered.push_back(std::move(entry.second));
  return ordered;
}

}  // namespace kovra
