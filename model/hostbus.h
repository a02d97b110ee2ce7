#pragma once
// HostBus: the agent's resource that links a host to its adapters. A shell for now.

#include "model/unbuilt.h"

namespace kovra {

class HostBus : public UnbuiltResource<NetworkResource> {
 public:
  explicit HostBus(const ResourceId& id) {
    iResourceId = id;
    enableNotification();
  }
  ClassType whatClassAmI() const override { return CT_HostBus; }
};

}  // namespace kovra
