#pragma once
// What saving, opening and merging a management-set file share inside the canvas. GUI thread.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "canvas/canvas.h"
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
  ViewBlocksCheck() = default;
  // Starts the check on its thread; `reader` stands after the file's version block.
  ViewBlocksCheck(std::function<std::unique_ptr<InFile>()> reader, bool rolledUpStore,
                  bool eventLog);
  ~ViewBlocksCheck();
  ViewBlocksCheck(ViewBlocksCheck&&) = delete;
  ViewBlocksCheck& operator=(ViewBlocksCheck&&) = delete;
  // Waits for the check and raises what it found (the damaged-file error naming the line).
  void finish();
  bool finished() const { return iFinished; }

 private:
  std::exception_ptr iFailure;
  std::thread iThread;
  bool iFinished = false;
};

// A file that passed the checks that can be made before anything is read: the stanza count, the
// checksum, the version against the running program and the mode; the check of the view blocks
// (each store names exactly the blocks that follow it, every field and every reference of a view
// is sound) runs on while the set's blocks are read (Canvas::readSet waits for it). The file
// stands after its version block.
struct CheckedSetFile {
  std::unique_ptr<InFile> file;
  int stanzaCount = 0;
  VersionInfo header{std::string("Planned")};
  bool hasEventLog = false;
  bool hasRolledUpStore = true;
  std::unique_ptr<ViewBlocksCheck> viewCheck;
};
CheckedSetFile checkSetFile(Canvas& canvas, const std::string& fileName, bool planMode,
                            const RefusalTexts& texts);

// Version texts compare as texts: "1.10" is lower than "1.5".
inline bool versionBelow(const std::string& version, const char* than) { return version < than; }

// A file whose rule version (as a number) is below 1.4 and load version (as text) below "4.130"
// may hold drawers of older types that need migrating.
bool drawersNeedMigration(const VersionInfo& header);

}  // namespace kovra
