// Refresh of a physical disk and its comparison with discovery results.
#include "model/logdisk.h"
#include "model/physdisk.h"
#include "model/unbuilt.h"
#include "model/unknown.h"

namespace kovra {

void PhysicalDisk::refresh() { unbuiltOperation("refresh"); }
std::unique_ptr<Attribute> PhysicalDisk::updateRealState() { unbuiltOperation("x"); }
bool PhysicalDisk::compareAttributes(Device&) { unbuiltOperation("x"); }
bool PhysicalDisk::compareAssociations(Device&) { unbuiltOperation("x"); }
bool PhysicalDisk::compareConnections(Device&, ConnectionRefColl&, DiscoverResults&) {
  unbuiltOperation("x");
}
void PhysicalDisk::setMissing() { unbuiltOperation("x"); }
ConnectionRefColl PhysicalDisk::compare(Device&, DiscoverResults&) { unbuiltOperation("x"); }
void PhysicalDisk::setFound() { unbuiltOperation("x"); }
void PhysicalDisk::setIdentify(bool) { unbuiltOperation("x"); }
std::string PhysicalDisk::runDiagnostics() { unbuiltOperation("x"); }
void PhysicalDisk::setLocationString(const std::string&) { unbuiltOperation("x"); }

bool UnknownDevice::compareConnections(Device&, ConnectionRefColl&, DiscoverResults&) {
  unbuiltOperation("x");
}
void UnknownDevice::setMissing() { unbuiltOperation("x"); }
ConnectionRefColl UnknownDevice::compare(Device&, DiscoverResults&) { unbuiltOperation("x"); }
void UnknownDevice::setFound() { unbuiltOperation("x"); }

void LogicalDisk::refresh() { unbuiltOperation("refresh"); }
std::unique_ptr<Attribute> LogicalDisk::updateRealState() { unbuiltOperation("x"); }
bool LogicalDisk::compareAttributes(Device&) { unbuiltOperation("x"); }
bool LogicalDisk::compareAssociations(Device&) { unbuiltOperation("x"); }
void LogicalDisk::setMissing() { unbuiltOperation("x"); }
ConnectionRefColl LogicalDisk::compare(Device&, DiscoverResults&) { unbuiltOperation("x"); }
void LogicalDisk::setFound() { unbuiltOperation("x"); }
void LogicalDisk::setIdentify(bool) { unbuiltOperation("x"); }

}  // namespace kovra
