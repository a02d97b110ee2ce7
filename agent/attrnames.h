#pragma once
// The fixed topology sets: per topology type (MajorType 3, 6, 15, and 7 for every other accepted
// type) the host-specific and the base attribute identifiers that a topology-only discovery asks
// for, in the order they are sent. Filled once per run; read from any thread afterwards.

#include <vector>

#include "core/attrvocab.h"

namespace kovra {

class ResourceId;

class AttrNames {
 public:
  // Fills the sets unless they are filled already. Safe to call from several threads.
  static void initialize();
  // The set of the resource's MajorType and kind (hostSpecific true, base false); IException
  // "AttrNames::getTopologyAttrs - called for unlisted res type" (id 0) for a resource that is not
  // of a topology type (3, 6, 7, 15). Fills the sets first when nobody has.
  static const std::vector<AttributeId>& getTopologyAttrs(const ResourceId& resource,
                                                          bool hostSpecific);
};

}  // namespace kovra
