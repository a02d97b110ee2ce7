#pragma once
// The agent's procedures 11 to 19 as the call template takes them, and the converters that turn a
// successful reply into the program's own objects. Internal to the agent client.

#include <memory>

#include "agent/agentcall.h"
#include "core/attrdesc.h"
#include "core/connlist.h"
#include "core/llwire.h"
#include "core/resattrs.h"
#include "core/resid.h"

namespace kovra::procedures {

inline const AgentProcedure<ll_resource_type, ll_listresources_res> kListResources{
    ll_listresources_1, xdr_ll_listresources_res, [](const ll_listresources_res& r) -> const char* {
      return r.ll_listresources_res_u.errorText;
    }};
inline const AgentProcedure<ll_resource_type, ll_typeconnections_res> kTypeConnections{
    ll_typeconnections_1, xdr_ll_typeconnections_res,
    [](const ll_typeconnections_res& r) -> const char* {
      return r.ll_typeconnections_res_u.errorText;
    }};
inline const AgentProcedure<ll_listconnected_args, ll_listconnected_res> kListConnected{
    ll_listconnected_1, xdr_ll_listconnected_res, [](const ll_listconnected_res& r) -> const char* {
      return r.ll_listconnected_res_u.errorText;
    }};
inline const AgentProcedure<ll_primaryconnected_args, ll_primaryconnected_res> kPrimaryConnected{
    ll_primaryconnected_1, xdr_ll_primaryconnected_res,
    [](const ll_primaryconnected_res& r) -> const char* {
      return r.ll_primaryconnected_res_u.errorText;
    },
    LL_PRIMARYCONNECTED, xdr_ll_primaryconnected_args};
inline const AgentProcedure<ll_getattr_args, ll_getattr_res> kGetAttr{
    ll_getattr_1, xdr_ll_getattr_res,
    [](const ll_getattr_res& r) -> const char* { return r.ll_getattr_res_u.errorText; }, LL_GETATTR,
    xdr_ll_getattr_args};
inline const AgentProcedure<ll_attrdesc_args, ll_attrdesc_res> kAttrDesc{
    ll_attrdesc_1, xdr_ll_attrdesc_res,
    [](const ll_attrdesc_res& r) -> const char* { return r.ll_attrdesc_res_u.errorText; }};
inline const AgentProcedure<ll_resource_type, ll_supportedattr_res> kSupportedAttr{
    ll_supportedattr_1, xdr_ll_supportedattr_res, [](const ll_supportedattr_res& r) -> const char* {
      return r.ll_supportedattr_res_u.errorText;
    }};
inline const AgentProcedure<ll_setattr_args, ll_setattr_res> kSetAttr{
    ll_setattr_1, xdr_ll_setattr_res,
    [](const ll_setattr_res& r) -> const char* { return r.ll_setattr_res_u.errorText; }};
inline const AgentProcedure<ll_conndetails_args, ll_conndetails_res> kConnDetails{
    ll_conndetails_1, xdr_ll_conndetails_res,
    [](const ll_conndetails_res& r) -> const char* { return r.ll_conndetails_res_u.errorText; }};

// The triple of a resource as the wire's resource type.
inline ll_resource_type resourceType(const ResourceId& resource) {
  return ll_resource_type{static_cast<ll_tech_code>(resource.TechCode),
                          static_cast<ll_major_type>(resource.MajorType), resource.MinorType};
}

inline std::unique_ptr<ResourceList> makeResourceList(const ll_resource_type&,
                                                      const ll_listresources_res& reply) {
  return std::make_unique<ResourceList>(reply.ll_listresources_res_u.resources);
}
inline std::unique_ptr<ResourceList> makeConnectedList(const ll_listconnected_args&,
                                                       const ll_listconnected_res& reply) {
  return std::make_unique<ResourceList>(reply.ll_listconnected_res_u.resources);
}
inline std::unique_ptr<TypeConnectionList> makeTypeConnectionList(
    const ll_resource_type&, const ll_typeconnections_res& reply) {
  return std::make_unique<TypeConnectionList>(reply.ll_typeconnections_res_u.connections);
}
// The queried resource is read back from the request, so the list names it even when empty.
inline std::unique_ptr<PrimaryConnList> makePrimaryConnList(const ll_primaryconnected_args& arg,
                                                            const ll_primaryconnected_res& reply) {
  return std::make_unique<PrimaryConnList>(reply.ll_primaryconnected_res_u.connections,
                                           ResourceId(arg.resource));
}
inline std::unique_ptr<AttrDesc> makeAttrDesc(const ll_attrdesc_args&,
                                              const ll_attrdesc_res& reply) {
  return std::make_unique<AttrDesc>(&reply.ll_attrdesc_res_u.description);
}
inline std::unique_ptr<AttrNameList> makeAttrNameList(const ll_resource_type&,
                                                      const ll_supportedattr_res& reply) {
  return std::make_unique<AttrNameList>(&reply.ll_supportedattr_res_u.attributes);
}
inline std::unique_ptr<ConnRecordList> makeConnRecordList(const ll_conndetails_args&,
                                                          const ll_conndetails_res& reply) {
  return std::make_unique<ConnRecordList>(reply.ll_conndetails_res_u.details);
}

// The attributes of the asked-for resource from a reply's first entry (the request names one
// resource); a reply without an entry gives the resource no attributes.
inline std::unique_ptr<ResourceAttrs> makeResourceAttrs(const ResourceId& resource,
                                                        const ll_getattr_res& reply) {
  const ll_resource_attrs_list& results = reply.ll_getattr_res_u.results;
  ll_attr_list none{};
  const ll_attr_list& attributes =
      results.ll_resource_attrs_list_len > 0 && results.ll_resource_attrs_list_val != nullptr
          ? results.ll_resource_attrs_list_val[0].attributes
          : none;
  if (resource.MajorType == 15) return std::make_unique<GetAttrResultDrawer>(attributes, resource);
  return std::make_unique<ResourceAttrs>(attributes, resource);
}

// Procedure 18 answers with its status only: a result object marks the success.
struct Acknowledged {};
inline std::unique_ptr<Acknowledged> argumentAsResult(const ll_setattr_args&,
                                                      const ll_setattr_res&) {
  return std::make_unique<Acknowledged>();
}

// The wire list of resources for a request; it borrows the identifiers' bytes, so the
// identifiers must outlive the request.
class WireResources {
 public:
  explicit WireResources(const std::vector<const ResourceId*>& resources)
      : iWire(resources.size()) {
    for (std::size_t i = 0; i < resources.size(); ++i) resources[i]->toWire(iWire[i]);
  }
  explicit WireResources(const ResourceId& resource) : iWire(1) { resource.toWire(iWire[0]); }
  ll_resource_id_list list() {
    ll_resource_id_list list{};
    list.ll_resource_id_list_len = static_cast<u_int>(iWire.size());
    list.ll_resource_id_list_val = iWire.empty() ? nullptr : iWire.data();
    return list;
  }

 private:
  std::vector<ll_resource_id> iWire;
};

}  // namespace kovra::procedures
