#pragma once
// The start-up every kovra process makes before anything else, on its first thread: the program's
// main calls it, and so do the bench programs that measure what the program does, so that both
// run with the same allocator.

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

}  // namespace kovra
