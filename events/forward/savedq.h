#pragma once
// The records a closing kovra could not hand to the SNMP service, kept in files of the user's own
// state folder ($XDG_STATE_HOME/kovra, else ~/.local/state/kovra) until the next kovra of that
// user takes them over. Each closing kovra writes a file of its own (written under a temporary
// name, then renamed), and an opening kovra claims each file by renaming it before it reads it, so
// that two kovras of the same user never both take, nor lose, the same records. Any thread.

#include <string>
#include <vector>

#include "events/snmpevent.h"

namespace kovra {

// The folder the files are kept in; empty when there is no home folder.
std::string savedQueueFolder();

// Writes the records, oldest first, into a new file of the folder (made 0700 when missing);
// its name, or false with `error` naming the file and the reason.
bool saveQueue(const std::vector<SNMPEvent>& records, std::string& name, std::string& error);

// Takes every file kept, oldest first, and returns their records in that order. A file that is
// not one of these (cut short, another content) is renamed to <name>.damaged and left; each such
// file's name and reason go into `problems`.
std::vector<SNMPEvent> takeSavedQueues(std::vector<std::string>& problems);

}  // namespace kovra
