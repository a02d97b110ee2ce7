#include "model/port.h"

#include "core/fields.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/connect.h"
#include "model/physdev.h"

namespace kovra {

Port::Port(PhysicalDevice* device, const std::string& type, int number)
    : iPhysicalDevice(device), iIdentifier(number), iType(type) {}

Port::Port(InFile& file, List<std::string>& refs) {
  const LineBlock block = file.readBlock();
  refs.append(readString(block, "iPhysicalDevice:"));
  refs.append(readString(block, "iConnection:"));
  iIdentifier = readInt(block, "iIdentifier:");
  Ref_Id = readString(block, "Ref_Id:");
  iType = readString(block, "iType:");
  iCompared = readInt(block, "iCompared:");
  iDrawerSpecified = readInt(block, "iDrawerSpecified:");
  iValidPortNumber = readInt(block, "iValidPortNumber:");
}

void Port::saveYourself(OutFile& file) const {
  std::string block = "{\nobject_type: Port\nRef_Id: " + Ref_Id + "\niType: " + iType + "\n";
  if (iPhysicalDevice) block += "iPhysicalDevice: " + iPhysicalDevice->refId() + "\n";
  if (iConnection) block += "iConnection: " + iConnection->Ref_Id + "\n";
  block += "iIdentifier: " + std::to_string(iIdentifier) + "\n";
  block += "iCompared: " + std::to_string(iCompared) + "\n";
  block += "iDrawerSpecified: " + std::to_string(iDrawerSpecified) + "\n";
  block += "iValidPortNumber: " + std::to_string(iValidPortNumber) + "\n}\n";
  file.endLine(block);
}

bool Port::operator==(const Port& other) const {
  return iPhysicalDevice == other.iPhysicalDevice && iType == other.iType &&
         iIdentifier == other.iIdentifier;
}

}  // namespace kovra
