// The physical disk's block of the management-set file and its report rows.
#include <iostream>

#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "model/disk/alias.h"
#include "model/blocks.h"
#include "model/disk/diskfile.h"
#include "model/host/host.h"
#include "model/disk/logdisk.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/rowfield.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"
#include "rules/rule.h"

namespace kovra {

void PhysicalDisk::saveYourself(OutFile& file) {
  const MissingPortsListed listed(*this);

  openBlock(file, "PhysicalDisk", Ref_Id);
  writeLLAttrs(iAttributes, file);
  iState.saveYourself(file);
  file.line("iNet: ", refIdOrNone(iNetwork));
  file.line("iDiscoverHost: ", refIdOrNone(iDiscoverHost));
  if (iSlot) file.line("iSlot: ", iSlot->Ref_Id);
  file.line("iMissingPorts: ", iMissingPorts.size());
  appendIdList(file, "iPorts: ", iPorts, refIdOf);
  appendIdList(file, "iLogicalDisks: ", iLogicalDisks, refIdOf);
  iAliases.appendRefIdList(file, "iAliases: ");
  writeResourceId(file, iResourceId);
  file.endLine("iSerialNumber: ");
  file.endLine("iType: ");
  file.endLine("iUid: ");
  file.line("iLocationString: ", escapeFreeText(iLocationString));
  file.endLine("iVersion: ");
  file.endLine("iIdentify: ");
  file.endLine("iCompared: ");
  file.line("iUniqueId: ", escapeFreeText(iUniqueId));
  writeRuleName(file, iRule);
  file.line("iGatheredFullAttrs: ", iGatheredFullAttrs);
  closeBlock(file);
  for (const Alias* alias : iAliases.elements()) alias->saveYourself(file);
  for (const Port* port : iPorts) port->saveYourself(file);
}

PhysicalDisk::PhysicalDisk(InFile& file, Network* network, ManagementSet& netImage,
                           List<RefMap<Alias*>>& aliasRefs, List<RefMap<Port*>>& portRefs,
                           List<std::string>& diskRefs)
    : iNetImage(&netImage) {
  iNetwork = network;
  const LineBlock block = file.readBlock();
  readLLAttrsBayFlags(iAttributes, block);
  iState.restore(block);
  List<std::string> pendingPorts;
  splitList(readIdList(block, "iPorts:"), pendingPorts);
  splitList(readIdList(block, "iLogicalDisks:"), diskRefs);
  diskRefs.append(readString(block, "iDiscoverHost:"));
  List<std::string> pendingAliases;
  splitList(readIdList(block, "iAliases:"), pendingAliases);
  Ref_Id = readString(block, "Ref_Id:");
  const std::int32_t missing = readInt(block, "iMissingPorts:");
  iLocationString = unescapeFreeText(readString(block, "iLocationString:"));
  iUniqueId = unescapeFreeText(readString(block, "iUniqueId:"));
  readResourceIdField(iResourceId, block, readInt(block, "iRidLength:"));
  iGatheredFullAttrs = readInt(block, "iGatheredFullAttrs:", 1);
  if (hasKey(block, "iSlot"))
    setSlot(placeDeviceInSlot(netImage, this, readString(block, "iSlot"), file, "PhysicalDisk"));

  // What is read is handed to the loader only once the whole disk is read, so that a failed load
  // leaves the loader nothing that went with the disk.
  std::vector<RefMap<Alias*>> aliases;
  while (!pendingAliases.isEmpty()) {
    List<std::string> refs;
    auto alias = std::make_unique<Alias>(file, refs);
    takePending(pendingAliases, alias->Ref_Id, file, "Alias", "PhysicalDisk", Ref_Id);
    if (!iAliases.add(alias.get())) {
      std::cout << "\nadd Alias failed : iRefererenceId=" << alias->Ref_Id << std::endl;
      continue;
    }
    aliases.push_back(RefMap<Alias*>{alias.release(), std::move(refs)});
  }
  List<RefMap<Port*>> ports;
  iPorts.reserve(pendingPorts.size());
  while (!pendingPorts.isEmpty()) {
    List<std::string> refs;
    auto port = std::make_unique<Port>(file, refs);
    takePending(pendingPorts, port->Ref_Id, file, "Port", "PhysicalDisk", Ref_Id);
    port->iPhysicalDevice = this;
    ports.append(RefMap<Port*>{port.get(), std::move(refs)});
    iPorts.push_back(port.release());
  }
  if (network && network->isPlanned()) iRuleName = readString(block, "iRule:");
  if (missing < 0 || static_cast<std::size_t>(missing) > iPorts.size()) {
    throw damagedSetFile(
        formatText(29202, {file.fileName(), std::to_string(file.lineNumber()), "PhysicalDisk",
                           Ref_Id, std::to_string(missing), std::to_string(iPorts.size())}));
  }
  setAsideLastPorts(static_cast<std::size_t>(missing));
  for (RefMap<Alias*>& entry : aliases) aliasRefs.append(std::move(entry));
  ports.setToFirst();
  while (RefMap<Port*>* entry = ports.next()) portRefs.append(std::move(*entry));
  enableNotification();
}

namespace {

std::string joined(const StringColl& fields) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) row += (i ? "|" : "") + reportField(fields[i]);
  return row;
}

// The fields every row of a disk begins with, each obtained in turn.
StringColl diskFields(const PhysicalDisk& disk) {
  const PhysicalDiskRule* rule = disk.rule();
  return StringColl{
      disk.uniqueId(),
      valueOrTrace([&] { return disk.getAttribute(RDE_SerialNumber); },
                   "Bad PhysicalDisk, SerialNumber"),
      valueOrTrace([&] { return disk.getAttribute(RDE_ExternalLabel); },
                   "Bad PhysicalDisk, LabelID"),
      valueOrTrace([&] { return disk.stateText(); }),
      valueOrTrace([&] { return disk.type(); }, "Bad/Unknown PhysDisk Type"),
      valueOrTrace([&] { return rule ? rule->longDesc : std::string(); },
                   "Bad PhysicalDisk, LongDescriptionForType"),
      valueOrTrace([&] { return disk.diskUse(); }, "Bad PhysicalDisk, DiskUse"),
      valueOrTrace([&] { return disk.getAttribute(RDE_SizeInMB); },
                   "Bad PhysicalDisk, DiskCapacity "),
      valueOrTrace([&] { return rule ? rule->maxPortSpeed : std::string(); },
                   "Bad PhysicalDisk, MaxPortSpeed"),
      valueOrTrace([&] { return replaceAll(disk.getAttribute(RDE_VPD), "\n", " "); },
                   "Bad PhysicalDisk, VPD"),
      valueOrTrace([&] { return disk.ruleName(); }, "Bad Physical Disk, RuleName"),
  };
}

}  // namespace

void PhysicalDisk::exportYourself(OutFile& report, const std::string&) {
  report.endLine(joined(diskFields(*this)));
}

void PhysicalDisk::exportForHost(OutFile& report, const std::string& reportType, Host& host) {
  StringColl fields = diskFields(*this);
  if (reportType == "Host") {
    auto forHost = [&](int attributeId) {
      return hostAttribute(attributeId, host.getAttribute(RDE_Name));
    };
    fields.push_back(valueOrTrace([&] { return forHost(RDE_Name); }, "Bad PhysicalDisk, Name"));
    // The database state by its name, as the disk's window gives it.
    fields.push_back(valueOrTrace(
        [&] { return iAliases.hostShownAttribute(RDE_DbState, host.getAttribute(RDE_Name)); },
        "Bad PhysicalDisk, DatabaseState"));
    fields.push_back(valueOrTrace([&] { return forHost(RDE_PrimaryAdapter); },
                                  "Bad PhysicalDisk, PrimaryAdapter"));
  }
  report.endLine(joined(fields));
}

}  // namespace kovra
