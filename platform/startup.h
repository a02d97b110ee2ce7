#pragma once
// The start-up every kovra process makes before anything else, on its first thread: the program's
// main calls it, and so do the bench programs that measure what the program does, so that both
// run with the same allocator.

#include <optional>
#include <string>

namespace kovra {

// The most heaps (arenas) the C allocator keeps for the process's threads.
inline constexpr int allocatorArenas = 2;

// Caps the allocator at allocatorArenas heaps. Left alone, the allocator gives a thread that
// meets every heap in use a heap of its own, up to eight per core, and what a heap once held
// stays with the process, freed or not: discovery's short-lived threads (one per host and per
// phase) then spread each rediscovery over more of them, and the resident memory grew with every
// rediscovery. Must run before the process makes its first thread: the allocator fixes its limit
// once it has more than a few heaps. Does nothing under an allocator that is not the C
// library's (the sanitizers').
void prepareProcess();

// Where the system gives large pages only to the memory that asks for them, starts the program
// again at once (the same program, arguments and process) with the C allocator told to ask for
// them for its heaps. A set of a thousand hosts is gigabytes of small objects: on small pages,
// the faults of first touching that memory cost more per disk the larger the site, and opening,
// merging and drawing it grew faster than the site. Must be the program's first step, before
// any thread or output: nothing of this start is kept. Does nothing when the allocator's
// settings already say (the user's choice, or this start's own) or when the system gives large
// pages to every heap or to none; a start that fails leaves the program running as it is.
void startWithLargePages(char** argv);

// The allocator's settings (GLIBC_TUNABLES) that ask for large pages, given the present ones
// (null when unset) and the system's large-page mode (the bracketed word of
// /sys/kernel/mm/transparent_hugepage/enabled); nothing when they are to stay as they are.
std::optional<std::string> largePageTunables(const char* present, const std::string& mode);

// The system's large-page mode ("always", "madvise" or "never"; empty when it cannot be read).
std::string largePageMode();

}  // namespace kovra
