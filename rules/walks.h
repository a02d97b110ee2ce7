#pragma once
// The walks over the objects related to a device that connection-expression terms and match lists
// count. Each returns one entry per object reached, so an object may appear more than once.

#include <vector>

#include "rules/subject.h"

namespace kovra::walks {

using Reached = std::vector<const RuleIdentity*>;

// W1: the buses of a network.
Reached busesOf(const RuleNetworkSubject& network);
// W2: for each member disk, the bus of each of its connected ports.
Reached busesOf(const RuleLogicalDiskSubject& logicalDisk);
// W3: the bus of each connected port of an adapter.
Reached busesOf(const RuleControllerSubject& controller);
// W4: the hosts of the management set that holds the network.
Reached hostsOf(const RuleNetworkSubject& network);
// W5: the adapters of a network.
Reached controllersOf(const RuleNetworkSubject& network);
// W6: the adapters that serve a logical disk.
Reached controllersOf(const RuleLogicalDiskSubject& logicalDisk);
// W7: the device at each end of each connection of a bus.
Reached devicesOn(const RuleBusSubject& bus);
// W8: the member disks of a logical disk.
Reached disksOf(const RuleLogicalDiskSubject& logicalDisk);

}  // namespace kovra::walks
