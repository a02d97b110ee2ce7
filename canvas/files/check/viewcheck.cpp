// The check of the view blocks before an open: one pass over the blocks of a file held whole (the
// model's blocks scanned where they lie) or read in windows, with no thread of its own.
#include "canvas/files/check/viewcheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas/files/check/reftable.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/linefeed.h"
#include "platform/exception.h"
#include "rules/rule.h"
#include "rules/ruleset.h"

namespace kovra {
namespace {

[[noreturn]] void refuseFile(InFile& file, const std::string& what) {
  throw damagedSetFile(file.fileName(), file.lineNumber(), what);
}

// The value of a labelled line, as a view of it: the text after the first blank that follows the
// label's start, as readString.
std::string_view valueOf(std::string_view line) {
  // Labels are short: a plain loop beats the library's searches here.
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  while (at < line.size() && line[at] != ' ') ++at;
  return at < line.size() ? line.substr(at + 1) : std::string_view();
}

// The value of the block's first line with the label (empty when no line has it).
std::string_view valueIn(const LineBlock& block, LineBlock::Key key) {
  const std::size_t at = block.find(key);
  return at == LineBlock::npos ? std::string_view() : valueOf(block[at]);
}

// The line feeds in the text, sixteen bytes compared at once; the counts of each byte position are
// summed after at most 255 rounds, before they could overflow.
std::size_t feedsIn(std::string_view text) {
  std::size_t feeds = 0;
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  while (at + 16 <= text.size()) {
    __m128i counts = zero;
    for (int round = 0; round < 255 && at + 16 <= text.size(); ++round, at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, feed));
    }
    const __m128i sums = _mm_sad_epu8(counts, zero);
    feeds += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
  }
#endif
  for (; at < text.size(); ++at) feeds += text[at] == '\n' ? 1 : 0;
  return feeds;
}

// The most a coordinate or a size in a view block may be: far past any drawing, and far enough
// from the 32-bit limits that no sum of them made while drawing overflows.
constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 24;
// The most points a cable's route, or slots a quadrant, may have.
constexpr std::int64_t kCountLimit = std::int64_t{1} << 16;
// The largest Ref_Id a save writes: the stanza count is a 32-bit number.
constexpr std::int64_t kRefLimit = std::numeric_limits<std::int32_t>::max();

// A number as the program writes one, the whole field: an optional minus, then digits without a
// leading zero; false for anything else, or for a value outside [low, high].
bool strictNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 12 || (text.front() == '0' && (text.size() > 1 || negative))) {
    return false;
  }
  std::int64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = negative ? -v : v;
  return low <= value && value <= high;
}

// A point of a view block, as read.
struct FilePoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const FilePoint&) const = default;
};

// "(x,y)" as the program writes it, each a number in [low, high].
bool strictPoint(std::string_view text, std::int64_t low, std::int64_t high, FilePoint& point) {
  if (text.size() < 5 || text.front() != '(' || text.back() != ')') return false;
  text = text.substr(1, text.size() - 2);
  const std::size_t comma = text.find(',');
  return comma != std::string_view::npos &&
         strictNumber(text.substr(0, comma), low, high, point.x) &&
         strictNumber(text.substr(comma + 1), low, high, point.y);
}

// The letters an item of a store list begins with ("Drawer" of "Drawer12"), which name the kind
// of its block; the Ref_Id follows them.
std::string_view lettersOf(std::string_view item) {
  std::size_t letters = 0;
  while (letters < item.size() && std::isalpha(static_cast<unsigned char>(item[letters]))) {
    ++letters;
  }
  return item.substr(0, letters);
}

// Each item of a list field as the program writes it (each ended by a comma, up to "EndOfList"),
// handed to `take` as a view into the list's text.
template <class Take>
void forEachItem(const LineBlock& block, LineBlock::Key key, Take take) {
  const std::string text = readIdList(block, key);
  std::size_t at = text.find_first_not_of(' ');
  while (at != std::string::npos && at < text.size()) {
    const std::size_t comma = text.find(',', at);
    take(std::string_view(text).substr(at, comma == std::string::npos ? comma : comma - at));
    at = comma == std::string::npos ? comma : comma + 1;
  }
}

// The items of a list field, copied.
std::vector<std::string> itemsOf(const LineBlock& block, LineBlock::Key key) {
  std::vector<std::string> items;
  forEachItem(block, key, [&](std::string_view item) { items.emplace_back(item); });
  return items;
}

// The view blocks, read once more without building anything, as the open will read them: the
// stores come in the order a save writes them, each followed by exactly the blocks its lists name
// (by exactly the letters of their kind); every field a view's reader takes is there once and every
// number is one the program writes, in range; a cable's route points follow its count; a device or
// cable view is rolled up exactly in the rolled-up store; every view names a model object of its
// kind that the file holds, in the network the view names, one view to an object; every reference
// between views names a view of the kind it needs, which names it back where it keeps the
// reference too; a cable's route does not run from its end to its start; a drawer view holds each
// device in the slot where the set places it and its quadrants in the order of their numbers, each
// quadrant holding slots of the drawer once, and exactly those the drawer's rule gives its number
// where the running rules hold that rule; a drawer view and its quadrant views stand in the
// rolled-up store exactly when the drawer's flags do not draw them, and only a drawer of two
// quadrants or more is split; the event log block is whole. A file failing here is
// refused, naming the line of the block, before the open set is closed. The blocks are read from
// where the file stands (after its version header) on.
class ViewBlockCheck {
 public:
  using Progress = std::function<void(std::size_t done, std::size_t total)>;
  // Each half of the progress told: the reading, then the resolution.
  static constexpr std::size_t kHalf = 1u << 16;

  ViewBlockCheck(InFile& file, bool rolledUpStore, bool eventLog, const RuleSet* rules,
                 const Progress& progress)
      : iFile(file),
        iStores(rolledUpStore ? 3 : 2),
        iEventLog(eventLog),
        iRules(rules),
        iProgress(progress),
        iLasting(file.holdsWholeFile()),
        iHeldSize(iLasting ? file.heldBytes().size() : 0) {}

  void run() {
    // 1. The management set's blocks: the Ref_Id and kind of each, what each network holds and
    // where each slot places its device.
    LineBlock block = iLasting ? scanModelBlocks() : readModelBlocks();
    // 2. The view stores in the order they were saved: the rolled-up one (when the file has it),
    // the visible, the hidden; each store's view blocks, field by field.
    for (int store = 0; store < iStores; ++store) {
      if (store > 0) block = iFile.readBlock();
      // A view of the store is rolled up exactly when the store is the rolled-up one: rolling a
      // view up or down moves it between the stores.
      iRolledUp = iStores == 3 && store == 0;
      checkStore(block);
    }
    // 3. The event log, which follows the views: its block whole, up to its closing line.
    if (iEventLog && !isBlockOf(iFile.readBlock(), "EventLog")) {
      refuseFile(iFile, "an EventLog block was expected");
    }
    // 4. The references between the views, as the resolution after the load takes them.
    resolveReferences();
    if (iProgress) iProgress(2 * kHalf, 2 * kHalf);
  }

 private:
  enum class Kind : std::uint8_t { device, cable, annotation, drawer, quad };
  // The kinds of model block a view may show, by the type line of the block.
  enum class ModelKind : std::uint8_t {
    none,
    other,
    disk,
    adapter,
    unknown,
    blank,
    empty,
    cable,
    network,
    drawer
  };
  static ModelKind modelKindOf(std::string_view type) {
    static const std::array<std::pair<std::string_view, ModelKind>, 8> kKinds = {{
        {"PhysicalDisk", ModelKind::disk},
        {"IntController", ModelKind::adapter},
        {"UnknownDevice", ModelKind::unknown},
        {"Blank", ModelKind::blank},
        {"EmptyDevice", ModelKind::empty},
        {"Connect", ModelKind::cable},
        {"Network", ModelKind::network},
        {"Drawer", ModelKind::drawer},
    }};
    for (const auto& [name, kind] : kKinds) {
      if (name == type) return kind;
    }
    return ModelKind::other;
  }
  // Where the set places a device: the drawer's Ref_Id and the slot's number.
  struct SlotPlace {
    std::string drawer;
    std::int64_t number = 0;
  };
  // What the resolution needs of one view block.
  struct View {
    Kind kind = Kind::device;
    const char* type = "";
    std::string ref;
    std::size_t line = 0;  // the block's closing line
    // A device's drawer, a cable's start, an annotation's master, a quadrant's drawer.
    std::string first;
    // A cable's end.
    std::string second;
    // A quadrant's id.
    std::int64_t id = 0;
    // A device's centre, where the cables end; the first point of a cable's route.
    FilePoint from;
    // The last point of a cable's route.
    FilePoint to;
    // The model object a drawer view, or a device view in a drawer, shows.
    std::string model;
    // A device's cables, a drawer's slots, a quadrant's slot numbers.
    std::vector<std::string> list;
    // A drawer's or a quadrant's annotations.
    std::vector<std::string> annotations;
    // A drawer's quadrants.
    std::vector<std::string> quads;
    // A drawer's or a quadrant's view stands in the rolled-up store.
    bool rolledUp = false;
    // A drawer's flags: drawn as a drawer, and split into its quadrants.
    bool showDrawer = false;
    bool split = false;
  };

  // --- How far the check is

  // Reading has come to this offset of a file held whole: told every so many blocks.
  void readTo(std::size_t offset) {
    if (!iProgress || iHeldSize == 0 || ++iTicks % kEvery != 0) return;
    iProgress(static_cast<std::size_t>(double(offset) / double(iHeldSize) * double(kHalf)),
              2 * kHalf);
  }
  // So many of the resolution's `steps` are done: told every so many.
  void resolvedTo(std::size_t done, std::size_t steps) {
    if (!iProgress || done % kEvery != 0) return;
    iProgress(kHalf + static_cast<std::size_t>(double(done) / double(steps) * double(kHalf)),
              2 * kHalf);
  }
  static constexpr std::size_t kEvery = 256;

  // --- The model's blocks

  // The model's blocks, each kept for its Ref_Id and kind, up to the first store (returned).
  LineBlock readModelBlocks() {
    LineBlock block = iFile.readBlock();
    while (!isStore(block)) {
      noteModelBlock(block);
      block = iFile.readBlock();
    }
    return block;
  }

  // What the views need of one model block: its Ref_Id and kind; of a network, the Ref_Ids of the
  // objects it holds; of a slot, the drawer and number where it places its device.
  void noteModelBlock(const LineBlock& block) {
    if (!hasKey(block, "Ref_Id:")) return;
    const std::string_view type = valueIn(block, "object_type:");
    const std::string_view ref = valueIn(block, "Ref_Id:");
    iModelKinds.insert(kept(ref), modelKindOf(type));
    if (type == "Network") noteNetwork(block, ref);
    if (type == "Slot") noteSlot(block);
    if (type == "Drawer") iDrawerRules.emplace(std::string(ref), valueIn(block, "iRule:"));
  }

  void noteNetwork(const LineBlock& block, std::string_view ref) {
    iNetworks.emplace_back(ref);
    const auto index = static_cast<std::uint32_t>(iNetworks.size());
    for (const LineBlock::Key label :
         {LineBlock::Key("iConnections:"), LineBlock::Key("iControllers:"),
          LineBlock::Key("iPhysicalDisks:"), LineBlock::Key("iUnknowns:"),
          LineBlock::Key("iBlanks:"), LineBlock::Key("iEmpties:")}) {
      forEachItem(block, label, [&](std::string_view item) { iNetworkOf.insert(item, index); });
    }
  }

  void noteSlot(const LineBlock& block) {
    const std::string_view device = valueIn(block, "iPhysicalDevice:");
    std::int64_t number = 0;
    if (device.empty() || !strictNumber(valueIn(block, "iNumber:"), 1, kCountLimit, number)) {
      return;
    }
    iSlotPlaces.push_back({std::string(valueIn(block, "iDrawer:")), number});
    iSlotOf.insert(device, static_cast<std::uint32_t>(iSlotPlaces.size()));
  }

  // Whether the blocks of the type are read whole while the model's blocks are scanned: the ones
  // the views need more of than the Ref_Id and type (of a drawer, its rule).
  static bool readWhole(std::string_view type) {
    return type == "VNetwork" || type == "Network" || type == "Slot" || type == "Drawer";
  }

  // The same over the bytes of a file held whole, line by line without cutting blocks: only a
  // block whose first type line names a store, a network or a slot is cut and looked at in full.
  // Where the bytes end inside a block the reader is put at its start to refuse it as readBlock
  // does.
  LineBlock scanModelBlocks() {
    const std::string_view bytes = iFile.heldBytes();
    InFile::Mark at = iFile.mark();
    InFile::Mark blockStart = at;
    std::string_view ref;
    std::string_view type;
    bool hasRef = false;
    bool typed = false;
    const char* const bytesEnd = bytes.data() + bytes.size();
    while (at.offset < bytes.size()) {
      const char* const feed = kovra::nextLineFeed(bytes.data() + at.offset, bytesEnd);
      const std::size_t lineEnd = static_cast<std::size_t>(feed - bytes.data());
      std::string_view line = bytes.substr(at.offset, lineEnd - at.offset);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      at.noFeed = feed == bytesEnd;
      at.offset = at.noFeed ? bytes.size() : lineEnd + 1;
      ++at.lineNumber;
      if (line == "}") {
        readTo(at.offset);
        if (hasRef) iModelKinds.insert(ref, modelKindOf(type));
        blockStart = at;
        hasRef = typed = false;
        type = std::string_view();
      } else if (!hasRef && lineHasLabel(line, "Ref_Id:")) {
        ref = valueOf(line);
        hasRef = true;
      } else if (!typed && lineHasLabel(line, "object_type:")) {
        typed = true;
        type = valueOf(line);
        if (readWhole(type)) {
          iFile.rewind(blockStart);
          LineBlock block = iFile.readBlock();
          if (isStore(block)) return block;
          noteModelBlock(block);
          at = blockStart = iFile.mark();
          hasRef = typed = false;
          type = std::string_view();
        }
      }
      if (hasRef && typed) toBlockEnd(bytes, at);
    }
    // The bytes end inside a block: the reader refuses it from its start.
    iFile.rewind(blockStart);
    return readModelBlocks();
  }

  // Moves to the start of the next line that is exactly "}" (a carriage return before its line
  // feed allowed), counting the lines passed; to the end of the bytes when there is none. The rest
  // of a block whose Ref_Id and type are known is skipped without cutting it into lines: a closing
  // brace stands nowhere else at the start of a line, so only few places are looked at.
  static void toBlockEnd(std::string_view bytes, InFile::Mark& at) {
    std::size_t brace = at.offset;
    for (;; ++brace) {
      brace = bytes.find('}', brace);
      if (brace == std::string_view::npos) {
        brace = bytes.size();
        break;
      }
      if (brace != at.offset && bytes[brace - 1] != '\n') continue;
      const std::string_view rest = bytes.substr(brace + 1);
      if (rest.empty() || rest.front() == '\n' || rest.starts_with("\r\n") || rest == "\r") break;
    }
    at.lineNumber += feedsIn(bytes.substr(at.offset, brace - at.offset));
    at.offset = brace;
  }

  // Only a block whose first type line names the store can be one: most are ruled out at once.
  static bool isStore(const LineBlock& block) {
    return valueIn(block, "object_type:") == "VNetwork" && isBlockOf(block, "VNetwork");
  }

  // The lines of a file held whole stay where they are while the file lives; others are copied.
  std::string_view kept(std::string_view text) {
    return iLasting ? text : std::string_view(iCopies.emplace_back(text));
  }

  // --- The stores

  void checkStore(const LineBlock& store) {
    if (!isBlockOf(store, "VNetwork")) refuseFile(iFile, "a VNetwork block was expected");
    const std::size_t line = iFile.lineNumber();
    // A save numbers the stores in the order it writes them, each before its views: the visible
    // store's block and views exchanged with the hidden one's come out of order.
    const std::int64_t ref = number(store, "VNetwork", line, "Ref_Id:", 1, kRefLimit);
    if (ref <= iLastStoreRef) {
      refuseAt(line, "VNetwork " + std::to_string(ref) + " follows the store " +
                         std::to_string(iLastStoreRef) + ": the stores are out of their order");
    }
    iLastStoreRef = ref;
    number(store, "VNetwork", line, "canvas->size().width():", 0, kCoordinateLimit);
    number(store, "VNetwork", line, "canvas->size().height():", 0, kCoordinateLimit);
    const std::vector<std::string> connections = itemsOf(store, "iConnections:");
    const std::vector<std::string> bitmaps = itemsOf(store, "iBitmaps:");
    const std::vector<std::string> annotations = itemsOf(store, "iAnnotations:");
    const std::vector<std::string> enclosures = itemsOf(store, "iEnclosures:");
    // The blocks follow in this order: annotations, cables, devices, enclosures. Each item's
    // letters are exactly those that name its kind (none for a cable).
    for (const std::string& item : annotations) {
      const std::string_view letters = lettersOf(item);
      if (letters == "T") {
        checkText(item);
      } else if (letters == "B") {
        checkBox(item);
      } else {
        cannotRead(item);
      }
    }
    for (const std::string& item : connections) checkCable(item);
    for (const std::string& item : bitmaps) {
      static const std::array<std::tuple<std::string_view, const char*, const char*, ModelKind>, 6>
          kKinds = {{
              {"D", "VDisk", "iDisk:", ModelKind::disk},
              {"A", "VAdapter", "iAdapter:", ModelKind::adapter},
              {"U", "VUnknown", "iUnknown:", ModelKind::unknown},
              {"M", "VUnknown", "iUnknown:", ModelKind::unknown},
              {"B", "VBlank", "iBlank:", ModelKind::blank},
              {"E", "VEmpty", "iEmpty:", ModelKind::empty},
          }};
      const std::string_view letters = lettersOf(item);
      const auto kind = std::find_if(kKinds.begin(), kKinds.end(),
                                     [&](const auto& k) { return letters == std::get<0>(k); });
      if (kind == kKinds.end()) cannotRead(item);
      checkDevice(item, std::get<1>(*kind), std::get<2>(*kind), std::get<3>(*kind));
    }
    for (const std::string& item : enclosures) {
      const std::string_view letters = lettersOf(item);
      if (letters == "Drawer") {
        checkDrawer(item);
      } else if (letters == "Quad") {
        checkQuadrant(item);
      } else {
        cannotRead(item);
      }
    }
  }

  [[noreturn]] void cannotRead(const std::string& item) {
    refuseFile(iFile, "the store names " + item + ", a part this program cannot read");
  }

  // The next block, which must be the one the item announces: its type, then the Ref_Id after
  // the item's letters (after none for a cable). Its view is added to those the resolution looks
  // at.
  LineBlock announced(const std::string& item, Kind kind, const char* type) {
    const std::size_t letters = lettersOf(item).size();
    const std::string_view ref = std::string_view(item).substr(letters);
    LineBlock block = iFile.readBlock();
    if (iLasting) readTo(iFile.mark().offset);
    if ((kind == Kind::cable && letters != 0) || valueIn(block, "Ref_Id:") != ref ||
        !isBlockOf(block, type)) {
      refuseFile(iFile, "the store announced " + item + " but the next block is another one");
    }
    View& view = iViews.emplace_back();
    view.kind = kind;
    view.type = type;
    view.ref = ref;
    view.line = iFile.lineNumber();
    return block;
  }

  // --- The fields of one block, each there once

  [[noreturn]] void refuseAt(std::size_t line, const std::string& what) const {
    throw damagedSetFile(iFile.fileName(), line, what);
  }

  // The file's line number of the block's line at `index`, the block closing at line `last`.
  static std::size_t lineOf(const LineBlock& block, std::size_t last, std::size_t index) {
    return last + 1 - block.size() + index;
  }

  std::string_view field(const LineBlock& block, std::string_view type, std::size_t line,
                         std::string_view label) const {
    const LineBlock::Key key(label);
    const std::size_t at = block.find(key);
    if (at == LineBlock::npos) {
      refuseAt(line, std::string(type) + " has no " + std::string(label) + " line");
    }
    if (block.find(key, at + 1) != LineBlock::npos) {
      refuseAt(line, std::string(type) + " has two " + std::string(label) + " lines");
    }
    return valueOf(block[at]);
  }

  std::int64_t number(const LineBlock& block, std::string_view type, std::size_t line,
                      std::string_view label, std::int64_t low, std::int64_t high) const {
    const std::string_view text = field(block, type, line, label);
    std::int64_t value = 0;
    if (!strictNumber(text, low, high, value)) {
      refuseAt(line, std::string(type) + " holds " + std::string(label) + " " + std::string(text) +
                         ", which is no number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    }
    return value;
  }

  FilePoint point(const LineBlock& block, std::string_view type, std::size_t line,
                  std::string_view label, std::int64_t low, std::int64_t high) const {
    const std::string_view text = field(block, type, line, label);
    FilePoint value;
    if (!strictPoint(text, low, high, value)) {
      refuseAt(line, std::string(type) + " holds " + std::string(label) + " " + std::string(text) +
                         ", which is no point within " + std::to_string(low) + " to " +
                         std::to_string(high));
    }
    return value;
  }

  std::vector<std::string> list(const LineBlock& block, std::string_view type, std::size_t line,
                                std::string_view label) const {
    field(block, type, line, label);
    return itemsOf(block, LineBlock::Key(label));
  }

  // A model object of the kind that the file holds; one view to an object. Returns its Ref_Id.
  std::string_view shows(const LineBlock& block, const View& view, std::string_view label,
                         ModelKind kind, bool once) {
    const std::string_view named = field(block, view.type, view.line, label);
    const ModelKind found = iModelKinds.find(named);
    if (found == ModelKind::none) {
      refuseAt(view.line, std::string(view.type) + " " + view.ref + " names " + std::string(label) +
                              " " + std::string(named) + ", which the file does not hold");
    }
    if (once && iShown.contains(named)) {
      refuseAt(view.line, std::string(view.type) + " " + view.ref + " shows " + std::string(label) +
                              " " + std::string(named) + ", which another view shows already");
    }
    if (once) iShown.insert(named, true);
    if (found != kind) {
      refuseAt(view.line, std::string(view.type) + " " + view.ref + " names " + std::string(label) +
                              " " + std::string(named) +
                              ", which is a model object of another kind");
    }
    return named;
  }

  // A device's or a cable's model object lies in the network the view names.
  void inNetwork(const LineBlock& block, const View& view, std::string_view model) {
    const std::string_view network = shows(block, view, "NetworkRefId:", ModelKind::network, false);
    const std::uint32_t index = iNetworkOf.find(model);
    if (index == 0 || iNetworks[index - 1] != network) {
      refuseAt(view.line, std::string(view.type) + " " + view.ref + " shows no " +
                              (view.kind == Kind::cable ? "cable" : "device") + " of network " +
                              std::string(network) + " with Ref_Id " + std::string(model));
    }
  }

  // The position and size of a view's picture or outline; returns the centre of a device's
  // picture, as its cables end there.
  FilePoint placement(const LineBlock& block, const View& view) const {
    const std::int64_t x =
        number(block, view.type, view.line, "iBitmap->position().coord1():", -kCoordinateLimit,
               kCoordinateLimit);
    const std::int64_t y =
        number(block, view.type, view.line, "iBitmap->position().coord2():", -kCoordinateLimit,
               kCoordinateLimit);
    const FilePoint size =
        point(block, view.type, view.line, "iBitmap->size():", 0, kCoordinateLimit);
    return {x + size.x / 2, y + size.y / 2};
  }

  // A device or cable view is rolled up exactly when its store is the rolled-up one.
  void rolledUpFlag(const LineBlock& block, const View& view) const {
    const std::int64_t flag = number(block, view.type, view.line, "iRolledUp:", 0, 1);
    if ((flag == 1) != iRolledUp) {
      refuseAt(view.line, std::string(view.type) + " " + view.ref + " holds iRolledUp: " +
                              std::to_string(flag) + " in the store of views " +
                              (iRolledUp ? "rolled up" : "not rolled up"));
    }
  }

  // --- Each kind of view block

  void checkDevice(const std::string& item, const char* type, const char* modelKey,
                   ModelKind modelKind) {
    const LineBlock block = announced(item, Kind::device, type);
    View& view = iViews.back();
    const std::string_view model = shows(block, view, modelKey, modelKind, true);
    inNetwork(block, view, model);
    view.first = field(block, type, view.line, "iDrawer:");
    // Only a device in a drawer has its slot looked at.
    if (!view.first.empty()) view.model = model;
    view.list = list(block, type, view.line, "iConnections:");
    view.from = placement(block, view);
    rolledUpFlag(block, view);
  }

  void checkCable(const std::string& item) {
    const LineBlock block = announced(item, Kind::cable, "VConnection");
    View& view = iViews.back();
    inNetwork(block, view, shows(block, view, "iConnection:", ModelKind::cable, true));
    view.first = field(block, view.type, view.line, "iStart:");
    view.second = field(block, view.type, view.line, "iEnd:");
    field(block, view.type, view.line, "iName:");
    field(block, view.type, view.line, "iNotes:");
    const std::int64_t points = number(block, view.type, view.line, "points:", 2, kCountLimit);
    // Every point line of the route, as many as the count says, right after the count: the open
    // reads the route from there.
    const std::size_t first = block.find("points:") + 1;
    std::int64_t found = 0;
    for (std::size_t at = block.find("iLine.point:"); at != LineBlock::npos;
         at = block.find("iLine.point:", at + 1)) {
      const std::string_view text = valueOf(block[at]);
      FilePoint p;
      if (!strictPoint(text, -kCoordinateLimit, kCoordinateLimit, p)) {
        refuseAt(view.line, "VConnection " + view.ref + " holds iLine.point: " + std::string(text) +
                                ", which is no point within " + std::to_string(-kCoordinateLimit) +
                                " to " + std::to_string(kCoordinateLimit));
      }
      if (at != first + static_cast<std::size_t>(found)) {
        refuseAt(view.line, "VConnection " + view.ref + " holds iLine.point: " + std::string(text) +
                                " apart from the points of its route");
      }
      if (found == 0) view.from = p;
      view.to = p;
      ++found;
    }
    if (found != points) {
      refuseAt(view.line, "VConnection " + view.ref + " counts " + std::to_string(points) +
                              " points but holds " + std::to_string(found));
    }
    rolledUpFlag(block, view);
  }

  void checkText(const std::string& item) {
    const LineBlock block = announced(item, Kind::annotation, "Text");
    View& view = iViews.back();
    view.first = field(block, view.type, view.line, "iMaster:");
    // The program writes a note's text escaped on one line; a zero byte in it is no character a
    // note can hold.
    // Named at the line that holds it: a byte no editor shows is found by its line alone.
    if (field(block, view.type, view.line, "iText:").find('\0') != std::string_view::npos) {
      refuseAt(lineOf(block, view.line, block.find("iText:")),
               "Text " + view.ref + " holds a zero byte in its iText: line");
    }
    for (const char* label : {"iText.position().coord1():", "iText.position().coord2():"}) {
      number(block, view.type, view.line, label, -kCoordinateLimit, kCoordinateLimit);
    }
  }

  void checkBox(const std::string& item) {
    const LineBlock block = announced(item, Kind::annotation, "Box");
    View& view = iViews.back();
    view.first = field(block, view.type, view.line, "iMaster:");
    for (const char* label :
         {"iGraphic.minX():", "iGraphic.minY():", "iGraphic.maxX():", "iGraphic.maxY():"}) {
      number(block, view.type, view.line, label, -kCoordinateLimit, kCoordinateLimit);
    }
    for (const char* label :
         {"iGraphic->blueMix():", "iGraphic->greenMix():", "iGraphic->redMix():"}) {
      number(block, view.type, view.line, label, 0, 255);
    }
  }

  void checkDrawer(const std::string& item) {
    const LineBlock block = announced(item, Kind::drawer, "VDrawer");
    View& view = iViews.back();
    view.model = shows(block, view, "iDrawer:", ModelKind::drawer, true);
    view.list = list(block, view.type, view.line, "iDevices:");
    view.annotations = list(block, view.type, view.line, "iAssociatedAnnotations:");
    view.quads = list(block, view.type, view.line, "iQuads:");
    view.split = number(block, view.type, view.line, "iSplitIntoQuads:", 0, 1) == 1;
    view.showDrawer = number(block, view.type, view.line, "iShowDrawer:", 0, 1) == 1;
    view.rolledUp = iRolledUp;
    placement(block, view);
  }

  void checkQuadrant(const std::string& item) {
    const LineBlock block = announced(item, Kind::quad, "VQuad");
    View& view = iViews.back();
    view.first = field(block, view.type, view.line, "iDrawer:");
    view.annotations = list(block, view.type, view.line, "iAssociatedAnnotations:");
    view.list = list(block, view.type, view.line, "iSlots:");
    for (const std::string& slot : view.list) {
      std::int64_t number = 0;
      if (!strictNumber(slot, 1, kCountLimit, number)) {
        refuseAt(view.line, "VQuad " + view.ref + " holds the slot " + slot +
                                ", which is no number from 1 to " + std::to_string(kCountLimit));
      }
    }
    placement(block, view);
    view.id = number(block, view.type, view.line, "iID:", 1, kCountLimit);
    view.rolledUp = iRolledUp;
  }

  // --- The references between the views

  const View* viewNamed(std::string_view ref) const {
    const std::uint32_t at = iIndex.find(ref);
    return at == 0 ? nullptr : &iViews[at - 1];
  }

  // The view the reference names, which must be of the kind; refused naming the referring view.
  const View& named(const View& from, std::string_view label, std::string_view ref, Kind kind,
                    const char* what) const {
    const View* to = viewNamed(ref);
    if (!to || to->kind != kind) {
      refuseAt(from.line, std::string(from.type) + " " + from.ref + " names " + std::string(label) +
                              " " + std::string(ref) + ", which is no " + what + " of the file");
    }
    return *to;
  }

  [[noreturn]] void notNamedBack(const View& from, std::string_view label, const View& to) const {
    refuseAt(from.line, std::string(from.type) + " " + from.ref + " names " + std::string(label) +
                            " " + to.ref + ", which does not name it back");
  }

  static bool holds(const std::vector<std::string>& items, const std::string& ref) {
    return std::find(items.begin(), items.end(), ref) != items.end();
  }

  void resolveReferences() {
    // Every view is indexed, then looked at twice (in the drawers' pass and the others').
    const std::size_t steps = 3 * iViews.size();
    std::size_t done = 0;
    for (std::size_t i = 0; i < iViews.size(); ++i) {
      if (iIndex.contains(iViews[i].ref)) {
        refuseAt(iViews[i].line, std::string(iViews[i].type) + " " + iViews[i].ref +
                                     " has the Ref_Id of another view block");
      }
      iIndex.insert(iViews[i].ref, static_cast<std::uint32_t>(i + 1));
      resolvedTo(++done, steps);
    }
    // Drawer views last: a reference that names a drawer view is refused where it stands.
    for (const bool drawers : {false, true}) {
      for (const View& view : iViews) {
        if ((view.kind == Kind::drawer) == drawers) resolve(view);
        resolvedTo(++done, steps);
      }
    }
  }

  void resolve(const View& view) const {
    {
      switch (view.kind) {
        case Kind::device:
          resolveDevice(view);
          break;
        case Kind::cable:
          resolveCable(view);
          break;
        case Kind::annotation:
          resolveAnnotation(view);
          break;
        case Kind::drawer:
          resolveDrawer(view);
          break;
        case Kind::quad:
          resolveQuadrant(view);
          break;
      }
    }
  }

  // A route runs from its start's centre to its end's, where a move leaves it: one that runs from
  // the end's to the start's has its ends exchanged.
  void resolveCable(const View& view) const {
    const View& start = named(view, "iStart:", view.first, Kind::device, "device view");
    if (!holds(start.list, view.ref)) notNamedBack(view, "iStart:", start);
    const View& end = named(view, "iEnd:", view.second, Kind::device, "device view");
    if (!holds(end.list, view.ref)) notNamedBack(view, "iEnd:", end);
    if (start.from != end.from && view.from == end.from && view.to == start.from) {
      refuseAt(view.line, "VConnection " + view.ref + " runs from its iEnd: " + end.ref +
                              " to its iStart: " + start.ref + ": its ends are exchanged");
    }
  }

  void resolveQuadrant(const View& view) const {
    const View& drawer = named(view, "iDrawer:", view.first, Kind::drawer, "drawer view");
    if (!holds(drawer.quads, view.ref)) notNamedBack(view, "iDrawer:", drawer);
    if (view.id > static_cast<std::int64_t>(drawer.quads.size())) {
      refuseAt(view.line, "VQuad " + view.ref + " is quadrant " + std::to_string(view.id) +
                              " of a drawer view with " + std::to_string(drawer.quads.size()));
    }
    // Each a slot of the drawer view (which lists all its slots), once; the texts were read as
    // numbers from 1 already.
    std::vector<bool> seen(drawer.list.size() + 1);
    for (const std::string& slot : view.list) {
      const auto number = static_cast<std::size_t>(std::stoll(slot));
      if (number >= seen.size()) {
        refuseAt(view.line, "VQuad " + view.ref + " holds the slot " + slot +
                                " of a drawer view with " + std::to_string(drawer.list.size()));
      }
      if (seen[number]) {
        refuseAt(view.line, "VQuad " + view.ref + " holds the slot " + slot + " twice");
      }
      seen[number] = true;
    }
    ruleSlots(view, drawer);
    for (const std::string& ref : view.annotations) {
      const View& note =
          named(view, "iAssociatedAnnotations:", ref, Kind::annotation, "annotation");
      if (note.first != view.ref) notNamedBack(view, "iAssociatedAnnotations:", note);
    }
  }

  // A drawer view makes its quadrant views from its drawer's rule: quadrant n holds the slots the
  // rule lists n-th, in that order.
  void ruleSlots(const View& view, const View& drawer) const {
    const auto rule = iDrawerRules.find(drawer.model);
    if (!iRules || rule == iDrawerRules.end() || rule->second.empty()) return;
    const DrawerRule* found = nullptr;
    try {
      found = iRules->findDrawerRule(rule->second);
    } catch (const IException&) {
      return;
    }
    const auto& quadrants = found->slotsPerQuadrant;
    if (view.id > static_cast<std::int64_t>(quadrants.size())) return;
    const std::vector<std::int32_t>& wanted = quadrants[static_cast<std::size_t>(view.id - 1)];
    std::string listed;
    for (const std::int32_t slot : wanted)
      listed += (listed.empty() ? "" : ",") + std::to_string(slot);
    std::string held;
    for (const std::string& slot : view.list) held += (held.empty() ? "" : ",") + slot;
    if (held != listed) {
      refuseAt(view.line, "VQuad " + view.ref + " holds the slots " + held + ", but quadrant " +
                              std::to_string(view.id) + " of a drawer of the rule " + rule->second +
                              " holds " + listed);
    }
  }

  void resolveDevice(const View& view) const {
    if (!view.first.empty()) {
      const View& drawer = named(view, "iDrawer:", view.first, Kind::drawer, "drawer view");
      if (!holds(drawer.list, view.ref)) notNamedBack(view, "iDrawer:", drawer);
    }
    for (const std::string& ref : view.list) {
      const View& cable = named(view, "iConnections:", ref, Kind::cable, "cable view");
      if (cable.first != view.ref && cable.second != view.ref) {
        notNamedBack(view, "iConnections:", cable);
      }
    }
  }

  // A master is any view, or none; a chain of masters ends.
  void resolveAnnotation(const View& view) const {
    const View* at = &view;
    for (std::size_t steps = 0; !at->first.empty(); ++steps) {
      const View* master = viewNamed(at->first);
      if (!master) {
        refuseAt(at->line, std::string(at->type) + " " + at->ref + " names iMaster: " + at->first +
                               ", which is no view of the file");
      }
      if (master->kind != Kind::annotation) return;
      if (steps == iViews.size()) {
        refuseAt(view.line, std::string(view.type) + " " + view.ref +
                                " is its own master through other annotations");
      }
      at = master;
    }
  }

  // A drawer's or a quadrant's view stands outside the rolled-up store exactly when the drawer's
  // flags draw it; refused at the drawer, whose flags say where. A file without the rolled-up
  // store keeps every view in the others.
  void storedAsFlagged(const View& drawer, const View& view, bool drawn) const {
    if (iStores != 3 || view.rolledUp != drawn) return;
    refuseAt(drawer.line, "VDrawer " + drawer.ref +
                              " holds iShowDrawer: " + (drawer.showDrawer ? "1" : "0") +
                              " and iSplitIntoQuads: " + (drawer.split ? "1" : "0") + ", but " +
                              (&view == &drawer ? std::string("it") : "its VQuad " + view.ref) +
                              " stands in the store of views " +
                              (view.rolledUp ? "rolled up" : "not rolled up"));
  }

  void resolveDrawer(const View& view) const {
    std::vector<const View*> devices;
    for (std::size_t slot = 1; slot <= view.list.size(); ++slot) {
      const std::string& ref = view.list[slot - 1];
      if (ref == "NULL") continue;
      const View& device = named(view, "iDevices:", ref, Kind::device, "device view");
      if (device.first != view.ref) notNamedBack(view, "iDevices:", device);
      if (std::find(devices.begin(), devices.end(), &device) != devices.end()) {
        refuseAt(view.line, "VDrawer " + view.ref + " holds " + ref + " in two slots");
      }
      devices.push_back(&device);
      // The slot the set places the device's model object in.
      const std::uint32_t place = iSlotOf.find(device.model);
      if (place == 0 || iSlotPlaces[place - 1].drawer != view.model ||
          iSlotPlaces[place - 1].number != static_cast<std::int64_t>(slot)) {
        refuseAt(view.line, "VDrawer " + view.ref + " holds " + ref + " in slot " +
                                std::to_string(slot) + ", where the set holds no " + device.model +
                                " of drawer " + view.model);
      }
    }
    // Only a drawer of two quadrants or more is split.
    if (view.split && view.quads.size() < 2) {
      refuseAt(view.line, "VDrawer " + view.ref + " holds iSplitIntoQuads: 1 with " +
                              std::to_string(view.quads.size()) + " quadrant views");
    }
    // Drawn whole, the drawer view stands outside the rolled-up store; split, its quadrant views
    // do; not drawn, all of them are rolled up.
    storedAsFlagged(view, view, view.showDrawer && !view.split);
    // The quadrants in the order of their numbers, as a drawer view makes them.
    std::vector<std::int64_t> ids;
    for (const std::string& ref : view.quads) {
      const View& quad = named(view, "iQuads:", ref, Kind::quad, "quadrant view");
      if (quad.first != view.ref) notNamedBack(view, "iQuads:", quad);
      storedAsFlagged(view, quad, view.showDrawer && view.split);
      if (std::find(ids.begin(), ids.end(), quad.id) != ids.end()) {
        refuseAt(view.line,
                 "VDrawer " + view.ref + " holds quadrant " + std::to_string(quad.id) + " twice");
      }
      ids.push_back(quad.id);
      if (quad.id != static_cast<std::int64_t>(ids.size())) {
        refuseAt(view.line, "VDrawer " + view.ref + " holds quadrant " + std::to_string(quad.id) +
                                " in the place of quadrant " + std::to_string(ids.size()));
      }
    }
    for (const std::string& ref : view.annotations) {
      const View& note =
          named(view, "iAssociatedAnnotations:", ref, Kind::annotation, "annotation");
      if (note.first != view.ref) notNamedBack(view, "iAssociatedAnnotations:", note);
    }
  }

  InFile& iFile;
  int iStores;
  bool iEventLog;
  const RuleSet* iRules;
  const Progress& iProgress;
  std::size_t iTicks = 0;  // the blocks read so far, for the progress told
  // The rule each drawer of the set names, by the drawer's Ref_Id.
  std::unordered_map<std::string, std::string> iDrawerRules;
  // Whether the store being read is the rolled-up one.
  bool iRolledUp = false;
  std::int64_t iLastStoreRef = 0;
  bool iLasting;
  std::size_t iHeldSize;  // the bytes of a file held whole; none for one read in windows
  std::deque<std::string> iCopies;
  // The kinds of the model's blocks by Ref_Id.
  RefTable<ModelKind, std::string_view> iModelKinds;
  // The networks' Ref_Ids, and the network (counted from 1) that holds each device and cable.
  std::vector<std::string> iNetworks;
  RefTable<std::uint32_t> iNetworkOf;
  // Where the set places each device in a slot (counted from 1), by the device's Ref_Id.
  std::vector<SlotPlace> iSlotPlaces;
  RefTable<std::uint32_t> iSlotOf;
  // The model objects a view shows.
  RefTable<bool> iShown;
  // Every view block read, and where each stands in it by Ref_Id (counted from 1).
  std::deque<View> iViews;
  RefTable<std::uint32_t> iIndex;
};

}  // namespace

void checkViewBlocks(InFile& file, bool rolledUpStore, bool eventLog, const RuleSet* rules,
                     const std::function<void(std::size_t, std::size_t)>& progress) {
  ViewBlockCheck(file, rolledUpStore, eventLog, rules, progress).run();
}

}  // namespace kovra
