#include "discover/discres.h"

#include "model/connect.h"
#include "model/drawer.h"
#include "model/host.h"
#include "model/intcont.h"

namespace kovra {

DiscoverResults::~DiscoverResults() {
  for (Connection* c : iConnections)
    if (!c->isNew()) delete c;
  iConnections.clear();

  std::vector<NetworkResource*> kept;
  for (NetworkResource* r : iDL.elements()) {
    if (r->whatClassAmI() == CT_SmartDrawer && !r->isNew()) {
      delete r;
      continue;
    }
    kept.push_back(r);
  }
  for (NetworkResource* r : kept) {
    if (r->isNew()) continue;
    if (r->whatClassAmI() == CT_IntController) {
      auto* adapter = static_cast<IntController*>(r);
      const std::vector<Host*> hosts = adapter->hosts().elements();
      for (Host* host : hosts) host->removeController(adapter);
    }
    if (r->whatClassAmI() != CT_Host) delete r;
  }
}

void DiscoverResults::clearAllChanges() {
  for (NetworkResource* r : iDL) r->clearChanges();
  for (Connection* c : iConnections) c->clearChanges();
}

}  // namespace kovra
