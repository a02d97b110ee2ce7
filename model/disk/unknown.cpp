#include "model/disk/unknown.h"

#include <algorithm>

#include "core/attrtypes.h"
#include "core/checksum.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/check.h"
#include "model/disk/diskfile.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

UnknownDevice::UnknownDevice(const ResourceId& id) {
  iResourceId = id;
  try {
    createPorts(4);
  } catch (IException& e) {
    deletePorts();
    e.appendText("Unable to add port to UnknownDevice");
    throw;
  }
  enableNotification();
}

UnknownDevice::UnknownDevice(InFile& file, Network* network, ManagementSet& netImage,
                             List<RefMap<Port*>>& portRefs) {
  iNetwork = network;
  const LineBlock block = file.readBlock();
  readLLAttrs(iAttributes, block);
  iState.restore(block);
  List<std::string> pending;
  splitList(readIdList(block, "iPorts:"), pending);
  Ref_Id = readString(block, "Ref_Id:");
  const std::int32_t missing = readInt(block, "iMissingPorts:");
  iMark = readInt(block, "iParsed:");
  iUniqueId = unescapeFreeText(readString(block, "iUniqueId:"));
  readResourceIdField(iResourceId, block, readInt(block, "iRidLength:"));
  if (hasKey(block, "iSlot:"))
    setSlot(placeDeviceInSlot(netImage, this, readString(block, "iSlot:"), file, "UnknownDevice"));

  std::vector<RefMap<Port*>> loaded;
  while (!pending.isEmpty()) {
    List<std::string> refs;
    auto port = std::make_unique<Port>(file, refs);
    takePending(pending, port->Ref_Id, file, "Port", "UnknownDevice", Ref_Id);
    port->iPhysicalDevice = this;
    loaded.push_back(RefMap<Port*>{port.get(), std::move(refs)});
    iPorts.push_back(port.release());
  }
  if (missing < 0 || static_cast<std::size_t>(missing) > iPorts.size()) {
    throw damagedSetFile(
        formatText(29202, {file.fileName(), std::to_string(file.lineNumber()), "UnknownDevice",
                           Ref_Id, std::to_string(missing), std::to_string(iPorts.size())}));
  }
  setAsideLastPorts(static_cast<std::size_t>(missing));
  for (RefMap<Port*>& entry : loaded) portRefs.append(std::move(entry));
  enableNotification();
}

UnknownDevice::~UnknownDevice() {
  for (Port* record : iTempConnections) delete record;
  iTempConnections.clear();
}

// Rule queries.

std::string UnknownDevice::ruleName() const {
  throw IInvalidRequest("UnknownDevice::ruleName    not implemented");
}

std::string UnknownDevice::ruleClass() const {
  throw IInvalidRequest("UnknownDevice::ruleClass    not implemented");
}

int UnknownDevice::parmCompare(const std::string&, const std::string&) const {
  throw IInvalidRequest("UnknownDevice::parmCompare    not implemented");
}

bool UnknownDevice::validate(bool) {
  throw IInvalidRequest("UnknownDevice::parmCompare    not implemented");
}

StringColl UnknownDevice::ruleNameAliases() const {
  throw IInvalidRequest("UnknownDevice::parmCompare    not implemented");
}

const std::string& UnknownDevice::type() const {
  throw IException("Disk  does not have a type set (iRule == NULL)");
}

void UnknownDevice::setType(const std::string&) {
  throw IException("UNKNOWN Rules are not implemented");
}

// Identity and state.

void UnknownDevice::setRefId(const std::string& refId) {
  Ref_Id = refId;
  for (Port* port : iPorts) port->Ref_Id = std::to_string(StanzaCounter::next());
  for (Port* port : iMissingPorts) port->Ref_Id = std::to_string(StanzaCounter::next());
}

Host* UnknownDevice::discoverHost() const {
  KOVRA_CHECK(NULL != iDiscoverHost, "( NULL != iDiscoverHost )");
  return iDiscoverHost;
}

bool UnknownDevice::matchesResourceId(const std::string& text) const {
  return iResourceId.asString() == text;
}

bool UnknownDevice::clearChanges() {
  if (!iState.clearChanges()) return false;
  notify(stateChangedId);
  return true;
}

bool UnknownDevice::updateState(std::uint8_t event, std::uint8_t realState) {
  setAttribute(std::make_unique<RealStateAttribute>(RDE_RealState, realState));
  if (!iState.update(event, realState)) return false;
  notify(stateChangedId);
  return true;
}

void UnknownDevice::setAttribute(std::unique_ptr<Attribute> attribute) {
  if (attribute) iAttributes.addOrReplace(std::move(attribute));
}

void UnknownDevice::setSerialNumber(const std::string& serial) {
  setAttribute(std::make_unique<StringAttribute>(RDE_SerialNumber, serial));
}

// The file.

void UnknownDevice::saveYourself(OutFile& file) {
  const MissingPortsListed listed(*this);

  openBlock(file, "UnknownDevice", Ref_Id);
  writeLLAttrs(iAttributes, file);
  iState.saveYourself(file);
  file.line("iNet: ", refIdOrNone(iNetwork));
  file.line("iMissingPorts: ", iMissingPorts.size());
  appendIdList(file, "iPorts: ", iPorts, refIdOf);
  if (iSlot) file.line("iSlot: ", iSlot->Ref_Id);
  writeResourceId(file, iResourceId);
  file.endLine("iSerialNumber: ");
  file.endLine("iType: ");
  file.endLine("iName: ");
  file.line("iParsed: ", iMark);
  file.endLine("iDbState: ");
  file.line("iUniqueId: ", escapeFreeText(iUniqueId));
  closeBlock(file);
  for (const Port* port : iPorts) port->saveYourself(file);
}

// Temporary connections.

UnknownDevice& UnknownDevice::makeTempConnection(int thisPort, PhysicalDevice* other,
                                                 int otherPort) {
  KOVRA_CHECK(!(thisPort <= 0 || thisPort > numberOfPorts()),
              "!(n == 0 || n > iPorts.numberOfElements())");
  KOVRA_CHECK(!this->connectionExists(thisPort, other, otherPort),
              "!this->connectionExists(thisPortNum, otherDevice, otherPortNum)");
  if (iTempConnections.size() < static_cast<std::size_t>(numberOfPorts()))
    iTempConnections.resize(numberOfPorts(), nullptr);
  iTempConnections[thisPort - 1] = new Port(other, std::string(), otherPort);
  return *this;
}

bool UnknownDevice::connectionExists(int thisPort, const PhysicalDevice* other,
                                     int otherPort) const {
  if (thisPort >= 1 && static_cast<std::size_t>(thisPort) <= iTempConnections.size() &&
      iTempConnections[thisPort - 1] != nullptr)
    return true;
  return std::any_of(iTempConnections.begin(), iTempConnections.end(), [&](const Port* record) {
    return record && record->iPhysicalDevice == other && record->iIdentifier == otherPort;
  });
}

}  // namespace kovra
