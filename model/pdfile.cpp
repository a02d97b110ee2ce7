// The physical disk's block of the management-set file and its report rows.
#include "model/physdisk.h"
#include "model/unbuilt.h"

namespace kovra {

PhysicalDisk::PhysicalDisk(InFile&, Network*, NetworkImages& netImage, List<RefMap<Alias*>>&,
                           List<RefMap<Port*>>&, List<std::string>&)
    : iNetImage(&netImage) {
  unbuiltOperation("PhysicalDisk load");
}
void PhysicalDisk::saveYourself(OutFile&) { unbuiltOperation("saveYourself"); }
void PhysicalDisk::exportYourself(OutFile&, const std::string&) { unbuiltOperation("export"); }
void PhysicalDisk::exportForHost(OutFile&, const std::string&, Host&) {
  unbuiltOperation("export");
}

}  // namespace kovra
