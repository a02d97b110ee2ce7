#include "model/network/port.h"

#include "core/fields.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/network/connect.h"
#include "model/network/physdev.h"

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
  openBlock(file, "Port", Ref_Id);
  file.line("iType: ", iType);
  if (iPhysicalDevice) file.line("iPhysicalDevice: ", iPhysicalDevice->refId());
  if (iConnection) file.line("iConnection: ", iConnection->Ref_Id);
  file.line("iIdentifier: ", iIdentifier);
  file.line("iCompared: ", iCompared);
  file.line("iDrawerSpecified: ", iDrawerSpecified);
  file.line("iValidPortNumber: ", iValidPortNumber);
  closeBlock(file);
}

bool Port::operator==(const Port& other) const {
  return iPhysicalDevice == other.iPhysicalDevice && iType == other.iType &&
         iIdentifier == other.iIdentifier;
}

}  // namespace kovra
