#include "model/drawer/holder.h"

#include "core/checksum.h"
#include "core/eventlog.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/disk/diskfile.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

Placeholder::Placeholder(std::string name, const char* portFailure) : iName(std::move(name)) {
  try {
    createPorts(2);
  } catch (IException& e) {
    e.appendText(portFailure);
    deletePorts();
    throw;
  }
}

Placeholder::Placeholder(std::string name) : iName(std::move(name)) {}

Placeholder::~Placeholder() {
  deletePorts();
  // Attributes only come from files; each one dropped here is worth a line in the log.
  for (std::size_t i = 0; i < iAttributes.numberOfElements(); ++i)
    eventLog::instance().add(
        LoggedEvent(12, resourceText(12099) + "1", iResourceId.asString(), nullptr));
  iAttributes.removeAll();
}

void Placeholder::joinDefaultNetwork(ManagementSet& netImage) {
  try {
    KOVRA_CHECK(netImage.add(this), "netImage.add( this )");
  } catch (IException& e) {
    e.appendText("Unable to add PhysicalDisk to network");
    deletePorts();
    throw;
  }
}

void Placeholder::removing() {
  for (Port* port : iPorts)
    KOVRA_CHECK(port->iConnection == nullptr, "iPorts.elementAt( cursor)->connection() == NULL");
}

void Placeholder::setRefId(const std::string& refId) {
  Ref_Id = refId;
  for (Port* port : iPorts) port->Ref_Id = std::to_string(StanzaCounter::next());
  for (Port* port : iMissingPorts) port->Ref_Id = std::to_string(StanzaCounter::next());
}

Connection* Placeholder::getConnection(int portNumber) const {
  KOVRA_CHECK(!(portNumber <= 0 || portNumber > numberOfPorts()),
              "!(portNumber == 0 || portNumber > iPorts.numberOfElements())");
  return iPorts[portNumber - 1]->iConnection;
}

void Placeholder::logStateEvent(int type, const std::string& oldState) {
  const std::string text = resourceText(12761) + " " + resourceText(12135) + " " +
                           resourceText(12126) + " " + resourceText(12138) + " " + oldState + " " +
                           resourceText(12133) + " " + stateText();
  eventLog::instance().add(
      LoggedEvent(static_cast<std::uint8_t>(type), text, iResourceId.asString(), this));
}

void Placeholder::setMissing() {
  if (iNetwork) iNetwork->moveToMissing(this);
  for (int n = 1; n <= numberOfPorts(); ++n) {
    Connection* c = iPorts[n - 1]->iConnection;
    if (c == nullptr) continue;
    c->setMark();
    if (!c->isMissing()) c->setState(kEventMissing);
  }
  const std::string old = stateText();
  updateState(kEventMissing, 0);
  logStateEvent(110, old);
}

void Placeholder::setFound() {
  if (iNetwork) iNetwork->moveFromMissing(this);
  const std::string old = stateText();
  updateState(kEventFoundAgain, 0);
  logStateEvent(130, old);
}

void Placeholder::saveStanza(OutFile& file) {
  PortSequence all = iPorts;
  all.insert(all.end(), iMissingPorts.begin(), iMissingPorts.end());
  openBlock(file, stanzaKind(), Ref_Id);
  writeLLAttrs(iAttributes, file);
  saveState(file);
  writeResourceId(file, iResourceId);
  file.line("iDiscoverHost: ", refIdOrNone(iDiscoverHost));
  if (iSlot) file.line("iSlot: ", iSlot->Ref_Id);
  file.line("iNet: ", refIdOrNone(iNetwork));
  file.line("iMissingPorts: ", iMissingPorts.size());
  appendIdList(file, "iPorts: ", all, refIdOf);
  closeBlock(file);
  for (Port* port : all) port->saveYourself(file);
}

void Placeholder::loadStanza(InFile& file, Network& net, ManagementSet& netImage,
                             List<RefMap<Port*>>& portMap, List<std::string>& hostRefs) {
  iNetwork = &net;
  const LineBlock block = file.readBlock();
  readLLAttrs(iAttributes, block);
  restoreState(block);
  List<std::string> portRefs;
  splitList(readIdList(block, "iPorts:"), portRefs);
  hostRefs.append(readString(block, "iDiscoverHost:"));
  Ref_Id = readString(block, "Ref_Id:");
  const int missing = readInt(block, "iMissingPorts:");
  const int ridLength = readInt(block, "iRidLength:");
  readResourceIdField(iResourceId, block, ridLength);
  if (hasKey(block, "iSlot:"))
    iSlot = placeDeviceInSlot(netImage, this, readString(block, "iSlot:"), file, stanzaKind());

  // Exactly the listed ports follow, in any order.
  while (!portRefs.isEmpty()) {
    List<std::string> refs;
    auto port = std::make_unique<Port>(file, refs);
    takePending(portRefs, port->Ref_Id, file, "Port", stanzaKind(), Ref_Id);
    port->iPhysicalDevice = this;
    portMap.append(RefMap<Port*>{port.get(), std::move(refs)});
    iPorts.push_back(port.release());
  }

  setAsideLastPorts(missing > 0 ? static_cast<std::size_t>(missing) : 0);
}

}  // namespace kovra
