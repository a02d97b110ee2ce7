// Base and host-specific attribute gathering, for one resource and over a discovery's list.

#include <cstdint>

#include "agent/agentowner.h"
#include "agent/attrnames.h"
#include "agent/llaccess.h"
#include "agent/llclient.h"
#include "core/resattrs.h"
#include "core/resid.h"
#include "platform/exception.h"

namespace kovra {

namespace {

const std::vector<AttributeId> kDiskUse = {RDE_DiskUse};

// The physical disks whose use the base read adds, by their type (TechCode 3, MajorType 7, minor
// type 1 or 2): a single read and a discovery's list read give a disk the same values, so that
// refreshing a disk and discovering it again never disagree over its use.
bool readsDiskUse(std::int64_t techCode, std::int64_t majorType, std::int64_t minorType) {
  return techCode == 3 && majorType == 7 && (minorType == 1 || minorType == 2);
}

// A discovery's kill: both flags of the owner's set, and only on the discovery's own calls.
void killTest(const LLInterface& client) {
  AgentOwner* owner = client.owner();
  if (owner != nullptr && DiscoveryCallScope::isActive() && owner->agentKillRequested() &&
      owner->agentDiscoveryKilled())
    throw IAccessError("Action Killed", 0);
}

// The identifiers to ask for: the topology set when only the topology is gathered and the type
// has one, else what the agent supports for the type (cached by the facade when there is one).
std::vector<AttributeId> identifiersFor(LLInterface& client, bool hostSpecific, bool full,
                                        const ResourceId& resource) {
  if (!full && resource.isTopologyType())
    return AttrNames::getTopologyAttrs(resource, hostSpecific);
  if (client.facade() != nullptr)
    return client.facade()->attributeIdsForType(hostSpecific, resource);
  return supportedAttributeIds(client, hostSpecific, resource);
}

}  // namespace

std::unique_ptr<ResourceAttrs> LLClient::getHostSpecific(const ResourceId& resource, bool full) {
  std::vector<AttributeId> ids = identifiersFor(*this, true, full, resource);
  return queryAttributes(llwire::idListOf(ids), resource, "getHostSpecific Failed", true);
}

std::unique_ptr<ResourceAttrs> LLClient::getBaseAttributes(const ResourceId& resource, bool full) {
  std::vector<AttributeId> ids = identifiersFor(*this, false, full, resource);
  std::unique_ptr<ResourceAttrs> result =
      queryAttributes(llwire::idListOf(ids), resource, "getBaseAttributes Failed", true);
  if (!readsDiskUse(resource.TechCode, resource.MajorType, resource.MinorType)) return result;
  // A disk's use comes in a call of its own; without it the base attributes still stand.
  try {
    std::unique_ptr<ResourceAttrs> diskUse =
        queryAttributes(llwire::idListOf(kDiskUse), resource, "getBaseAttributes Failed", true);
    if (std::unique_ptr<Attribute> use = diskUse->attributes().take("RDE_DiskUse"))
      result->attributes().addOrReplace(std::move(use));
  } catch (const std::exception&) {
  }
  return result;
}

namespace {

// The groups of a list, one agent call per resource; what a resource's call fails for costs only
// its own entry, what the choice of a group's identifiers fails for costs the group.
std::unique_ptr<AttrResultColl> gatherByType(LLClient& client, const ResourceRefColl& resources,
                                             bool hostSpecific, bool full,
                                             const std::string& failureMessage,
                                             std::vector<LLClient::TypeGroup>& groups) {
  killTest(client);
  auto result = std::make_unique<AttrResultColl>();
  groups = LLClient::groupByType(resources);
  for (const LLClient::TypeGroup& group : groups) {
    killTest(client);
    try {
      std::vector<AttributeId> ids =
          identifiersFor(client, hostSpecific, full, *group.resources.front());
      LLClient::AttributeReads reads(client, llwire::idListOf(ids), group.resources, failureMessage,
                                     true);
      for (std::size_t i = 0; i < group.resources.size(); ++i) {
        killTest(client);
        std::unique_ptr<AttrResultColl> partial;
        try {
          partial = reads.next();
        } catch (const IAccessError&) {
          continue;
        }
        result->takeFrom(*partial);
      }
    } catch (const IException&) {
      // the group ends here; a kill is seen again before the next group
    }
  }
  return result;
}

}  // namespace

std::unique_ptr<AttrResultColl> LLClient::getHostSpecific(const ResourceRefColl& resources,
                                                          bool full) {
  std::vector<TypeGroup> groups;
  return gatherByType(*this, resources, true, full, "getHostSpecific Failed", groups);
}

std::unique_ptr<AttrResultColl> LLClient::getBaseAttributes(const ResourceRefColl& resources,
                                                            bool full) {
  std::vector<TypeGroup> groups;
  std::unique_ptr<AttrResultColl> result =
      gatherByType(*this, resources, false, full, "getBaseAttributes Failed", groups);
  if (!full) return result;
  // The use of every physical disk of the list, in one call.
  try {
    ResourceRefColl disks;
    for (std::int32_t minor : {1, 2})
      for (const TypeGroup& group : groups)
        if (group.MinorType == minor &&
            readsDiskUse(group.TechCode, group.MajorType, group.MinorType))
          disks.insert(disks.end(), group.resources.begin(), group.resources.end());
    if (disks.empty()) return result;
    killTest(*this);
    std::unique_ptr<AttrResultColl> partial =
        queryAttributesOfList(llwire::idListOf(kDiskUse), disks, "getBaseAttributes Failed", true);
    killTest(*this);
    for (const std::unique_ptr<ResourceAttrs>& entry : *partial) {
      try {
        if (entry->attributes().isEmpty()) continue;
        ResourceAttrs& target = result->elementWithKey(entry->resourceId());
        std::string name = entry->attributes().begin()->name();
        target.attributes().addOrReplace(entry->attributes().take(name));
      } catch (const IException&) {
        // no result entry for that disk: its use is dropped
      }
    }
  } catch (const std::exception&) {
  }
  return result;
}

}  // namespace kovra
