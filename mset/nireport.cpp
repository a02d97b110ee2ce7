// The management set's sections of the host and topology reports. The rows are the objects'
// own; this writer adds the sections around them and the two cross-reference sections.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/outfile.h"
#include "model/disk/alias.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/rowfield.h"
#include "model/drawer/slot.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kName = 5;

const char* const kHostsHeader =
    "[COL0:IPAddress|COL1:DomainName|COL2:ShortName|COL3:HostName|"
    "COL4:OperatingState|COL5:OSType|COL6:OSLevel|COL7:OSVersion|COL8:AgentMajorVersion|"
    "COL9:AgentMinorVersion|COL10:LocalLibraryVersion|COL11:RuleName]";
const char* const kSlotsHeader =
    "[COL0:EnclosureID|COL1:EnclosureSlot|COL2:DeviceID|COL3:DeviceType]";
const char* const kNetworkControllersHeader =
    "[COL0:UniquePlanId|COL1:Host-AdapterName|COL2:OperatingState|"
    "COL3:AdapterType|COL4:CacheSize|COL5:MaxPortSpeed|COL6:Slot|"
    "COL7:LongDesc|COL8:VPD|COL9:RuleName]";
const char* const kNetworkDisksHeader =
    "[COL0:UniquePlanId|COL1:SerialNumber|COL2:LabelID|COL3:OperatingState|"
    "COL4:DiskType|COL5:LongDescriptionForType|COL6:DiskUse|"
    "COL7:DiskCapacity|COL8:MaxPortSpeed|COL9:VPD|COL10:RuleName]";
const char* const kConnectionsHeader =
    "[COL0:FromID|COL1:FromType|COL2:FromPort|COL3:ToID|COL4:ToType|"
    "COL5:ToPort|COL6:State|COL7:CableType|COL8:CableDescription|"
    "COL9:ConnectionName]";
const char* const kHostsToAdaptersHeader = "[COL0:Host|COL1:Adapter|COL2:Slot]";
const char* const kHostControllersHeader =
    "[COL0:UniquePlanId|COL1:Host-AdapterName|COL2:OperatingState|"
    "COL3:AdapterType|COL4:CacheSize|COL5:MaxPortSpeed|COL6:Slot|"
    "COL7:LongDesc|COL8:VPD|COL9:RuleName|COL10:DataBaseState]";
const char* const kHostDisksHeader =
    "[COL0:UniquePlanId|COL1:SerialNumber|COL2:LabelID|COL3:OperatingState|"
    "COL4:DiskType|COL5:LongDescriptionForType|COL6:DiskUse|"
    "COL7:DiskCapacity|COL8:MaxPortSpeed|COL9:VPD|COL10:RuleName|"
    "COL11:DiskName|COL12:DatabaseState|COL13:PrimaryAdapter]";
const char* const kHostLogicalDisksHeader =
    "[COL0:SerialNumber|COL1:Location|COL2:OperatingState|COL3:DiskType|"
    "COL4:DiskCapacity|COL5:PhysicalVolumeID|COL6:UnsyncedParityStrips|"
    "COL7:UnbuiltDataStrips|COL8:HotSpare|COL9:PercentageRebuilt|"
    "COL10:PageSplitEnabled|COL11:VolumeGroupID|COL12:RuleName|"
    "COL13:DiskName|COL14:DatabaseState|COL15:QueueDepth|"
    "COL16:ReserveLock|COL17:VolumeGroupName|COL18:PrimaryAdapter]";
const char* const kLogicalToPhysicalHeader = "[COL0:LogicalDisk|COL1:PhysicalDisk]";

// The 56 columns of the enclosure rows: thirteen fixed ones, then numbered groups. The line ends
// with "|" and has no closing bracket.
std::string enclosuresHeader() {
  std::string header =
      "[COL0:EnclosureID|COL1:EnclosureType|COL2:OperatingState|COL3:SerialNumber|"
      "COL4:VPD|COL5:TemperatureStatus|COL6:Temperature|COL7:LowTempFail|"
      "COL8:LowTempWarn|COL9:HighTempFail|COL10:HighTempWarn|COL11:RevisionLevel|"
      "COL12:RuleName|";
  struct Group {
    const char* text;
    int count;
  };
  static const Group kGroups[] = {{":BypassState", 8},  {":BypassMode", 8},     {":BypassVPD", 8},
                                  {":BypassID", 8},     {":PowerSupply", 2},    {":FanVPD", 3},
                                  {":FanSpeed", 3},     {":DisplayMessage", 1}, {":DisplayVPD", 1},
                                  {":ControllerVPD", 1}};
  int column = 13;
  for (const Group& group : kGroups)
    for (int i = 0; i < group.count; ++i)
      header += "COL" + std::to_string(column++) + group.text + std::to_string(i) + "|";
  return header;
}

std::string hostName(const Host& host) { return host.getAttribute(kName); }

// One section: title and header in one write, the rows, the end line and an empty line.
template <class WriteRows>
void section(OutFile& report, const std::string& title, const std::string& header,
             WriteRows writeRows) {
  report.endLine("[Begin Section: " + title + "]\n" + header);
  writeRows();
  report.endLine("[End Section: " + title + "]");
  report.endLine("");
}

// A cross-reference section: its rows and end line go out in one write, with no empty line after.
void closingSection(OutFile& report, const std::string& title, const std::string& header,
                    const std::vector<std::string>& rows) {
  report.endLine("[Begin Section: " + title + "]\n" + header);
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  report.endLine(text + "[End Section: " + title + "]");
}

// "<host>:<name there>" of one half of a cross-reference row; empty, with the trace line, when
// the name cannot be read.
template <class Named>
std::string half(Named& device, Host& host, const char* bad) {
  try {
    return reportField(hostName(host)) + ":" + reportField(device.name(host));
  } catch (const IException&) {
    ITrace::write(bad);
    return std::string();
  }
}

// Whether the alias's host is named like the section's host.
bool aliasOfHost(const Alias* alias, const std::string& name) {
  if (alias == nullptr || alias->iHost == nullptr) return false;
  try {
    return hostName(*alias->iHost) == name;
  } catch (const IException&) {
    return false;
  }
}

// Whether a comes before b as a reader orders names: a run of digits by its value ("hdisk2"
// before "hdisk10"), anything else character by character.
bool namedBefore(const std::string& a, const std::string& b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // Leading zeros do not count; then the longer run is the larger number.
      std::size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int order = a.compare(si, ei - si, b, sj, ej - sj);
      if (order != 0) return order < 0;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

// The items ordered by the name each is given (a name that cannot be read counts as empty).
template <class T, class Name>
std::vector<T*> byName(std::vector<T*> items, Name name) {
  std::vector<std::pair<std::string, T*>> named;
  for (T* item : items) {
    std::string text;
    try {
      text = name(*item);
    } catch (const IException&) {
    }
    named.emplace_back(std::move(text), item);
  }
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& x, const auto& y) { return namedBefore(x.first, y.first); });
  for (std::size_t k = 0; k < items.size(); ++k) items[k] = named[k].second;
  return items;
}

// A network's physical disks in the order of their names: their unique ids, or, for a host, what
// that host calls them.
std::vector<PhysicalDisk*> disksByName(const Network& network, Host* host) {
  return byName(network.physicalDisks().elements(),
                [host](PhysicalDisk& d) { return host ? d.name(*host) : d.uniqueId(); });
}

}  // namespace

void NetworkImages::writeReport(OutFile& report, const std::string& reportType) {
  section(report, "Hosts for Management Set " + reportField(iName), kHostsHeader, [&] {
    for (Host* host : iHosts) host->exportYourself(report, reportType);
  });
  if (reportType == "Topology") {
    writeTopologySections(report, reportType);
  } else if (reportType == "Host") {
    writeHostSections(report, reportType);
  }
}

void NetworkImages::writeTopologySections(OutFile& report, const std::string& reportType) {
  const std::vector<Drawer*> enclosures = drawers();
  section(report, "Enclosures for Management Set " + reportField(iName), enclosuresHeader(), [&] {
    for (Drawer* drawer : enclosures) drawer->exportYourself(report, reportType);
  });
  section(report, "Enclosure Slots to Devices", kSlotsHeader, [&] {
    for (Drawer* drawer : enclosures)
      for (Slot* slot : drawer->slots()) slot->exportYourself(report, reportType);
  });
  for (Network* network : iNetworks)
    section(report, "Controllers for Network " + reportField(network->name()),
            kNetworkControllersHeader, [&] {
              for (Controller* c : network->controllers())
                if (c->whatClassAmI() == CT_IntController) c->exportYourself(report, reportType);
            });
  for (Network* network : iNetworks)
    section(report, "PhysicalDisks for Network " + reportField(network->name()),
            kNetworkDisksHeader, [&] {
              for (PhysicalDisk* disk : disksByName(*network, nullptr))
                disk->exportYourself(report, reportType);
            });
  for (Network* network : iNetworks)
    section(report, "Connections for Network " + reportField(network->name()), kConnectionsHeader,
            [&] {
              for (Connection* connection : network->connections())
                connection->exportYourself(report);
            });
  std::vector<std::string> rows;
  for (Host* host : iHosts) {
    const std::string name = reportField(hostName(*host));
    for (IntController* adapter : host->controllers()) {
      // An adapter of a live set opened as a plan has lost what its host called it; its row
      // stays, with the name left empty, and the report goes on.
      std::string adapterName;
      try {
        adapterName = adapter->name(*host);
      } catch (const IException& e) {
        ITrace::write(" NetworkImages - no adapter name from host " + name + ": " + e.text());
      }
      std::string row = name + "|" + reportField(adapterName) + "|";
      if (adapter->whatClassAmI() == CT_IntController) row += std::to_string(adapter->slotNumber());
      rows.push_back(row);
    }
  }
  closingSection(report, "Hosts to Adapters", kHostsToAdaptersHeader, rows);
}

void NetworkImages::writeHostSections(OutFile& report, const std::string& reportType) {
  for (Host* host : iHosts)
    section(report, "Controllers for Host " + reportField(hostName(*host)), kHostControllersHeader,
            [&] {
              for (IntController* adapter : host->controllers())
                if (adapter->whatClassAmI() == CT_IntController)
                  adapter->exportYourself(report, reportType);
            });
  for (Host* host : iHosts) {
    const std::string name = hostName(*host);
    section(report, "PhysicalDisks for Host " + reportField(name), kHostDisksHeader, [&] {
      for (Network* network : iNetworks)
        for (PhysicalDisk* disk : disksByName(*network, host))
          for (Alias* alias : disk->aliases())
            if (aliasOfHost(alias, name)) disk->exportForHost(report, reportType, *host);
    });
  }
  for (Host* host : iHosts) {
    const std::string name = hostName(*host);
    section(report, "Logical Disks for Host: " + reportField(name), kHostLogicalDisksHeader, [&] {
      for (Network* network : iNetworks)
        for (LogicalDisk* disk : byName(network->logicalDisks().elements(),
                                        [&](LogicalDisk& d) { return d.name(*host); }))
          for (Alias* alias : disk->aliases())
            if (aliasOfHost(alias, name)) disk->exportForHost(report, reportType, *host);
    });
  }
  std::vector<std::string> rows;
  for (Network* network : iNetworks)
    for (LogicalDisk* logical :
         byName(network->logicalDisks().elements(), [](LogicalDisk& d) { return d.uniqueId(); }))
      for (Alias* alias : logical->aliases()) {
        if (alias == nullptr || alias->iHost == nullptr) continue;
        Host& host = *alias->iHost;
        for (PhysicalDisk* physical : logical->physicalDisks())
          rows.push_back(half(*logical, host, "Bad LogicalDisk, Name") + "|" +
                         half(*physical, host, "Bad PhysicalDisk, Name"));
      }
  closingSection(report, "Logical Disks to Physical Disks", kLogicalToPhysicalHeader, rows);
}

}  // namespace kovra
