// The agent client's listing, connection, description and write requests.

#include "agent/callpipe.h"
#include "agent/llclient.h"
#include "agent/procedures.h"
#include "core/attrdesc.h"
#include "core/attrvocab.h"
#include "core/connlist.h"
#include "platform/exception.h"

namespace kovra {

std::unique_ptr<ResourceList> LLClient::listResources(const ResourceId& type) {
  ll_resource_type arg = procedures::resourceType(type);
  return agentRpcResult<ResourceList>(hostName(), *this, owner(), arg, procedures::kListResources,
                                      procedures::makeResourceList, "listResources Failed", 1,
                                      true);
}

std::unique_ptr<ResourceId> LLClient::hostResource() {
  std::unique_ptr<ResourceList> hosts = listResources(ResourceId(1, 8, 0));
  if (hosts->isEmpty()) throw IAccessError(llStatusText(kStatusNoAttempt), 0);
  return std::make_unique<ResourceId>(hosts->elements().front());
}

std::unique_ptr<ResourceList> LLClient::listConnected(const ResourceId& resource) {
  ll_listconnected_args arg{};
  resource.toWire(arg.resource);
  arg.connectedType = procedures::resourceType(resource);
  arg.count = 0;  // no limit asked for; the agent gives what it has
  return agentRpcResult<ResourceList>(hostName(), *this, owner(), arg, procedures::kListConnected,
                                      procedures::makeConnectedList, "listConnected Failed", 1,
                                      true);
}

namespace {
// Disks are asked for the enclosures they sit in; everything else for MajorType 1.
ll_primaryconnected_args primaryConnectedRequest(const ResourceId& resource) {
  ll_primaryconnected_args arg{};
  resource.toWire(arg.resource);
  arg.connectedType = ll_resource_type{1, resource.MajorType == 7 ? 15 : 1, 0};
  return arg;
}
}  // namespace

std::unique_ptr<PrimaryConnList> LLClient::listPrimaryConnectedAny(const ResourceId& resource) {
  ll_primaryconnected_args arg = primaryConnectedRequest(resource);
  return agentRpcResult<PrimaryConnList>(
      hostName(), *this, owner(), arg, procedures::kPrimaryConnected,
      procedures::makePrimaryConnList, "listPrimaryConnectedAny Failed", 1, true,
      kStatusNoSuchDevice);
}

struct LLClient::PrimaryListings::Calls {
  using Pipeline =
      AgentCallPipeline<PrimaryConnList, ll_primaryconnected_args, ll_primaryconnected_res,
                        decltype(&procedures::makePrimaryConnList)>;
  Calls(LLClient& client, const std::vector<ResourceId>& resources)
      : args(argsOf(resources)),
        pipeline(client.hostName(), client, client.owner(), args, procedures::kPrimaryConnected,
                 procedures::makePrimaryConnList, "listPrimaryConnectedAny Failed", 1, true,
                 kStatusNoSuchDevice) {}

  static std::vector<ll_primaryconnected_args> argsOf(const std::vector<ResourceId>& resources) {
    std::vector<ll_primaryconnected_args> args;
    args.reserve(resources.size());
    for (const ResourceId& resource : resources) args.push_back(primaryConnectedRequest(resource));
    return args;
  }

  std::vector<ll_primaryconnected_args> args;
  Pipeline pipeline;
};

LLClient::PrimaryListings::PrimaryListings(LLClient& client,
                                           const std::vector<ResourceId>& resources)
    : iCalls(std::make_unique<Calls>(client, resources)) {}

LLClient::PrimaryListings::~PrimaryListings() = default;

std::unique_ptr<PrimaryConnList> LLClient::PrimaryListings::next() {
  return iCalls->pipeline.next();
}

std::unique_ptr<PrimaryConnList> LLClient::listPrimaryConnected(const ResourceId& resource) {
  ll_primaryconnected_args arg = primaryConnectedRequest(resource);
  return agentRpcResult<PrimaryConnList>(
      hostName(), *this, owner(), arg, procedures::kPrimaryConnected,
      procedures::makePrimaryConnList, "listPrimaryConnected Failed", 1, true);
}

std::unique_ptr<TypeConnectionList> LLClient::typeConnections(const ResourceId& type) {
  ll_resource_type arg = procedures::resourceType(type);
  return agentRpcResult<TypeConnectionList>(
      hostName(), *this, owner(), arg, procedures::kTypeConnections,
      procedures::makeTypeConnectionList, "typeConnections Failed", 1, true);
}

std::unique_ptr<ConnRecordList> LLClient::connectionDetails(const ResourceId& first,
                                                            const ResourceId& second) {
  ll_conndetails_args arg{};
  first.toWire(arg.first);
  second.toWire(arg.second);
  return agentRpcResult<ConnRecordList>(hostName(), *this, owner(), arg, procedures::kConnDetails,
                                        procedures::makeConnRecordList, "connectionDetails Failed",
                                        2, true);
}

std::unique_ptr<AttrDesc> LLClient::attributeDescription(std::int32_t attribute) {
  ll_attrdesc_args arg{attribute};
  return agentRpcResult<AttrDesc>(hostName(), *this, owner(), arg, procedures::kAttrDesc,
                                  procedures::makeAttrDesc, "attributeDescription Failed", 1, true);
}

std::unique_ptr<AttrNameList> LLClient::supportedAttributes(const ResourceId& type) {
  ll_resource_type arg = procedures::resourceType(type);
  return agentRpcResult<AttrNameList>(hostName(), *this, owner(), arg, procedures::kSupportedAttr,
                                      procedures::makeAttrNameList, "supportedAttributes Failed", 1,
                                      true);
}

bool LLClient::setAttributes(ll_setattr_args& request) {
  agentRpcResult<procedures::Acknowledged>(hostName(), *this, owner(), request,
                                           procedures::kSetAttr, procedures::argumentAsResult,
                                           "setAttributes Failed", 1, true);
  return true;
}

bool LLClient::setLocationString(const ResourceId& resource, const std::string& text) {
  procedures::WireResources wire(resource);
  ll_setattr_args arg{};
  arg.resources = wire.list();
  arg.attribute = RDE_LocationString;
  arg.value.type = 0;
  arg.value.ll_attr_value_u.text = const_cast<char*>(text.c_str());
  agentRpcResult<procedures::Acknowledged>(hostName(), *this, owner(), arg, procedures::kSetAttr,
                                           procedures::argumentAsResult, "setLocationString Failed",
                                           1, true);
  return true;
}

bool LLClient::setIdentify(const ResourceRefColl& resources, bool on) {
  if (resources.empty()) return true;  // nothing to switch; a call would have no time to run
  procedures::WireResources wire(resources);
  ll_setattr_args arg{};
  arg.resources = wire.list();
  arg.attribute = RDE_Identify;
  arg.value.type = 3;
  arg.value.ll_attr_value_u.flag = on ? 1 : 0;
  agentRpcResult<procedures::Acknowledged>(hostName(), *this, owner(), arg, procedures::kSetAttr,
                                           procedures::argumentAsResult, "setIdentify Failed",
                                           static_cast<std::uint32_t>(resources.size()), true);
  return true;
}

}  // namespace kovra
