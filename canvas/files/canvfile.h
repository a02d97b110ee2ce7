#pragma once
// What saving, opening and merging a management-set file share inside the canvas. GUI thread.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "canvas/canvas.h"
#include "core/checksum.h"
#include "core/infile.h"
#include "core/verinfo.h"

namespace kovra {

// The Canvas stanza for the mode: the defaults and the mode's view preferences.
std::string canvasStanza(CanvasMode mode, const std::string& defaultHostType);

// The texts that refuse a file, by command.
struct RefusalTexts {
  int incompatibleTitle;  // the box showing why the version does not fit
  int incompatible;       // the IAccessError after it
  int checksumMismatch;
};
inline constexpr RefusalTexts kOpenTexts{14170, 14171, 14168};
inline constexpr RefusalTexts kMergeTexts{14174, 14175, 14173};

// The check of a file's view blocks, made by a helper thread with a reader of its own while the
// set's blocks are read. The thread is joined before the object is gone.
class ViewBlocksCheck {
 public:
  // Starts the check on its thread, with the reader `reader` makes there, which stands at the
  // start of the file.
  explicit ViewBlocksCheck(std::function<std::unique_ptr<InFile>()> reader);
  ~ViewBlocksCheck();
  ViewBlocksCheck(ViewBlocksCheck&&) = delete;
  ViewBlocksCheck& operator=(ViewBlocksCheck&&) = delete;
  // Waits for the check and raises what it found (the damaged-file error naming the line). While
  // it waits, `whileWaiting` is told how far the check is, on this thread: once at the start and
  // then every tenth of a second or so until the check ends.
  void finish(const std::function<void(std::size_t done, std::size_t total)>& whileWaiting = {});

 private:
  std::exception_ptr iFailure;
  // How far the check is, as its thread last told it (of kWhole).
  static constexpr std::size_t kWhole = 1u << 20;
  std::atomic<std::size_t> iDone{0};
  std::mutex iLock;
  std::condition_variable iEnded;
  bool iOver = false;  // under iLock
  std::thread iThread;
};

// A file that passed the checks made before its blocks are read: the stanza count and the version
// against the running program and the mode. The checksum of a file held whole is summed, and the
// view blocks are checked (each store names exactly the blocks that follow it, every field and
// every reference of a view is sound), while the set's blocks are read: finishChecks waits for
// them (Canvas::readSet calls it). The file stands after its version block.
struct CheckedSetFile {
  std::unique_ptr<InFile> file;
  const RefusalTexts* texts = nullptr;
  int stanzaCount = 0;
  VersionInfo header{std::string("Planned")};
  bool hasEventLog = false;
  bool hasRolledUpStore = true;
  // Running on helper threads; both read the file's bytes, so they go before it.
  std::unique_ptr<OpeningScans> sum;
  std::unique_ptr<ViewBlocksCheck> viewCheck;
};
CheckedSetFile checkSetFile(Canvas& canvas, const std::string& fileName, bool planMode,
                            const RefusalTexts& texts);
// Waits for the checks still running and raises the first refusal in the checks' order: the
// checksum, then the view blocks.
// `whileWaiting` is told how far the view blocks' check is while this waits for it.
void finishChecks(CheckedSetFile& checked,
                  const std::function<void(std::size_t done, std::size_t total)>& whileWaiting = {});

// Version texts compare as texts: "1.10" is lower than "1.5".
inline bool versionBelow(const std::string& version, const char* than) { return version < than; }

// A file whose rule version (as a number) is below 1.4 and load version (as text) below "4.130"
// may hold drawers of older types that need migrating.
bool drawersNeedMigration(const VersionInfo& header);

}  // namespace kovra
