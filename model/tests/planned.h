#pragma once
// The planned network most model tests start from: two hosts, four adapters and two loops of
// disks, drawn in plan mode.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "mset/netimage.h"

namespace kovra::test {

class PlanSet : public ::testing::Test {
 protected:
  PlanSet() { set.open(); }
  NetworkImages set{NetworkImages::planMode};
};

// Two hosts, four adapters and two loops of disks, drawn in plan mode.
class PlannedNetwork : public PlanSet {
 protected:
  PlannedNetwork() {
    hosts = {set.addHost("h1"), set.addHost("h2")};
    for (int i = 0; i < 4; ++i) {
      adapters.push_back(new IntController(set));
      adapters.back()->setHostAttribute("ssa" + std::to_string(i), *hosts[i / 2]);
    }
    for (int i = 0; i < 8; ++i) disks.push_back(new PhysicalDisk(set));
    net = set.defaultNetwork();
    // Loop 1 on ports 1-2 of adapters 0 and 1: a string of disks 0 to 3 and a direct cable.
    cable(adapters[0], 1, disks[0], 1);
    chain(0, 4);
    cable(disks[3], 2, adapters[1], 2);
    cable(adapters[1], 1, adapters[0], 2);
    // Loop 2 on ports 3-4 of adapters 2 and 3 with disks 4 to 7.
    cable(adapters[2], 3, disks[4], 1);
    chain(4, 8);
    cable(disks[7], 2, adapters[3], 4);
    cable(adapters[3], 3, adapters[2], 4);
  }
  void cable(PhysicalDevice* a, int pa, PhysicalDevice* b, int pb) { a->makeConnection(pa, b, pb); }
  void chain(int from, int to) {
    for (int i = from; i + 1 < to; ++i) cable(disks[i], 2, disks[i + 1], 1);
  }
  // A bus that knows the devices of one loop, then traced.
  Bus* traceFrom(IntController* start) {
    auto* bus = new Bus(net);
    for (int p = 1; p <= 4; ++p)
      if (start->getConnection(p)) bus->addConnection(start->getConnection(p));
    bus->updateDevices();
    for (std::size_t before = 0; before != bus->devices().size();) {
      before = bus->devices().size();
      for (PhysicalDevice* d : bus->devices().elements())
        for (Connection* c : d->getAllOtherConnections(nullptr)) bus->addConnection(c);
      bus->updateDevices();
    }
    bus->traceLoops(net->connections());
    return bus;
  }
  std::vector<Host*> hosts;
  std::vector<IntController*> adapters;
  std::vector<PhysicalDisk*> disks;
  Network* net = nullptr;
};

}  // namespace kovra::test
