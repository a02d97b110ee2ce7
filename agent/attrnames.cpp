#include "agent/attrnames.h"

#include <mutex>

#include "core/resid.h"
#include "platform/exception.h"

namespace kovra {

namespace {

struct TopologySets {
  std::vector<AttributeId> hostSpecific3, base3;
  std::vector<AttributeId> hostSpecific6, base6;
  std::vector<AttributeId> hostSpecific15, base15;
  std::vector<AttributeId> hostSpecific7, base7;
};

TopologySets& sets() {
  static TopologySets topology;
  return topology;
}

std::once_flag filled;

void fill() {
  TopologySets& s = sets();
  s.hostSpecific3 = {RDE_Name, RDE_Local, RDE_RealState};
  s.base3 = {RDE_Version, RDE_HostLabel};
  s.hostSpecific6 = {RDE_Name, RDE_RealState};
  s.base6 = {};
  s.hostSpecific15 = {RDE_Name};
  s.base15 = {RDE_SESFullInfo};
  s.hostSpecific7 = {RDE_Name, RDE_RealState};
  s.base7 = {RDE_VPD, RDE_ExternalLabel, RDE_SizeInMB, RDE_SerialNumber};
}

}  // namespace

void AttrNames::initialize() { std::call_once(filled, fill); }

const std::vector<AttributeId>& AttrNames::getTopologyAttrs(const ResourceId& resource,
                                                            bool hostSpecific) {
  if (!resource.isTopologyType())
    throw IException("AttrNames::getTopologyAttrs - called for unlisted res type", 0);
  initialize();
  const TopologySets& s = sets();
  switch (resource.MajorType) {
    case 3:
      return hostSpecific ? s.hostSpecific3 : s.base3;
    case 6:
      return hostSpecific ? s.hostSpecific6 : s.base6;
    case 15:
      return hostSpecific ? s.hostSpecific15 : s.base15;
    default:
      return hostSpecific ? s.hostSpecific7 : s.base7;
  }
}

}  // namespace kovra
