// Drawers in files: the "Drawer" stanza with its Slot, Alias and Resiliency stanzas, the rows of
// the text report, the display name, and the conversion and migration of drawers read from older
// or live-mode sets.
#include <algorithm>
#include <iostream>
#include <iterator>

#include "core/checksum.h"
#include "core/eventlog.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "model/disk/alias.h"
#include "model/blocks.h"
#include "model/disk/diskfile.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/mgmtset.h"
#include "model/network/physdev.h"
#include "model/drawer/resil.h"
#include "model/rowfield.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "rules/ruleset.h"

namespace kovra {

namespace {

void reportRefused(const char* kind, const std::string& refId) {
  std::cout << std::endl << "add " << kind << " failed : iRefererenceId=" << refId << std::endl;
}

}  // namespace

std::string reportField(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    if (c == '|') c = '/';
    if (c == '\n' || c == '\r') c = ' ';
  }
  return field;
}

// ---- Ref_Ids and the stanza

void Drawer::setRefId(const std::string& refId) {
  Ref_Id = refId;
  for (Slot* s : iSlots) s->Ref_Id = std::to_string(StanzaCounter::next());
  for (Alias* a : iAliases) a->Ref_Id = std::to_string(StanzaCounter::next());
  for (Resiliency* r : iResiliency) r->setRefId(std::to_string(StanzaCounter::next()));
}

void Drawer::saveStanza(OutFile& file, bool smart) {
  openBlock(file, "Drawer", Ref_Id);
  writeLLAttrs(iAttributes, file);
  iState.saveYourself(file);
  appendIdList(file, "iSlots: ", iSlots, refIdOf);
  appendIdList(file, "iAliases: ", iAliases, refIdOf);
  appendIdList(file, "iResiliency: ", iResiliency, refIdOf);
  writeResourceId(file, iResourceId);
  file.line("iUniqueId: ", escapeFreeText(iUniqueId));
  file.line("iDiscoverHost: ", refIdOrNone(iDiscoverHost));
  writeRuleName(file, iRule);
  file.line("iLocationString: ", escapeFreeText(iLocationString));
  if (smart) file.line("iGatheredFullAttrs: ", gatheredFullAttrs() ? 1 : 0);
  closeBlock(file);
  for (Slot* s : iSlots) s->saveYourself(file);
  for (Alias* a : iAliases) a->saveYourself(file);
  for (Resiliency* r : iResiliency) r->saveYourself(file);
}

int Drawer::loadStanza(InFile& file, List<RefMap<Resiliency*>>& resiliencyMap,
                       List<RefMap<Alias*>>& aliasMap, List<std::string>& hostRefs) {
  // The construction drew a name and an identifier from the counters; the file's replace them.
  iResourceId = ResourceId();
  iInSync = true;
  const LineBlock block = file.readBlock();
  readLLAttrs(iAttributes, block);
  iState.restore(block);
  Ref_Id = readString(block, "Ref_Id:");
  List<std::string> slotRefs, aliasRefs, elementRefs;
  splitList(readIdList(block, "iSlots:"), slotRefs);
  splitList(readIdList(block, "iAliases:"), aliasRefs);
  splitList(readIdList(block, "iResiliency:"), elementRefs);
  hostRefs.append(readString(block, "iDiscoverHost:"));
  const int gathered = readInt(block, "iGatheredFullAttrs:", 1);
  iUniqueId = unescapeFreeText(readString(block, "iUniqueId:"));
  const int ridLength = readInt(block, "iRidLength:");
  readResourceIdField(iResourceId, block, ridLength);
  iRuleName = readString(block, "iRule:");
  iLocationString = unescapeFreeText(readString(block, "iLocationString:"));
  // An empty name names no rule, even where a rule has no description.
  try {
    iRule = iRuleName.empty() ? nullptr : ruleSet().findDrawerRule(iRuleName);
  } catch (const IException&) {
    iRule = nullptr;
  }

  // The parts follow the drawer, exactly those its lists name.
  iSlots.reserve(iSlots.size() + slotRefs.size());
  while (!slotRefs.isEmpty()) {
    auto part = std::make_unique<Slot>(file, *this);
    const std::string refId = part->Ref_Id;
    takePending(slotRefs, refId, file, "Slot", "Drawer", Ref_Id);
    if (addSlot(part.get()))
      part.release();
    else
      reportRefused("Slot", refId);
  }
  while (!aliasRefs.isEmpty()) {
    List<std::string> refs;
    auto part = std::make_unique<Alias>(file, refs);
    takePending(aliasRefs, part->Ref_Id, file, "Alias", "Drawer", Ref_Id);
    aliasMap.append(RefMap<Alias*>{part.get(), std::move(refs)});
    iAliases.push_back(part.release());
  }
  while (!elementRefs.isEmpty()) {
    List<std::string> refs;
    auto part = std::make_unique<Resiliency>(file, *this, *iNetImages, refs);
    const std::string refId = part->refId();
    takePending(elementRefs, refId, file, "Resiliency", "Drawer", Ref_Id);
    // Only an element the drawer holds goes into the map that the networks resolve.
    if (addResiliency(part.get()))
      resiliencyMap.append(RefMap<Resiliency*>{part.release(), std::move(refs)});
    else
      reportRefused("Resiliency", refId);
  }
  return gathered;
}

DumbDrawer::DumbDrawer(ManagementSet& netImage, InFile& file,
                       List<RefMap<Resiliency*>>& resiliencyMap, List<RefMap<Alias*>>& aliasMap,
                       List<std::string>& hostRefs)
    : Drawer(netImage) {
  loadStanza(file, resiliencyMap, aliasMap, hostRefs);
  enableNotification();
}

SmartDrawer::SmartDrawer(ManagementSet& netImage, InFile& file,
                         List<RefMap<Resiliency*>>& resiliencyMap, List<RefMap<Alias*>>& aliasMap,
                         List<std::string>& hostRefs)
    : Drawer(netImage) {
  iGatheredFullAttrs = loadStanza(file, resiliencyMap, aliasMap, hostRefs);
  enableNotification();
}

// ---- Report rows and display name

std::string Drawer::reportIdentifier() const {
  if (whatClassAmI() == CT_SmartDrawer) {
    Host* host = discoverHost();
    if (host == nullptr) return std::string();
    return hostAttribute(5, host->getAttribute(5));
  }
  return name(std::string());
}

void Drawer::exportYourself(OutFile& report, const std::string&) {
  std::string row;
  auto field = [&row](const char* guard, auto read) {
    std::string text;
    try {
      text = read();
    } catch (const IException&) {
      ITrace::write(guard);
      text.clear();
    }
    row += reportField(text) + "|";
  };
  auto attribute = [this](int id) { return [this, id] { return getAttribute(id); }; };

  field("Bad Enclosure, name", [this] { return reportIdentifier(); });
  field("Bad Enclosure, type", [this] { return type(); });
  field("Bad Enclosure, Operating State", attribute(10));
  field("Bad Enclosure, SerialNumber", attribute(38));
  field("Bad Enclosure, VPD", attribute(8));
  field("Bad Enclosure, Temperature Status", attribute(10300));
  field("Bad Enclosure, Temperature", attribute(10200));
  field("Bad Enclosure, Low Temp Fail", attribute(10700));
  field("Bad Enclosure, Low Temp Warn", attribute(10600));
  field("Bad Enclosure, High Temp Fail", attribute(10400));
  field("Bad Enclosure, High Temp Warn", attribute(10500));
  field("Bad Enclosure, Revision Level", attribute(10100));
  field("Bad Enclosure, RuleName", [this] { return ruleName(); });

  struct Group {
    int base;
    int count;
    const char* guard;
  };
  static const Group groups[] = {
      {120000, 8, "Bad Enclosure, BYPASSSTATE"}, {120400, 8, "Bad Enclosure, BYPASSMODE"},
      {120100, 8, "Bad Enclosure, BYPASSVPD"},   {120300, 8, "Bad Enclosure, BYPASSID"},
      {130000, 2, "Bad Enclosure, PWRVPD"},      {140000, 3, "Bad Enclosure, FANVPD"},
      {140100, 3, "Bad Enclosure, FANSPEED"},    {150100, 1, "Bad Enclosure, DISPLAYMSG"},
      {150000, 1, "Bad Enclosure, DISPLAYVPD"},  {160000, 1, "Bad Enclosure, CONTROLLERVPD"},
  };
  for (const Group& group : groups)
    for (int i = 0; i < group.count; ++i) field(group.guard, attribute(group.base + i));
  report.endLine(row);
}

std::string Drawer::displayName() const {
  if (iDiscoverHost == nullptr) return typeName();
  std::string text;
  try {
    const std::string host = iDiscoverHost->getAttribute(5);
    text = host + ":" + hostAttribute(5, host);
  } catch (const IException&) {
    try {
      text = iDiscoverHost->getAttribute(5) + ":" + resourceText(12053);
    } catch (const IException&) {
      text.clear();
    }
  }
  if (text.empty()) {
    try {
      text = resourceText(12137) + ":" + getAttribute(38);
    } catch (const IException&) {
      text.clear();
    }
  }
  if (text.empty()) text = ":" + resourceText(12053);
  return resourceText(12537) + " " + text;
}

// ---- Conversion and migration

DumbDrawer::DumbDrawer(Drawer& drawer) : Drawer(drawer.networkImages()) {
  iState = drawer.state();
  iLocationString = drawer.iLocationString;
  iInSync = true;
  iUniqueId = drawer.iUniqueId;
  iResourceId = drawer.iResourceId;
  // The slots (with their devices) and the elements change owner; the given drawer keeps none,
  // so that destroying it frees nothing this drawer holds.
  iSlots = std::move(drawer.iSlots);
  drawer.iSlots.clear();
  for (Slot* s : iSlots) s->iDrawer = this;
  iResiliency = std::move(drawer.iResiliency);
  drawer.iResiliency.clear();
  for (Resiliency* r : iResiliency) r->setDrawer(*this);
  iRule = drawer.iRule;
  enableNotification();
}

DrawerChanges Drawer::migrate395toC2() {
  DrawerChanges changes;
  static const char* const kTypes[] = {"VexilDrawer", "VexilTower", "CorvidwingDrawer",
                                       "CorvidwingTower"};
  if (iRule == nullptr || std::none_of(std::begin(kTypes), std::end(kTypes),
                                       [this](const char* name) { return iRule->name == name; }))
    return changes;
  eventLog::instance().add(LoggedEvent(40, iUniqueId + resourceText(12466), std::string()));
  bool changed = false;
  for (Slot* s : std::vector<Slot*>(iSlots)) {
    if (s->iNumber < 9) continue;
    PhysicalDevice* device = s->physicalDevice();
    if (device == nullptr) continue;
    const ClassType kind = device->whatClassAmI();
    if (!device->hasValidPortNumbers() || kind == CT_EmptyDevice || kind == CT_Blank) {
      device->swapPorts();
    } else {
      changes.append(remove(*device));
      eventLog::instance().add(LoggedEvent(21, iUniqueId + resourceText(12467), std::string()));
    }
    changed = true;
  }
  if (changed)
    eventLog::instance().add(LoggedEvent(40, iUniqueId + resourceText(12468), std::string()));
  return changes;
}

}  // namespace kovra
