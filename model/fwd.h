#pragma once
// Forward declarations of the storage model, the management set and discovery, which refer to
// one another, and the collection types they pass around. Include this instead of a class's
// header where a pointer or reference is enough.

#include <string>
#include <vector>

namespace kovra {

// Model base classes.
class NetworkResource;
class Device;
class PhysicalDevice;
class Controller;

// Networks, adapters, hosts and cables.
class Network;
class NetworkID;
class IntController;
class Host;
class Alias;
class Connection;
class Port;
class Bus;
class BusLink;
class HostBus;

// Disks.
class PhysicalDisk;
class LogicalDisk;
class UnknownDevice;

// Enclosures.
class Drawer;
class SmartDrawer;
class DumbDrawer;
class Slot;
class Resiliency;
class Blank;
class EmptyDevice;

// The management set and discovery.
class ManagementSet;
class NetworkImages;
struct NetworkMembersRead;
class SetMembersRead;
class ResourceCounters;
class DiscoverResults;

// Ordered collections of pointers to objects owned elsewhere (positions in the model's
// operations count from 1; index with n - 1).
using PortSequence = std::vector<Port*>;
using PortRefColl = std::vector<Port*>;
using ConnectionRefColl = std::vector<Connection*>;
using DeviceRefColl = std::vector<Device*>;
using PhysicalDeviceRefColl = std::vector<PhysicalDevice*>;
using HostRefColl = std::vector<Host*>;
using StringColl = std::vector<std::string>;
// Port numbers, ascending where an operation lists free ports.
using PortNumberList = std::vector<int>;

}  // namespace kovra
