#pragma once
// The records a closing kovra could not hand to the SNMP service, kept in files of the user's own
// state folder ($XDG_STATE_HOME/kovra, else ~/.local/state/kovra) until the next kovra of that
// user takes them over. Each closing kovra writes a file of its own (written under a temporary
// name, then renamed), and an opening kovra claims each file by renaming it to
// <name>.<its process id>.taking before it reads it, so that two kovras of the same user never
// both take, nor lose, the same records; a claim left by a kovra that died is taken like a file
// not yet claimed. Any thread.
//
// The folder is used only when it is a real folder (not a link) of the running user that nobody
// else may write (made 0700, with the state folders above it, when missing): anybody else who
// could make or remove names there could forge the user's traps or delete what was kept. A folder
// that fails is neither read nor written, and the failure says why. Kept files are opened without
// following a link and without blocking, and only regular files are read, mark first, and never
// more records than the caller keeps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "events/snmpevent.h"

namespace kovra {

// The folder the files are kept in; empty when there is no home folder.
std::string savedQueueFolder();

// Writes the records, oldest first, into a new file of the folder (made 0700 when missing);
// its name, or false with `error` naming the file or folder and the reason.
bool saveQueue(const std::vector<SNMPEvent>& records, std::string& name, std::string& error);

// What the kept files gave: their records, oldest first, at most the newest `limit`; how many
// older ones were dropped past it; each file that could not be used, with why; and why the folder
// is not used, when it is not.
struct SavedQueues {
  std::vector<SNMPEvent> records;
  std::uint64_t dropped = 0;
  std::vector<std::string> problems;
  std::string folderProblem;
};

// Takes every file kept, oldest first. A file that is not one of these (cut short, another
// content, not a regular file) is renamed to <name>.damaged and left; its name and reason go
// into `problems`. A folder that is not used is left as it is.
SavedQueues takeSavedQueues(std::size_t limit);

}  // namespace kovra
