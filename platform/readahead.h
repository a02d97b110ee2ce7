#pragma once
// Walks over many objects reached through pointers. On a large set each object of such a walk is
// a read from memory that the processor cannot foresee, and the walk waits for each in turn:
// asking for the objects a few places ahead of the one at hand lets those reads overlap. The
// walk itself is the same, in the same order; only the memory is asked earlier.

#include <cstddef>
#include <iterator>

namespace kovra {

// How many places ahead of the one at hand a walk asks for: enough to keep several reads from
// memory under way while one object is worked on.
inline constexpr std::size_t kReadAhead = 8;

// Asks the memory for the object (as large as its static type) without waiting for it. Asking
// never faults, whatever the address.
template <class T>
inline void readAhead(const T* object) {
  constexpr std::size_t kLine = 64;
  const char* bytes = reinterpret_cast<const char*>(object);
  for (std::size_t at = 0; at < sizeof(T); at += kLine) __builtin_prefetch(bytes + at);
}

// Calls `visit` with each pointer of `range`, in order, asking for the objects kReadAhead places
// ahead. The range must not change while it is walked (as for any walk of it).
template <class Range, class Visit>
void forEachReadingAhead(const Range& range, Visit&& visit) {
  auto ahead = std::begin(range);
  const auto end = std::end(range);
  for (std::size_t n = 0; n < kReadAhead && ahead != end; ++n, ++ahead) readAhead(*ahead);
  for (auto at = std::begin(range); at != end; ++at) {
    if (ahead != end) readAhead(*ahead++);
    visit(*at);
  }
}

}  // namespace kovra
