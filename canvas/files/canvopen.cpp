// Opening a management-set file: the checks made before the open set is given up, the Canvas
// stanza, and the reading of the set, the view stores and the event log.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

#include "canvas/base/drawarea.h"
#include "canvas/base/viewprefs.h"
#include "canvas/canvas.h"
#include "canvas/files/canvfile.h"
#include "canvas/files/check/viewcheck.h"
#include "canvas/files/viewfile.h"
#include "core/buildinfo.h"
#include "core/checksum.h"
#include "core/eventlog.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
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

// A checksum that differs is told with the command's own text.
void verifySum(const RefusalTexts& texts, const std::function<void()>& verify) {
  try {
    verify();
  } catch (const IAccessError& e) {
    if (e.text() != resourceText(kOpenTexts.checksumMismatch)) throw;
    throw IAccessError(resourceText(texts.checksumMismatch), 1);
  }
}

// The sum of a file held whole, begun by checkHeldFile, waited for and compared.
void finishSum(CheckedSetFile& checked) {
  if (!checked.sum) return;
  const std::unique_ptr<OpeningScans> sum = std::move(checked.sum);
  sum->finish();
  verifySum(*checked.texts, [&] { verifyChecksum(*checked.file, *sum); });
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

// The checksum of a file held whole is summed by one helper thread while this one reads on.
constexpr unsigned kSumHelpers = 1;

// A file held whole: its bytes are summed on a helper thread, and its view blocks checked by a
// second reader of the same bytes on another, while this one finds the stanza count and reads the
// header. A damaged header or a version that does not fit is told once the checksum is known to be
// right (what the view blocks' check finds is then not told).
void checkHeldFile(CheckedSetFile& checked, Canvas& canvas, bool planMode) {
  InFile& file = *checked.file;
  checked.sum = std::make_unique<OpeningScans>(file.heldBytes(), kSumHelpers);
  checked.viewCheck =
      std::make_unique<ViewBlocksCheck>([name = file.fileName(), bytes = file.heldBytes()] {
        return std::make_unique<InFile>(name, bytes);
      });
  checked.stanzaCount = readStanzaCount(file);
  std::exception_ptr headerFailure;
  std::optional<IInvalidRequest> incompatible;
  try {
    checked.hasEventLog = fileHas(file, "object_type: EventLog");
    readHeader(checked);
    try {
      checkVersion(checked, planMode);
    } catch (const IInvalidRequest& e) {
      incompatible.emplace(e);
    }
  } catch (...) {
    headerFailure = std::current_exception();
  }
  if (headerFailure || incompatible) {
    finishSum(checked);
    if (headerFailure) std::rethrow_exception(headerFailure);
    refuseIncompatible(canvas, *checked.texts, *incompatible);
  }
}

}  // namespace

ViewBlocksCheck::ViewBlocksCheck(std::function<std::unique_ptr<InFile>()> reader)
    : iThread([this, reader = std::move(reader), rules = ManagementSet::rules()] {
        try {
          // The header is read past as the reading thread reads it, which checks it.
          const std::unique_ptr<InFile> file = reader();
          const bool eventLog = fileHas(*file, "object_type: EventLog");
          file->readObject();
          const VersionInfo header(*file);
          // A quadrant's slots are its drawer's rule's only under the rules the file was saved
          // with: a file of other rules may hold a split those rules gave.
          const RuleSet* sameRules = header.iRuleVersion == runningRuleVersion() ? rules : nullptr;
          checkViewBlocks(*file, !versionBelow(header.iLoadVersion, "1.5"), eventLog, sameRules,
                          [this](std::size_t done, std::size_t total) {
                            iDone.store(total == 0 ? kWhole : done * kWhole / total,
                                        std::memory_order_relaxed);
                          });
        } catch (...) {
          iFailure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(iLock);
        iOver = true;
        iEnded.notify_all();
      }) {}

ViewBlocksCheck::~ViewBlocksCheck() {
  if (iThread.joinable()) iThread.join();
}

void ViewBlocksCheck::finish(const std::function<void(std::size_t, std::size_t)>& whileWaiting) {
  if (whileWaiting) {
    std::unique_lock<std::mutex> lock(iLock);
    for (bool told = false; !iOver || !told; told = true) {
      // Told without the lock: showing it paints the window.
      lock.unlock();
      whileWaiting(iDone.load(std::memory_order_relaxed), kWhole);
      lock.lock();
      if (!iOver) iEnded.wait_for(lock, std::chrono::milliseconds(100));
    }
  }
  if (iThread.joinable()) iThread.join();
  if (iFailure) std::rethrow_exception(iFailure);
}

// The checks made before the open set is given up, in the order they refuse a file:
//  1. the stanza count, then the checksum;
//  2. the version header, against this program and the mode (readHeader, checkVersion);
//  3. the blocks after the header (checkViewBlocks): the set's blocks for what the views name, the
//     view stores with every field of every view, the event log, and the references between the
//     views;
//  4. the set's own blocks, read aside whole (Canvas::readSet).
// Step 3 runs on a thread of its own with a reader of its own from the start of the file, while
// this thread takes steps 1, 2 and 4; a file held whole is summed on a helper thread meanwhile
// (checkHeldFile), and finishChecks waits for both. A file too large to hold whole is summed
// before its header is read, and step 3 reads it a second time.
CheckedSetFile checkSetFile(Canvas& canvas, const std::string& fileName, bool planMode,
                            const RefusalTexts& texts) {
  CheckedSetFile checked;
  checked.texts = &texts;
  checked.file = std::make_unique<InFile>(fileName);
  InFile& file = *checked.file;
  if (file.holdsWholeFile()) {
    checkHeldFile(checked, canvas, planMode);
    return checked;
  }
  checked.stanzaCount = readStanzaCount(file);
  verifySum(texts, [&] { verifyChecksum(file); });
  checked.hasEventLog = fileHas(file, "object_type: EventLog");
  readHeader(checked);
  try {
    checkVersion(checked, planMode);
  } catch (const IInvalidRequest& e) {
    refuseIncompatible(canvas, texts, e);
  }
  checked.viewCheck =
      std::make_unique<ViewBlocksCheck>([fileName] { return std::make_unique<InFile>(fileName); });
  return checked;
}

void finishChecks(CheckedSetFile& checked,
                  const std::function<void(std::size_t, std::size_t)>& whileWaiting) {
  finishSum(checked);
  checked.viewCheck->finish(whileWaiting);
}

void Canvas::open(bool askToClose) {
  static const std::string kFunction = "Canvas::open()";
  const bool planMode = iAppPlanMode != 0;
  // Reading the set aside, closing the open one, reading the views, linking them, the event log,
  // the networks' polling and drawing: the window shows how far the whole opening is (reading the
  // set and the views take the most of the time).
  WorkSteps steps(*this, {3, 1, 3, 0.5, 0.5, 0.5, 0.5});
  CheckedSetFile checked = checkSetFile(*this, iFileName, planMode, kOpenTexts);
  // The set is read whole, aside, before the open set is given up: a file whose set cannot be
  // read is refused with the open set as it was.
  const std::unique_ptr<List<std::string>> canvasStanza = checked.file->readObject();
  NetworkImages read(NetworkImages::rules(),
                     planMode ? NetworkImages::planMode : NetworkImages::liveMode, std::string(),
                     NetworkImages::readAside);
  read.setFileLoadVersion(checked.header.iLoadVersion);
  // What reading the set logs (a host whose agent answers again, say) comes after the entry of
  // its opening, not before it and the history the file restores.
  eventLog::Deferral whileReading;
  // The window shows how far the networks are read, and repaints the open set meanwhile.
  read.setLoadProgress(
      [this](std::size_t done, std::size_t total) { reportProgress(done, total); });
  readSet(checked, read, planMode && checked.header.iNetMode != "Planned");
  // The set's bytes are not needed again: the views are built without them.
  checked.file->releaseRead();
  steps.next();
  close(askToClose);
  steps.next();
  try {
    ITrace::write("+" + kFunction);
    readSetFile(checked, planMode, *canvasStanza, read, whileReading);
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
  steps.next();
  growToFit();
  if (planMode) iManagementSet.resolveStorageNetworks();
  refresh();
}

void Canvas::readCanvasStanza(List<std::string>& block, bool planMode) {
  using P = ViewPreferences;
  const std::string settingsDrawerType = P::iMSDefaultDrawerType;
  P::iMSDefaultDiskType = readString(block, "iMSDefaultDiskType:");
  P::iMSDefaultAdapterType = readString(block, "iMSDefaultAdapterType:");
  P::iMSDefaultDrawerType = readString(block, "iMSDefaultDrawerType:");
  P::iMSDrawerPopulateWithDisks = readInt(block, "iMSDrawerPopulateWithDisks:");
  P::iMSDefaultCableType = readString(block, "iMSDefaultCableType:");
  P::iMSDefaultBoxColor = readString(block, "iMSDefaultBoxColor:");
  iMSDefaultHostType = readString(block, "iMSDefaultHostType:");
  ITrace::write("Starting preferences test run...");
  if (iOpenCase == 1) return;
  if (!hasKey(block, "iAdapterViewPreferencesPlanMode") &&
      !hasKey(block, "iAdapterViewPreferencesLiveMode")) {
    P::iMSDefaultDrawerType = settingsDrawerType;
    ITrace::write("Stanza Entry not found; using old management set...");
    return;
  }
  ITrace::write("Stanza entry found...");
  if (planMode) {
    ITrace::write("Loading Plan Mode Preferences...");
    P::iDiskViewPreferencesPlanMode = listOf(block, "iDiskViewPreferencesPlanMode:");
    P::iAdapterViewPreferencesPlanMode = listOf(block, "iAdapterViewPreferencesPlanMode:");
    P::iDrawerViewPreferencesPlanMode = listOf(block, "iDrawerViewPreferencesPlanMode:");
    P::iShowPortInfoPlanMode = readInt(block, "iShowPortInfoPlanMode:");
  } else {
    ITrace::write("Loading Live Mode Preferences...");
    P::iDiskViewPreferencesLiveMode = listOf(block, "iDiskViewPreferencesLiveMode:");
    P::iAdapterViewPreferencesLiveMode = listOf(block, "iAdapterViewPreferencesLiveMode:");
    P::iDrawerViewPreferencesLiveMode = listOf(block, "iDrawerViewPreferencesLiveMode:");
    P::iShowPortInfoLiveMode = readInt(block, "iShowPortInfoLiveMode:");
  }
}

void Canvas::readSet(CheckedSetFile& checked, NetworkImages& set, bool acknowledge) {
  std::exception_ptr setFailure;
  // The set's blocks, then what is left of the view blocks' check, which runs meanwhile: on a
  // large site the window may wait a while for it.
  WorkSteps steps(*this, {19, 1});
  try {
    set.open(*checked.file, checked.stanzaCount);
    if (acknowledge) set.clearChanges();
  } catch (...) {
    setFailure = std::current_exception();
  }
  steps.next();
  // The checks still running come first among the refusals, as they do among the checks.
  finishChecks(checked,
               [this](std::size_t done, std::size_t total) { reportProgress(done, total); });
  if (setFailure) std::rethrow_exception(setFailure);
}

void Canvas::readViews(CheckedSetFile& checked, NetworkImages& set, std::array<VNetwork*, 3> stores,
                       bool showSecond) {
  InFile& file = *checked.file;
  // The views show their progress as they are read, but their references to each other are
  // resolved only once all are read: the drawing is not painted until then.
  const HeldPicture held(iDrawingArea);
  ViewRefMaps maps;
  {
    // Each store's progress is a share of the views' (the drawing's own store holds the most).
    WorkSteps eachStore(*this, {1, 4, 1});
    // Files older than the rolled-up store have only the other two blocks.
    if (checked.hasRolledUpStore) stores[0]->restore(file, *this, set, false, maps);
    eachStore.next();
    stores[1]->restore(file, *this, set, showSecond, maps);
    eachStore.next();
    stores[2]->restore(file, *this, set, false, maps);
  }
  nextWorkStep();
  // The links, then the drawing measured while it is still held: its first paint would
  // otherwise measure every view, on a large site for a second, with nothing shown.
  WorkSteps linking(*this, {3, 1});
  resolveViewReferences(maps);
  linking.next();
  measureDrawing();
}

void Canvas::readSetFile(CheckedSetFile& checked, bool planMode, List<std::string>& canvasStanza,
                         NetworkImages& read, eventLog::Deferral& whileReading) {
  InFile& file = *checked.file;
  const VersionInfo& header = checked.header;
  const bool liveFile = header.iNetMode != "Planned";
  iOpenCase = planMode ? (liveFile ? 1 : 0) : (liveFile ? 2 : 3);
  loadPreferences();
  readCanvasStanza(canvasStanza, planMode);
  setMode(planMode ? CM_Plan : CM_Live);
  if (!checked.hasRolledUpStore && !planMode) showMessage(16615, resourceText(14186));
  iManagementSet.takeOver(read);
  readViews(checked, iManagementSet, {&iRolledUpStore, &iVisibleStore, &iHiddenStore}, true);
  nextWorkStep();
  if (checked.hasEventLog) {
    eventLog::instance().restore(file);
    whileReading.release(LoggedEvent(42, resourceText(14172), std::string()));
  }
  if (iOpenCase == 1) {
    deleteMissing();
    convertToPlan();
  }
  if (drawersNeedMigration(header)) migrateDrawers({});
  nextWorkStep();
  if (!planMode) {
    iManagementSet.setSyncAll(false);
    const std::vector<Network*> networks = iManagementSet.networks();
    for (std::size_t i = 0; i < networks.size(); ++i) {
      networks[i]->registerForEventPolling();
      if (i % 64 == 63) reportProgress(i + 1, networks.size());
    }
  }
}

}  // namespace kovra
