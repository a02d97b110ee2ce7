#include "core/resattrs.h"

#include <iterator>
#include <span>

#include "core/wireattr.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr std::uint32_t kEnclosureMajorType = 15;
constexpr ll_value_type kSesInfoKind = 39;

template <class T>
std::span<const T> wireArray(u_int count, const T* elements) {
  if (elements == nullptr) return {};
  return {elements, count};
}

}  // namespace

ResourceAttrs::ResourceAttrs(const ll_attr_list& attributes, const ResourceId& resource)
    : iResourceId(resource) {
  const auto list = wireArray(attributes.ll_attr_list_len, attributes.ll_attr_list_val);
  iAttributes.reserve(list.size());
  for (const ll_attr& a : list) addAttribute(a.attribute, a.values);
  // Made on the thread that decoded the reply, while the attributes are at hand: a rediscovery
  // compares a device's values with these by their digests.
  iAttributes.digest();
}

ResourceAttrs::~ResourceAttrs() = default;

std::unique_ptr<ResourceAttrs> ResourceAttrs::clone() const {
  return std::unique_ptr<ResourceAttrs>(new ResourceAttrs(*this));
}

void ResourceAttrs::addAttribute(AttributeId id, const ll_attr_value_list& values) {
  iAttributes.add(decodeWireAttribute(id, values));
}

GetAttrResultDrawer::GetAttrResultDrawer(const ll_attr_list& attributes,
                                         const ResourceId& resource) {
  try {
    setResourceId(resource);
    for (const ll_attr& a : wireArray(attributes.ll_attr_list_len, attributes.ll_attr_list_val))
      addAttribute(a.attribute, a.values);
  } catch (const IException&) {
    ITrace::write("Exception on GetAttrResultDrawer ctor");
  }
}

GetAttrResultDrawer::~GetAttrResultDrawer() = default;

std::unique_ptr<ResourceAttrs> GetAttrResultDrawer::clone() const {
  return std::unique_ptr<ResourceAttrs>(new GetAttrResultDrawer(*this));
}

void GetAttrResultDrawer::addAttribute(AttributeId id, const ll_attr_value_list& values) {
  if (id == RDE_SESSummaryInfo) return;
  if (id == RDE_SESFullInfo) {
    // Only a value of the status-block kind is read as one; the agents send no other.
    for (const ll_attr_value& v :
         wireArray(values.ll_attr_value_list_len, values.ll_attr_value_list_val)) {
      if (v.type == kSesInfoKind) {
        addSesInfo(v.ll_attr_value_u.sesInfo);
        return;
      }
    }
  }
  ResourceAttrs::addAttribute(id, values);
}

void ResourceAttrsColl::copyFrom(const ResourceAttrsColl& other) {
  const std::size_t n = other.iElements.size();
  iElements.reserve(iElements.size() + n);
  for (std::size_t i = 0; i < n; ++i) iElements.push_back(other.iElements[i]->clone());
}

void ResourceAttrsColl::takeFrom(ResourceAttrsColl& other) {
  if (&other == this) return;
  // No exact reserve: appending one reply at a time would then move the whole list each time.
  iElements.insert(iElements.end(), std::make_move_iterator(other.iElements.begin()),
                   std::make_move_iterator(other.iElements.end()));
  other.iElements.clear();
}

ResourceAttrs& ResourceAttrsColl::elementWithKey(const ResourceId& resource) const {
  for (const auto& e : iElements)
    if (e->resourceId() == resource) return *e;
  throw INotContainsKeyException("The collection does not contain an element with the key " +
                                 resource.asString());
}

void buildAttrResults(ResourceAttrsColl& results, const ll_resource_attrs_list& reply) {
  results.removeAll();
  for (const ll_resource_attrs& entry :
       wireArray(reply.ll_resource_attrs_list_len, reply.ll_resource_attrs_list_val)) {
    if (entry.resource.rid.ll_rid_val == nullptr) continue;
    ResourceId id(entry.resource);
    if (id.MajorType == kEnclosureMajorType)
      results.add(std::make_unique<GetAttrResultDrawer>(entry.attributes, id));
    else
      results.add(std::make_unique<ResourceAttrs>(entry.attributes, id));
  }
}

}  // namespace kovra
