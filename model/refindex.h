#pragma once
// Objects by their Ref_Id text, for a load that looks thousands of them up. The Ref_Ids the
// program writes are decimal numbers: those are kept in one flat table by their value, with no
// allocation per object and no hashing of text; any other text (a hand-edited file) goes to a map
// beside it, so every text is found exactly as written ("07" is not "7"). Does not own the objects;
// one thread uses an index.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kovra {

template <class T>
class RefIndex {
 public:
  void reserve(std::size_t count) {
    if (count * 2 > iTable.size()) rehash(count * 2);
  }

  // Files the object under the text unless the text names one already (the first one stays).
  void add(std::string_view ref, T* object) {
    std::uint64_t number;
    if (!numberOf(ref, number)) {
      iOthers.emplace(std::string(ref), object);
      return;
    }
    if ((iCount + 1) * 2 > iTable.size()) rehash(std::max<std::size_t>(16, iTable.size() * 2));
    Entry& entry = slotOf(number + 1);
    if (entry.key != 0) return;
    entry = Entry{number + 1, object};
    ++iCount;
  }

  // The object filed under the text; null when there is none.
  T* find(std::string_view ref) const {
    std::uint64_t number;
    if (!numberOf(ref, number)) {
      if (iOthers.empty()) return nullptr;
      const auto found = iOthers.find(std::string(ref));
      return found == iOthers.end() ? nullptr : found->second;
    }
    if (iTable.empty()) return nullptr;
    return const_cast<RefIndex*>(this)->slotOf(number + 1).object;
  }

 private:
  struct Entry {
    std::uint64_t key = 0;  // the number plus one; 0 for a free entry
    T* object = nullptr;
  };

  // Digits only, without a leading zero (but "0" itself), at most 18 of them.
  static bool numberOf(std::string_view text, std::uint64_t& number) {
    if (text.empty() || text.size() > 18 || (text[0] == '0' && text.size() > 1)) return false;
    number = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  }

  // The entry holding the key, or the free entry where it would go (the table is never full).
  Entry& slotOf(std::uint64_t key) {
    const std::size_t mask = iTable.size() - 1;
    for (std::size_t at = (key * 0x9E3779B97F4A7C15ull) >> 32 & mask;; at = (at + 1) & mask)
      if (iTable[at].key == key || iTable[at].key == 0) return iTable[at];
  }

  void rehash(std::size_t wanted) {
    std::size_t size = 16;
    while (size < wanted) size *= 2;
    std::vector<Entry> old(size);
    old.swap(iTable);
    for (const Entry& entry : old)
      if (entry.key != 0) slotOf(entry.key) = entry;
  }

  std::vector<Entry> iTable;  // a power of two in size, at most half full
  std::size_t iCount = 0;
  std::unordered_map<std::string, T*> iOthers;
};

}  // namespace kovra
