// The logical disk's block of the management-set file and its report rows.
#include <iostream>

#include "core/buildinfo.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "model/disk/alias.h"
#include "model/blocks.h"
#include "model/host/controller.h"
#include "model/disk/diskfile.h"
#include "model/host/host.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/rowfield.h"
#include "platform/exception.h"
#include "platform/strings.h"
#include "platform/trace.h"
#include "rules/rule.h"

namespace kovra {

void LogicalDisk::saveYourself(OutFile& file) {
  openBlock(file, "LogicalDisk", Ref_Id);
  file.line("iNet: ", refIdOrNone(iNetwork));
  file.line("iDiscoverHost: ", refIdOrNone(iDiscoverHost));
  writeLLAttrs(iAttributes, file);
  iState.saveYourself(file);
  file.line("iPrimaryController: ", refIdOrNone(iPrimaryController));
  iAliases.appendRefIdList(file, "iAliases: ");
  appendIdList(file, "iPhysicalDisks: ", iPhysicalDisks, refIdOf);
  appendIdList(file, "iControllers: ", iControllers, refIdOf);
  writeResourceId(file, iResourceId);
  file.line("iType: ", escapeFreeText(iType));
  file.line("iBlockSize: ", iBlockSize);
  file.line("iNumberOfBlocks: ", iNumberOfBlocks);
  file.line("iFastWrite: ", iFastWrite);
  file.line("iIdentify: ", iIdentify);
  file.line("iCompared: ", iCompared);
  file.line("iUniqueId: ", escapeFreeText(iUniqueId));
  writeRuleName(file, iRule);
  file.line("iGatheredFullAttrs: ", iGatheredFullAttrs);
  closeBlock(file);
  for (const Alias* alias : iAliases.elements()) alias->saveYourself(file);
}

LogicalDisk::LogicalDisk(InFile& file, Network* network, List<RefMap<Alias*>>& aliasRefs,
                         List<std::string>& refs) {
  iNetwork = network;
  // Texts compare as the file format has always compared them: "3.95" itself is not newer.
  const bool newerThan395 = loadingSetVersion() > std::string("3.95");
  const LineBlock block = file.readBlock();
  readLLAttrs(iAttributes, block);
  iState.restore(block);
  List<std::string> members;
  splitList(readIdList(block, "iPhysicalDisks:"), members);
  for (const std::string& refId : members) {
    refs.append(refId);
    iPhysicalDiskRefIds.push_back(refId);
  }
  if (newerThan395) {
    List<std::string> controllers;
    splitList(readIdList(block, "iControllers:"), controllers);
    for (const std::string& refId : controllers) {
      refs.append(refId);
      iControllerRefIds.push_back(refId);
    }
  }
  List<std::string> pendingAliases;
  splitList(readIdList(block, newerThan395 ? "iAliases:" : "iLogicalConns:"), pendingAliases);
  iPrimaryControllerRefId = readString(block, "iPrimaryController:");
  refs.append(iPrimaryControllerRefId);
  refs.append(readString(block, "iDiscoverHost:"));
  Ref_Id = readString(block, "Ref_Id:");
  iBlockSize = readUnsigned(block, "iBlockSize:");
  iNumberOfBlocks = readUnsigned(block, "iNumberOfBlocks:");
  iFastWrite = readInt(block, "iFastWrite:");
  iIdentify = readInt(block, "iIdentify:");
  iCompared = readInt(block, "iCompared:");
  iUniqueId = unescapeFreeText(readString(block, "iUniqueId:"));
  readResourceIdField(iResourceId, block, readInt(block, "iRidLength:"));
  iGatheredFullAttrs = readInt(block, "iGatheredFullAttrs:", 1);

  // The aliases go to the loader only once the whole disk is read (see PhysicalDisk).
  std::vector<RefMap<Alias*>> aliases;
  while (!pendingAliases.isEmpty()) {
    List<std::string> hostRefs;
    std::unique_ptr<Alias> alias;
    if (newerThan395) {
      alias = std::make_unique<Alias>(file, hostRefs);
    } else {
      std::string controllerRef;
      alias = std::make_unique<Alias>(file, hostRefs, controllerRef);
      iControllerRefIds.push_back(controllerRef);
    }
    takePending(pendingAliases, alias->Ref_Id, file, "Alias", "LogicalDisk", Ref_Id);
    if (!iAliases.add(alias.get())) {
      std::cout << "\nadd Alias failed : iRefererenceId=" << alias->Ref_Id << std::endl;
      continue;
    }
    aliases.push_back(RefMap<Alias*>{alias.release(), std::move(hostRefs)});
  }
  if (network && network->isPlanned()) iRuleName = readString(block, "iRule:");
  for (RefMap<Alias*>& entry : aliases) aliasRefs.append(std::move(entry));
  enableNotification();
}

namespace {

std::string asUnsigned(const std::string& text) { return std::to_string(toUInt32(text)); }
std::string asSigned(const std::string& text) { return std::to_string(toInt32(text)); }

}  // namespace

void LogicalDisk::exportRow(OutFile& report, const std::string& reportType, Host* host) {
  const struct {
    int attribute;
    int form;  // 0 text, 1 unsigned, 2 signed, 3 as shown (a state or level by its name)
    const char* trace;
  } kDiskColumns[] =
      {
          {RDE_SerialNumber, 0, "Bad LogicalDisk, SerialNumber"},
          {RDE_LocationString, 0, "Bad LogicalDisk, LocationString"},
          {RDE_RealState, 3, "Bad LogicalDisk, OperatingState"},
          {RDE_RaidLevel, 3, "Bad LogicalDisk, DiskType"},
          {RDE_SizeInMB, 0, "Bad LogicalDisk, SizeInMB"},
          {RDE_PVID, 0, "Bad LogicalDisk, PVID"},
          {RDE_UnsyncedStrips, 1, "Bad LogicalDisk, UnsyncedStrips"},
          {RDE_UnbuiltStrips, 0, "Bad LogicalDisk, UnbuiltDataStrips"},
          {RDE_HotSpareEnabled, 2, "Bad LogicalDisk, HotSpareEnabled"},
          {RDE_PercentageRebuilt, 1, "Bad LogicalDisk, PercentageRebuilt"},
          {RDE_PageSplitEnabled, 2, "Bad LogicalDisk, PageSplitEnabled"},
          {RDE_VGID, 0, "Bad LogicalDisk, VolumeGroupID"},
      },
    kHostColumns[] = {
        {RDE_Name, 0, "Bad LogicalDisk, DiskName"},
        {RDE_DbState, 3, "Bad LogicalDisk."},
        {RDE_QueueDepth, 1, "Bad LogicalDisk, QueueDepth"},
        {RDE_ReserveLock, 2, "Bad LogicalDisk, ReserveLock"},
        {RDE_VGName, 0, "Bad LogicalDisk, VolumeGroupName"},
        {RDE_PrimaryAdapter, 0, "Bad LogicalDisk, PrimaryAdapter"},
    };
  auto formed = [](const std::string& text, int form) {
    return form == 1 ? asUnsigned(text) : form == 2 ? asSigned(text) : text;
  };
  auto value = [&](int attribute, int form) {
    return form == 3 ? iAttributes.withNumber(attribute, "LogicalDisk ").displayValue()
                     : formed(getAttribute(attribute), form);
  };
  std::string row;
  for (const auto& c : kDiskColumns)
    row += reportField(valueOrTrace([&] { return value(c.attribute, c.form); }, c.trace)) + "|";
  if (reportType == "Host") {
    row += "|";
    bool first = true;
    for (const auto& c : kHostColumns) {
      if (!first) row += "|";
      first = false;
      row += reportField(valueOrTrace(
          [&] {
            if (host == nullptr) throw IException("no discovery host");
            const std::string hostName = host->getAttribute(RDE_Name);
            return c.form == 3 ? iAliases.hostShownAttribute(c.attribute, hostName)
                               : formed(hostAttribute(c.attribute, hostName), c.form);
          },
          c.trace));
    }
  }
  report.endLine(row);
}

void LogicalDisk::exportYourself(OutFile& report, const std::string& reportType) {
  exportRow(report, reportType, iDiscoverHost);
}

void LogicalDisk::exportForHost(OutFile& report, const std::string& reportType, Host& host) {
  exportRow(report, reportType, &host);
}

}  // namespace kovra
