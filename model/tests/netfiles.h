#pragma once
// One network written and read back as the management set does it: the hosts first, then the
// network's blocks.

#include <memory>
#include <string>
#include <vector>

#include "core/checksum.h"
#include "core/infile.h"
#include "core/list.h"
#include "core/outfile.h"
#include "model/host/controller.h"
#include "model/host/host.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "mset/netimage.h"

namespace kovra::test {

// Numbers and writes the hosts and the network into a new file.
inline void writeNetwork(const std::string& name, const std::vector<Host*>& hosts, Network& net) {
  StanzaCounter::reset();
  for (Host* h : hosts) h->setRefId(std::to_string(StanzaCounter::next()));
  net.assignRefIds(std::to_string(StanzaCounter::next()));
  OutFile out(name);
  for (Host* h : hosts) h->saveYourself(out);
  net.saveYourself(out);
}

// What a file written by writeNetwork gives back into the set (which does not hold it).
struct LoadedNetwork {
  LoadedNetwork(const std::string& name, std::size_t hostCount, NetworkImages& set) {
    InFile in(name);
    for (std::size_t i = 0; i < hostCount; ++i) {
      List<std::string> refs;
      hosts.push_back(std::make_unique<Host>(in, set, refs));
      hostRefs.append(RefMap<Host*>{hosts.back().get(), std::move(refs)});
    }
    network =
        std::make_unique<Network>(set, in, &hostRefs, &drawerRefs, &resiliencyRefs, &aliasRefs);
    // What the set does once every network is read: the logical disks' adapters.
    for (LogicalDisk* disk : network->logicalDisks())
      for (const std::string& refId : disk->controllerRefIds())
        for (Controller* adapter : network->controllers())
          if (adapter->refId() == refId && !disk->hasController(refId)) {
            disk->addController(adapter);
            adapter->addLogicalDisk(disk);
          }
  }
  // The network goes first: its members refer to the hosts.
  ~LoadedNetwork() { network.reset(); }
  LoadedNetwork(const LoadedNetwork&) = delete;
  LoadedNetwork& operator=(const LoadedNetwork&) = delete;

  std::vector<Host*> hostList() const {
    std::vector<Host*> list;
    for (const auto& h : hosts) list.push_back(h.get());
    return list;
  }

  std::vector<std::unique_ptr<Host>> hosts;
  List<RefMap<Host*>> hostRefs;
  List<RefMap<Drawer*>> drawerRefs;
  List<RefMap<Resiliency*>> resiliencyRefs;
  List<RefMap<Alias*>> aliasRefs;
  std::unique_ptr<Network> network;
};

}  // namespace kovra::test
