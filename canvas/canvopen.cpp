// Opening a management-set file: the checks made before the open set is given up, the Canvas
// stanza, and the reading of the set, the view stores and the event log.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas/canvas.h"
#include "canvas/canvfile.h"
#include "canvas/reftable.h"
#include "canvas/viewfile.h"
#include "canvas/viewprefs.h"
#include "core/checksum.h"
#include "core/eventlog.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/linefeed.h"
#include "model/network.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

StringColl listOf(List<std::string>& lines, const std::string& key) {
  List<std::string> items;
  splitList(readIdList(lines, key), items);
  StringColl out;
  for (const std::string& item : items) out.push_back(item);
  return out;
}

// Whether a line of the bytes holds the label. Looked for from the end, a key's length skipped at a
// time where it cannot be: the blocks looked for this way follow the views, at the file's end.
bool bytesHaveFromEnd(std::string_view bytes, std::string_view key) {
  const std::string reversed(key.rbegin(), key.rend());
  const std::boyer_moore_horspool_searcher searcher(reversed.begin(), reversed.end());
  for (auto from = bytes.rbegin();;) {
    const auto found = std::search(from, bytes.rend(), searcher);
    if (found == bytes.rend()) return false;
    const std::size_t at =
        bytes.size() - static_cast<std::size_t>(found - bytes.rbegin()) - key.size();
    const std::size_t feed = at == 0 ? std::string_view::npos : bytes.rfind('\n', at - 1);
    const std::size_t start = feed == std::string_view::npos ? 0 : feed + 1;
    std::string_view line = bytes.substr(start, bytes.find('\n', at) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineHasLabel(line, key)) return true;
    from = found + 1;
  }
}

bool fileHas(InFile& file, const std::string& key) {
  if (file.holdsWholeFile()) return bytesHaveFromEnd(file.heldBytes(), key);
  try {
    file.findLineFromStart(key);
    return true;
  } catch (const IAccessError&) {
    return false;
  }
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

// The view blocks, read once more without building anything: every store must be followed by
// exactly the blocks its lists name, and every device and cable view must name a network and a
// model object that the file holds. A file failing here is refused before the open set is closed.
// The blocks are read from where the file stands (after its version block) on.
class ViewBlockCheck {
 public:
  ViewBlockCheck(InFile& file, bool rolledUpStore)
      : iFile(file), iStores(rolledUpStore ? 3 : 2), iLasting(file.holdsWholeFile()) {}

  void run() {
    LineBlock block = iLasting ? scanModelBlocks() : readModelBlocks();
    for (int store = 0; store < iStores; ++store) {
      if (store > 0) block = iFile.readBlock();
      checkStore(block);
    }
    checkQuadrantDrawers();
  }

 private:
  // The model's blocks, each kept for its Ref_Id, up to the first store (returned).
  LineBlock readModelBlocks() {
    LineBlock block = iFile.readBlock();
    while (!isStore(block)) {
      if (hasKey(block, "Ref_Id:")) iModelRefs.insert(kept(valueIn(block, "Ref_Id:")), true);
      block = iFile.readBlock();
    }
    return block;
  }

  // The same over the bytes of a file held whole, line by line without cutting blocks: only a
  // block whose first type line names the store is cut and looked at in full. Where the bytes end
  // inside a block the reader is put at its start to refuse it as readBlock does.
  LineBlock scanModelBlocks() {
    const std::string_view bytes = iFile.heldBytes();
    InFile::Mark at = iFile.mark();
    InFile::Mark blockStart = at;
    std::string_view ref;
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
        if (hasRef) iModelRefs.insert(ref, true);
        blockStart = at;
        hasRef = typed = false;
      } else if (!hasRef && lineHasLabel(line, "Ref_Id:")) {
        ref = valueOf(line);
        hasRef = true;
      } else if (!typed && lineHasLabel(line, "object_type:")) {
        typed = true;
        if (valueOf(line) == "VNetwork") {
          iFile.rewind(blockStart);
          LineBlock block = iFile.readBlock();
          if (isStore(block)) return block;
          if (hasKey(block, "Ref_Id:")) iModelRefs.insert(valueIn(block, "Ref_Id:"), true);
          at = blockStart = iFile.mark();
          hasRef = typed = false;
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

  void checkStore(const LineBlock& store) {
    if (!isBlockOf(store, "VNetwork")) refuseFile(iFile, "a VNetwork block was expected");
    List<std::string> annotations, connections, bitmaps, enclosures;
    splitList(readIdList(store, "iAnnotations:"), annotations);
    splitList(readIdList(store, "iConnections:"), connections);
    splitList(readIdList(store, "iBitmaps:"), bitmaps);
    splitList(readIdList(store, "iEnclosures:"), enclosures);
    for (const std::string& item : annotations) expect(item, nullptr, nullptr);
    for (const std::string& item : connections) expect(item, "VConnection", "iConnection:", "C");
    for (const std::string& item : bitmaps) {
      static const std::pair<char, const char*> kKinds[] = {{'D', "VDisk"},    {'A', "VAdapter"},
                                                            {'U', "VUnknown"}, {'M', "VUnknown"},
                                                            {'B', "VBlank"},   {'E', "VEmpty"}};
      const char* type = nullptr;
      const char* key = nullptr;
      static const char* kKeys[] = {
          "iDisk:", "iAdapter:", "iUnknown:", "iUnknown:", "iBlank:", "iEmpty:"};
      for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        if (!item.empty() && item.front() == kKinds[i].first) {
          type = kKinds[i].second;
          key = kKeys[i];
        }
      }
      if (!type) refuseFile(iFile, "the store names " + item + ", a part this program cannot read");
      expect(item, type, key);
    }
    for (const std::string& item : enclosures) {
      if (item.starts_with("Drawer")) {
        expect(item, "VDrawer", "iDrawer:", "", false);
        iDrawerViews.insert(std::string_view(item).substr(6), true);
      } else if (item.starts_with("Quad")) {
        expectQuadrant(item);
      } else {
        refuseFile(iFile, "the store names " + item + ", a part this program cannot read");
      }
    }
  }

  // A quadrant view's block, its drawer view's Ref_Id kept with the line the block ends on: it
  // must name a drawer view of the file, which may follow it.
  void expectQuadrant(const std::string& item) {
    const LineBlock block = iFile.readBlock();
    const std::string_view ref = std::string_view(item).substr(4);
    if (valueIn(block, "Ref_Id:") != ref || !isBlockOf(block, "VQuad")) {
      refuseFile(iFile, "the store announced " + item + " but the next block is another one");
    }
    iQuadrants.push_back(
        {std::string(ref), std::string(valueIn(block, "iDrawer:")), iFile.lineNumber()});
  }

  void checkQuadrantDrawers() const {
    for (const QuadrantEntry& quad : iQuadrants) {
      if (iDrawerViews.contains(quad.drawer)) continue;
      throw damagedSetFile(iFile.fileName(), quad.line,
                           "VQuad " + quad.ref + " names iDrawer: " + quad.drawer +
                               ", which is no drawer view of the file");
    }
  }

  // The next block must be the one the item (after the prefix) announces: its letters, then its
  // Ref_Id; a view of a model object must name one the file holds.
  void expect(std::string_view listed, const char* type, const char* modelKey,
              std::string_view prefix = {}, bool inNetwork = true) {
    const std::string item = std::string(prefix).append(listed);
    std::size_t letters = 0;
    while (letters < item.size() && std::isalpha(static_cast<unsigned char>(item[letters]))) {
      ++letters;
    }
    const std::string_view ref = std::string_view(item).substr(letters);
    if (iLasting && passesInPlace(ref, type, modelKey, inNetwork)) return;
    const LineBlock block = iFile.readBlock();
    if (valueIn(block, "Ref_Id:") != ref || (type && !isBlockOf(block, type))) {
      refuseFile(iFile, "the store announced " + item + " but the next block is another one");
    }
    if (!modelKey) return;
    for (const char* key : {modelKey, "NetworkRefId:"}) {
      if (!inNetwork && key != modelKey) continue;
      const std::string_view named = valueIn(block, key);
      if (!iModelRefs.contains(named)) {
        refuseFile(iFile, std::string(type) + " " + std::string(ref) + " names " + key + " " +
                              std::string(named) + ", which the file does not hold");
      }
    }
  }

  // The same check of the next block on the bytes of a file held whole, where they are: true, with
  // the reader moved past the block, when it passes. Anything else (a block that fails, ends with
  // the bytes, or holds a label after blanks) leaves the reader where it was, for the blocks read
  // one by one to pass or refuse it.
  bool passesInPlace(std::string_view ref, const char* type, const char* modelKey, bool inNetwork) {
    const std::string_view bytes = iFile.heldBytes();
    InFile::Mark at = iFile.mark();
    if (at.failed || at.noFeed) return false;
    std::string_view refValue, typeLine, modelValue, networkValue;
    bool hasRef = false, hasModel = false, hasNetwork = false;
    int types = 0;
    const std::string_view modelLabel = modelKey ? modelKey : "";
    for (std::string_view line;;) {
      if (!nextLine(bytes, at, line)) return false;
      if (line.empty()) continue;
      if (line.front() == '}') {
        if (line.size() == 1) break;
        continue;
      }
      if (line.front() == ' ' || line.front() == '\t') {
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        return false;
      }
      // Only a line that begins as a label does can hold it.
      const char first = line.front();
      if (first == 'o' && lineHasLabel(line, "object_type:") && ++types == 1) typeLine = line;
      if (first == 'R' && !hasRef && lineHasLabel(line, "Ref_Id:")) {
        refValue = valueOf(line);
        hasRef = true;
      }
      if (!modelKey) continue;
      if (first == modelLabel.front() && !hasModel && lineHasLabel(line, modelLabel)) {
        modelValue = valueOf(line);
        hasModel = true;
      }
      if (first == 'N' && inNetwork && !hasNetwork && lineHasLabel(line, "NetworkRefId:")) {
        networkValue = valueOf(line);
        hasNetwork = true;
      }
    }
    if (refValue != ref) return false;
    if (type &&
        (types != 1 || !typeLine.starts_with("object_type: ") || typeLine.substr(13) != type)) {
      return false;
    }
    if (modelKey &&
        (!iModelRefs.contains(modelValue) || (inNetwork && !iModelRefs.contains(networkValue)))) {
      return false;
    }
    iFile.rewind(at);
    return true;
  }

  // The line at `at` without its line end, `at` moved past it and the line counted; false when no
  // line feed ends it (the last line of the bytes, or none left).
  static bool nextLine(std::string_view bytes, InFile::Mark& at, std::string_view& line) {
    const char* const from = bytes.data() + at.offset;
    const char* const end = bytes.data() + bytes.size();
    const char* const feed = kovra::nextLineFeed(from, end);
    if (feed == end) return false;
    line = std::string_view(from, static_cast<std::size_t>(feed - from));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at.offset = static_cast<std::size_t>(feed + 1 - bytes.data());
    ++at.lineNumber;
    return true;
  }

  InFile& iFile;
  int iStores;
  bool iLasting;
  std::deque<std::string> iCopies;
  // The Ref_Ids of the model's blocks.
  RefTable<bool, std::string_view> iModelRefs;
  // The Ref_Ids of the drawer views, and every quadrant view's drawer reference.
  RefTable<bool> iDrawerViews;
  struct QuadrantEntry {
    std::string ref;
    std::string drawer;
    std::size_t line;
  };
  std::vector<QuadrantEntry> iQuadrants;
};

// The first checks, in the order they refuse a file: the stanza count, then the checksum (a file
// failing it is refused as damaged whatever else is wrong with it).
void checkCountAndSum(CheckedSetFile& checked, const RefusalTexts& texts,
                      const std::function<std::int32_t()>& stanzaCount,
                      const std::function<void()>& verifySum) {
  checked.stanzaCount = stanzaCount();
  try {
    verifySum();
  } catch (const IAccessError& e) {
    if (e.text() != resourceText(kOpenTexts.checksumMismatch)) throw;
    throw IAccessError(resourceText(texts.checksumMismatch), 1);
  }
  checked.hasEventLog = fileHas(*checked.file, "object_type: EventLog");
}

void readHeader(CheckedSetFile& checked) {
  checked.file->readObject();
  checked.header = VersionInfo(*checked.file);
}

// The version against the running program and the mode: the box showing why they do not fit is
// shown only once the earlier checks passed.
void checkVersion(CheckedSetFile& checked, bool planMode) {
  VersionInfo(planMode ? "Planned" : "Real").checkCompatibility(checked.header, planMode);
  checked.hasRolledUpStore = !versionBelow(checked.header.iLoadVersion, "1.5");
}

void refuseIncompatible(Canvas& canvas, const RefusalTexts& texts, const IInvalidRequest& e) {
  canvas.showMessage(texts.incompatibleTitle, e.text());
  throw IAccessError(resourceText(texts.incompatible), 1);
}

// One helper, as the checks on this thread take longer than the scans; but only while a processor
// is idle to run it: on a busy machine it waits for one longer than the scans take here.
unsigned scanHelpers() {
  double load = 0;
  if (getloadavg(&load, 1) != 1) return 1;
  return load + 1 < static_cast<double>(std::thread::hardware_concurrency()) ? 1 : 0;
}

// A file held whole: its bytes are scanned for the stanza count and summed on a helper thread while
// this one reads the header and checks the view blocks. What any of them finds wrong is told
// afterwards in the order of the checks, so that the first check to fail is the one reported.
void checkHeldFile(CheckedSetFile& checked, Canvas& canvas, bool planMode,
                   const RefusalTexts& texts) {
  InFile& file = *checked.file;
  OpeningScans scans(file.heldBytes(), scanHelpers());
  std::exception_ptr headerFailure;
  std::optional<IInvalidRequest> incompatible;
  std::exception_ptr viewFailure;
  try {
    readHeader(checked);
    try {
      checkVersion(checked, planMode);
    } catch (const IInvalidRequest& e) {
      incompatible.emplace(e);
    }
    if (!incompatible) {
      const InFile::Mark afterHeader = file.mark();
      try {
        ViewBlockCheck(file, checked.hasRolledUpStore).run();
      } catch (...) {
        viewFailure = std::current_exception();
      }
      file.rewind(afterHeader);
    }
  } catch (...) {
    headerFailure = std::current_exception();
  }
  scans.finish();
  checkCountAndSum(
      checked, texts, [&] { return readStanzaCount(scans); }, [&] { verifyChecksum(file, scans); });
  if (headerFailure) std::rethrow_exception(headerFailure);
  if (incompatible) refuseIncompatible(canvas, texts, *incompatible);
  if (viewFailure) std::rethrow_exception(viewFailure);
}

}  // namespace

CheckedSetFile checkSetFile(Canvas& canvas, const std::string& fileName, bool planMode,
                            const RefusalTexts& texts) {
  CheckedSetFile checked;
  checked.file = std::make_unique<InFile>(fileName);
  InFile& file = *checked.file;
  if (file.holdsWholeFile()) {
    checkHeldFile(checked, canvas, planMode, texts);
    return checked;
  }
  checkCountAndSum(
      checked, texts, [&] { return readStanzaCount(file); }, [&] { verifyChecksum(file); });
  readHeader(checked);
  try {
    checkVersion(checked, planMode);
  } catch (const IInvalidRequest& e) {
    refuseIncompatible(canvas, texts, e);
  }
  // Too large to hold whole: the view blocks are checked by a second reader, brought to the same
  // place, and the open reads on after the header.
  InFile again(fileName);
  again.readBlock();
  again.readBlock();
  ViewBlockCheck(again, checked.hasRolledUpStore).run();
  return checked;
}

void Canvas::open(bool askToClose) {
  static const std::string kFunction = "Canvas::open()";
  const bool planMode = iAppPlanMode != 0;
  CheckedSetFile checked = checkSetFile(*this, iFileName, planMode, kOpenTexts);
  close(askToClose);
  try {
    ITrace::write("+" + kFunction);
    readSetFile(checked, planMode);
    ITrace::write("-" + kFunction);
  } catch (...) {
    // The half-read set goes; the user is left with an empty set to work in.
    close(false);
    loadPreferences();
    iManagementSet.open();
    resetSize();
    throw;
  }
  iMSFileName = iFileName;
  growToFit();
  if (planMode) iManagementSet.resolveStorageNetworks();
  refresh();
}

void Canvas::readCanvasStanza(InFile& file, bool planMode) {
  using P = ViewPreferences;
  std::unique_ptr<List<std::string>> block = file.readObject();
  const std::string settingsDrawerType = P::iMSDefaultDrawerType;
  P::iMSDefaultDiskType = readString(*block, "iMSDefaultDiskType:");
  P::iMSDefaultAdapterType = readString(*block, "iMSDefaultAdapterType:");
  P::iMSDefaultDrawerType = readString(*block, "iMSDefaultDrawerType:");
  P::iMSDrawerPopulateWithDisks = readInt(*block, "iMSDrawerPopulateWithDisks:");
  P::iMSDefaultCableType = readString(*block, "iMSDefaultCableType:");
  P::iMSDefaultBoxColor = readString(*block, "iMSDefaultBoxColor:");
  iMSDefaultHostType = readString(*block, "iMSDefaultHostType:");
  ITrace::write("Starting preferences test run...");
  if (iOpenCase == 1) return;
  if (!hasKey(*block, "iAdapterViewPreferencesPlanMode") &&
      !hasKey(*block, "iAdapterViewPreferencesLiveMode")) {
    P::iMSDefaultDrawerType = settingsDrawerType;
    ITrace::write("Stanza Entry not found; using old management set...");
    return;
  }
  ITrace::write("Stanza entry found...");
  if (planMode) {
    ITrace::write("Loading Plan Mode Preferences...");
    P::iDiskViewPreferencesPlanMode = listOf(*block, "iDiskViewPreferencesPlanMode:");
    P::iAdapterViewPreferencesPlanMode = listOf(*block, "iAdapterViewPreferencesPlanMode:");
    P::iDrawerViewPreferencesPlanMode = listOf(*block, "iDrawerViewPreferencesPlanMode:");
    P::iShowPortInfoPlanMode = readInt(*block, "iShowPortInfoPlanMode:");
  } else {
    ITrace::write("Loading Live Mode Preferences...");
    P::iDiskViewPreferencesLiveMode = listOf(*block, "iDiskViewPreferencesLiveMode:");
    P::iAdapterViewPreferencesLiveMode = listOf(*block, "iAdapterViewPreferencesLiveMode:");
    P::iDrawerViewPreferencesLiveMode = listOf(*block, "iDrawerViewPreferencesLiveMode:");
    P::iShowPortInfoLiveMode = readInt(*block, "iShowPortInfoLiveMode:");
  }
}

void Canvas::readSetAndViews(CheckedSetFile& checked, NetworkImages& set, bool acknowledge,
                             std::array<VNetwork*, 3> stores, bool showSecond) {
  InFile& file = *checked.file;
  set.open(file, checked.stanzaCount);
  if (acknowledge) set.clearChanges();
  ViewRefMaps maps;
  // Files older than the rolled-up store have only the other two blocks.
  if (checked.hasRolledUpStore) stores[0]->restore(file, *this, set, false, maps);
  stores[1]->restore(file, *this, set, showSecond, maps);
  stores[2]->restore(file, *this, set, false, maps);
  resolveViewReferences(maps);
}

void Canvas::readSetFile(CheckedSetFile& checked, bool planMode) {
  InFile& file = *checked.file;
  const VersionInfo& header = checked.header;
  const bool liveFile = header.iNetMode != "Planned";
  iOpenCase = planMode ? (liveFile ? 1 : 0) : (liveFile ? 2 : 3);
  loadPreferences();
  readCanvasStanza(file, planMode);
  setMode(planMode ? CM_Plan : CM_Live);
  if (!checked.hasRolledUpStore && !planMode) showMessage(16615, resourceText(14186));
  iManagementSet.setFileLoadVersion(header.iLoadVersion);
  readSetAndViews(checked, iManagementSet, iOpenCase == 1,
                  {&iRolledUpStore, &iVisibleStore, &iHiddenStore}, true);
  if (checked.hasEventLog) {
    eventLog::instance().restore(file);
    eventLog::instance().add(LoggedEvent(42, resourceText(14172), std::string()));
  }
  if (iOpenCase == 1) {
    deleteMissing();
    convertToPlan();
  }
  if (drawersNeedMigration(header)) migrateDrawers({});
  if (!planMode) {
    iManagementSet.setSyncAll(false);
    for (Network* network : iManagementSet.networks()) network->registerForEventPolling();
  }
}

}  // namespace kovra
