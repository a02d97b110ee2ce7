// The blocks of the device and cable views in the management-set file, and their restore.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "canvas/annot/box.h"
#include "canvas/canvas.h"
#include "canvas/files/check/reftable.h"
#include "canvas/annot/text.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/files/viewfile.h"
#include "canvas/base/viewprefs.h"
#include "canvas/enclosure/vquad.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/drawer/blank.h"
#include "model/blocks.h"
#include "model/network/connect.h"
#include "model/host/controller.h"
#include "model/drawer/empty.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"

namespace kovra {

namespace {

std::string indexKey(std::string_view network, char kind, std::string_view object) {
  std::string key;
  key.reserve(network.size() + object.size() + 2);
  key.append(network).push_back('\x1f');
  key.push_back(kind);
  key.append(object);
  return key;
}

// Model objects of one sort by network Ref_Id, kind letter and own Ref_Id; the first object put
// under a key stays. Where both Ref_Ids are numbers, as in every file this program writes, the key
// is made of the two numbers and the letter, and the entry is a slot of one open-addressed table:
// no text and no node per object. Any other pair of texts is joined into one text key. A joined
// key never equals a key of two numbers (its texts would have to be those numbers), so a look-up
// finds what one table of joined texts would find.
template <class V>
class ModelTable {
 public:
  void reserve(std::size_t entries) {
    std::size_t size = 16;
    while (size < 2 * entries) size *= 2;
    if (size > iSlots.size()) rehash(size);
  }
  void insert(std::string_view network, std::size_t networkNumber, char kind,
              std::string_view object, V* value) {
    const std::size_t number = refNumber(object);
    if (networkNumber == kNoRefNumber || number == kNoRefNumber) {
      iTexts.emplace(indexKey(network, kind, object), value);
      return;
    }
    if ((iUsed + 1) * 2 > iSlots.size()) rehash(std::max<std::size_t>(16, iSlots.size() * 2));
    const std::uint64_t key = keyOf(networkNumber, kind, number);
    Slot& slot = iSlots[slotOf(key)];
    if (slot.key == key) return;
    slot = Slot{key, value};
    ++iUsed;
  }
  V* find(std::string_view network, char kind, std::string_view object) const {
    const std::size_t networkNumber = refNumber(network);
    const std::size_t number = refNumber(object);
    if (networkNumber == kNoRefNumber || number == kNoRefNumber) {
      if (iTexts.empty()) return nullptr;
      const auto it = iTexts.find(indexKey(network, kind, object));
      return it == iTexts.end() ? nullptr : it->second;
    }
    if (iSlots.empty()) return nullptr;
    const std::uint64_t key = keyOf(networkNumber, kind, number);
    const Slot& slot = iSlots[slotOf(key)];
    return slot.key == key ? slot.value : nullptr;
  }

 private:
  // Ref_Id numbers have at most six digits (under 2^20); a kind letter is never 0, nor is a key.
  struct Slot {
    std::uint64_t key = 0;
    V* value = nullptr;
  };
  static std::uint64_t keyOf(std::size_t network, char kind, std::size_t object) {
    return (std::uint64_t{network} << 32) |
           (std::uint64_t{static_cast<unsigned char>(kind)} << 24) | std::uint64_t{object};
  }
  // The slot holding the key, or the free slot where it would go.
  std::size_t slotOf(std::uint64_t key) const {
    const std::size_t mask = iSlots.size() - 1;
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> iShift) & mask;
    while (iSlots[at].key != 0 && iSlots[at].key != key) at = (at + 1) & mask;
    return at;
  }
  void rehash(std::size_t size) {
    std::vector<Slot> old(size);
    old.swap(iSlots);
    iShift = 64;
    for (std::size_t s = size; s > 1; s /= 2) --iShift;
    for (const Slot& slot : old) {
      if (slot.key != 0) iSlots[slotOf(slot.key)] = slot;
    }
  }

  std::vector<Slot> iSlots;
  std::size_t iUsed = 0;
  int iShift = 64;
  std::unordered_map<std::string, V*> iTexts;
};

}  // namespace

// Model objects by network Ref_Id, kind letter and own Ref_Id. Only the first network of the set
// with a Ref_Id is searched, and within it the kind's own list before the missing devices.
struct ModelIndex {
  ModelTable<PhysicalDevice> devices;
  ModelTable<Connection> connections;
};

ViewRefMaps::ViewRefMaps() = default;
ViewRefMaps::~ViewRefMaps() = default;

namespace {

template <typename Coll>
void indexDevices(ModelIndex& index, const std::string& net, std::size_t netNumber, char kind,
                  const Coll& devices) {
  for (auto* device : devices) index.devices.insert(net, netNumber, kind, device->refId(), device);
}

std::unique_ptr<ModelIndex> buildIndex(const NetworkImages& set) {
  auto index = std::make_unique<ModelIndex>();
  // Sized once for every entry, so that the tables never grow while they are filled.
  std::size_t devices = 0;
  std::size_t connections = 0;
  for (Network* network : set.networks()) {
    devices += network->physicalDisks().size() + network->controllers().size() +
               network->unknowns().size() + network->blanks().size() + network->empties().size() +
               5 * network->missingDevices().size();
    connections += network->connections().size() + network->missingConnections().size();
  }
  index->devices.reserve(devices);
  index->connections.reserve(connections);
  std::unordered_set<std::string_view> seen;
  seen.reserve(set.networks().size());
  for (Network* network : set.networks()) {
    const std::string& net = network->refId();
    if (!seen.insert(net).second) continue;
    const std::size_t number = refNumber(net);
    indexDevices(*index, net, number, 'D', network->physicalDisks());
    indexDevices(*index, net, number, 'A', network->controllers());
    indexDevices(*index, net, number, 'U', network->unknowns());
    indexDevices(*index, net, number, 'B', network->blanks());
    indexDevices(*index, net, number, 'E', network->empties());
    for (Device* device : network->missingDevices()) {
      auto* physical = dynamic_cast<PhysicalDevice*>(device);
      if (!physical) continue;
      for (char kind : {'D', 'A', 'U', 'B', 'E'}) {
        index->devices.insert(net, number, kind, physical->refId(), physical);
      }
    }
    for (Connection* c : network->connections()) {
      index->connections.insert(net, number, 'C', c->refId(), c);
    }
    for (Connection* c : network->missingConnections()) {
      index->connections.insert(net, number, 'C', c->refId(), c);
    }
  }
  return index;
}

ModelIndex& indexOf(ViewRefMaps& maps, const NetworkImages& set) {
  if (!maps.index) maps.index = buildIndex(set);
  return *maps.index;
}

// The class of device a kind letter stands for.
bool kindMatches(char kind, std::uint8_t classCode) {
  switch (kind) {
    case 'D':
      return classCode == CT_PhysicalDisk;
    case 'A':
      return isControllerClass(classCode);
    case 'U':
      return classCode == CT_UnknownDevice;
    case 'B':
      return classCode == CT_Blank;
    case 'E':
      return classCode == CT_EmptyDevice;
    default:
      return false;
  }
}

const char* classWord(std::uint8_t partType) {
  switch (partType) {
    case PT_VEmpty:
      return "VEmpty";
    case PT_VBlank:
      return "VBlank";
    case PT_VUnknown:
      return "VUnknown";
    case PT_VDisk:
      return "VDisk";
    default:
      return "VAdapter";
  }
}

const char* modelKey(std::uint8_t partType) {
  switch (partType) {
    case PT_VEmpty:
      return "iEmpty:";
    case PT_VBlank:
      return "iBlank:";
    case PT_VUnknown:
      return "iUnknown:";
    case PT_VDisk:
      return "iDisk:";
    default:
      return "iAdapter:";
  }
}

std::uint8_t partTypeOf(char kind) {
  switch (kind) {
    case 'D':
      return PT_VDisk;
    case 'A':
      return PT_VAdapter;
    case 'B':
      return PT_VBlank;
    case 'E':
      return PT_VEmpty;
    default:
      return PT_VUnknown;
  }
}

// An annotation of the class from the next block; its master's Ref_Id goes into refs.
template <class Kind>
part* readAnnotation(InFile& file, Canvas& canvas, std::vector<std::string>& refs) {
  List<std::string> masters;
  auto annotation = std::make_unique<Kind>(file, canvas, masters);
  for (const std::string& ref : masters) refs.push_back(ref);
  return annotation.release();
}

// An enclosure view from the next block; its references go into refs in the order read. A block
// naming a drawer the set does not hold refuses the file at its line.
template <class Make>
part* readEnclosure(InFile& file, std::vector<std::string>& refs, Make make) {
  List<std::string> collected;
  std::unique_ptr<part> view;
  try {
    view = make(collected);
  } catch (const IAccessError& e) {
    refuseFile(file, e.text());
  }
  for (const std::string& ref : collected) refs.push_back(ref);
  return view.release();
}

using ReaderTable = std::map<std::pair<std::string, std::string>, PartReader>;

// The kinds kept in other files of this library; enclosure views add theirs here or through
// registerPartReader.
ReaderTable builtInReaders() {
  ReaderTable table;
  table[{"iAnnotations", "T"}] = [](InFile& file, Canvas& canvas, NetworkImages&,
                                    std::vector<std::string>& refs) -> part* {
    part* text = readAnnotation<Text>(file, canvas, refs);
    // A text without text is not restored.
    if (static_cast<Text*>(text)->text().empty()) {
      delete text;
      return nullptr;
    }
    return text;
  };
  table[{"iAnnotations", "B"}] = [](InFile& file, Canvas& canvas, NetworkImages&,
                                    std::vector<std::string>& refs) {
    return readAnnotation<Box>(file, canvas, refs);
  };
  table[{"iEnclosures", "Drawer"}] = [](InFile& file, Canvas& canvas, NetworkImages& set,
                                        std::vector<std::string>& refs) {
    return readEnclosure(file, refs, [&](List<std::string>& collected) {
      return std::make_unique<VDrawer>(file, canvas, set, collected);
    });
  };
  table[{"iEnclosures", "Quad"}] = [](InFile& file, Canvas& canvas, NetworkImages&,
                                      std::vector<std::string>& refs) {
    return readEnclosure(file, refs, [&](List<std::string>& collected) {
      return std::make_unique<VQuad>(file, canvas, collected);
    });
  };
  return table;
}

ReaderTable& readers() {
  static ReaderTable table = builtInReaders();
  return table;
}

std::int32_t asSigned(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// The number at `from` of the line, read as strtoul reads it (a written negative number comes
// back through its two's complement). A short text is read from a copy on the stack.
std::int32_t numberAfter(std::string_view line, std::size_t from) {
  if (from >= line.size()) return 0;
  const std::string_view text = line.substr(from);
  char copy[64];
  if (text.size() < sizeof copy) {
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
    return asSigned(static_cast<std::uint32_t>(std::strtoul(copy, nullptr, 10)));
  }
  const std::string whole(text);
  return asSigned(static_cast<std::uint32_t>(std::strtoul(whole.c_str(), nullptr, 10)));
}

}  // namespace

void registerPartReader(const std::string& list, const std::string& letters, PartReader reader) {
  readers()[{list, letters}] = std::move(reader);
}

const PartReader* findPartReader(const std::string& list, const std::string& letters) {
  const auto it = readers().find({list, letters});
  return it == readers().end() ? nullptr : &it->second;
}

void refuseFile(InFile& file, const std::string& what) {
  throw damagedSetFile(file.fileName(), file.lineNumber(), what);
}

std::string escapeViewText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "^^";
      ++i;
    } else if (c == '\r') {
      out += "&#13;";
    } else if (c == '\n') {
      out += "&#10;";
    } else if (c == '^') {
      out += "&#94;";
    } else if (c == '&') {
      out += "&#38;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescapeViewText(const std::string& text) {
  static const std::pair<std::string_view, std::string_view> kForms[] = {
      {"^^", "\r\n"}, {"&#13;", "\r"}, {"&#10;", "\n"}, {"&#94;", "^"}, {"&#38;", "&"}};
  std::string out;
  out.reserve(text.size());
  std::string_view rest(text);
  while (!rest.empty()) {
    bool matched = false;
    for (const auto& [form, value] : kForms) {
      if (rest.starts_with(form)) {
        out += value;
        rest.remove_prefix(form.size());
        matched = true;
        break;
      }
    }
    if (!matched) {
      out += rest.front();
      rest.remove_prefix(1);
    }
  }
  return out;
}

// --- Device views

void VModelDevice::saveYourself(OutFile& file) {
  openBlock(file, classWord(partType()), refId());
  const PhysicalDevice* model = physicalDevice();
  file.put(modelKey(partType())).put(" ").put(refIdOrNone(model)).endLine();
  file.put("iConnections: ");
  for (VConnection* c : connections()) writeIdList(file, "iConnections: ", c->refId());
  writeIdList(file, "iConnections: ", "EndOfList");
  file.endLine();
  file.line("iDrawer: ", refIdOrNone(drawerView()));
  const Point position = bitmap() ? bitmap()->position() : Point{};
  const Size size = bitmap() ? bitmap()->size() : Size{};
  file.line("iBitmap->position().coord1(): ", position.x);
  file.line("iBitmap->position().coord2(): ", position.y);
  file.put("iBitmap->size(): ");
  writePoint(file, IPoint{size.width, size.height});
  file.endLine();
  file.line("NetworkRefId: ", refIdOrNone(model ? model->network() : nullptr));
  file.line("iRolledUp: ", isRolledUp() ? 1 : 0);
  closeBlock(file);
}

VDevice* restoreDeviceView(char typeLetter, InFile& file, Canvas& canvas, NetworkImages& set,
                           ViewRefMaps& maps, std::vector<std::string>& refs) {
  const char kind = typeLetter == 'M' ? 'U' : typeLetter;
  const std::uint8_t type = partTypeOf(kind);
  const LineBlock lines = file.readBlock();
  if (!isBlockOf(lines, classWord(type))) {
    refuseFile(file, std::string("a ") + classWord(type) + " block was expected");
  }
  const std::string refId = readString(lines, "Ref_Id:");
  const std::string_view modelRef = readValue(lines, modelKey(type));
  const std::string_view networkRef = readValue(lines, "NetworkRefId:");
  PhysicalDevice* const found = indexOf(maps, set).devices.find(networkRef, kind, modelRef);
  if (!found || !kindMatches(kind, found->whatClassAmI())) {
    refuseFile(file, std::string(classWord(type)) + " " + refId + " shows no device of network " +
                         std::string(networkRef) + " with Ref_Id " + std::string(modelRef));
  }
  const Point position{asSigned(readUnsigned(lines, "iBitmap->position().coord1():")),
                       asSigned(readUnsigned(lines, "iBitmap->position().coord2():"))};
  VModelDevice* view = newDeviceView(*found, Point{}, canvas, false);
  view->setRefId(refId);
  view->setRolledUpFlag(readInt(lines, "iRolledUp:") != 0);
  if (view->bitmap()) view->translate(position - view->bitmap()->position(), 0, false);
  // The drawer, then the cables in the order the file records them: they are linked to it once
  // every view is read (the links are made from the cables' ends, and the device then takes this
  // order back).
  refs.push_back(readString(lines, "iDrawer:"));
  const std::size_t drawerAt = refs.size();
  splitList(readIdList(lines, "iConnections:"), refs);
  view->connections().reserve(refs.size() - drawerAt);
  return view;
}

// --- Cable views

void VConnectionView::saveYourself(OutFile& file) {
  openBlock(file, "VConnection", iRefId);
  file.line("iConnection: ", refIdOrNone(iConnection));
  file.line("iStart: ", refIdOrNone(iStart));
  file.line("iEnd: ", refIdOrNone(iEnd));
  file.line("iName: ", escapeViewText(name()));
  file.line("iNotes: ", escapeViewText(notes()));
  file.line("points: ", route().size());
  for (const Point& p : route()) {
    file.put("iLine.point: ");
    writePoint(file, IPoint{p.x, p.y});
    file.endLine();
  }
  file.line("NetworkRefId: ", refIdOrNone(iConnection ? iConnection->network() : nullptr));
  file.line("iRolledUp: ", iRolledUp ? 1 : 0);
  closeBlock(file);
}

VConnection* restoreConnectionView(InFile& file, Canvas& canvas, NetworkImages& set,
                                   ViewRefMaps& maps, std::vector<std::string>& refs) {
  const LineBlock lines = file.readBlock();
  if (!isBlockOf(lines, "VConnection")) refuseFile(file, "a VConnection block was expected");
  const std::string refId = readString(lines, "Ref_Id:");
  const std::string_view connectionRef = readValue(lines, "iConnection:");
  const std::string_view networkRef = readValue(lines, "NetworkRefId:");
  Connection* const found = indexOf(maps, set).connections.find(networkRef, 'C', connectionRef);
  if (!found) {
    refuseFile(file, "VConnection " + refId + " shows no cable of network " +
                         std::string(networkRef) + " with Ref_Id " + std::string(connectionRef));
  }
  // The route: the point lines that follow the count, each "(x,y)".
  std::vector<Point> route;
  const std::uint32_t count = readUnsigned(lines, "points:");
  const std::size_t first = count == 0 ? lines.size() : lines.find("points:") + 1;
  // No more points than lines follow the count, whatever count a damaged file gives.
  route.reserve(std::min<std::size_t>(count, lines.size() - std::min(first, lines.size())));
  for (std::size_t at = first; at < lines.size() && route.size() < count; ++at) {
    const std::string_view line = lines[at];
    const std::size_t open = line.find('(');
    const std::size_t comma = open == std::string_view::npos ? open : line.find(',', open);
    if (comma == std::string_view::npos) break;
    route.push_back({numberAfter(line, open + 1), numberAfter(line, comma + 1)});
  }
  if (route.size() < 2 || route.size() != count) {
    refuseFile(file, "VConnection " + refId + " has no complete route");
  }
  refs.push_back(readString(lines, "iStart:"));
  refs.push_back(readString(lines, "iEnd:"));
  auto* view = new VConnectionView(found, nullptr, nullptr, canvas, std::move(route));
  view->setRefId(refId);
  view->setRolledUpFlag(readInt(lines, "iRolledUp:") != 0);
  view->setName(unescapeViewText(readString(lines, "iName:")));
  view->setNotes(unescapeViewText(readString(lines, "iNotes:")));
  view->showPortInfo(canvas.managementSet().isLive() ? ViewPreferences::iShowPortInfoLiveMode != 0
                                                     : ViewPreferences::iShowPortInfoPlanMode != 0);
  return view;
}

}  // namespace kovra
