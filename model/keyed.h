#pragma once
// Keyed collections of model objects. The model keys devices, buses, hosts and logical disks by
// their ResourceId, with the minor type left out of the comparison: a device whose minor type
// changes keeps its place. One element per key; elements are not owned; iteration follows the
// order of adding. The index is one table, not a node per element: a load adds thousands, and
// every network and loop holds such a collection, so the table holds the positions of the keyed
// elements, not the keys themselves (it stays at most half full). Each entry carries its key's
// hash as well: a search passes over the entries of other keys, and an entry moves when another
// is removed, without reading the keyed element, which on a large set is a read from memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/resid.h"

namespace kovra {

struct ResourceKey {
  std::uint32_t techCode = 0;
  std::uint32_t majorType = 0;
  std::string rid;
  friend bool operator==(const ResourceKey&, const ResourceKey&) = default;
};

inline ResourceKey resourceKey(const ResourceId& id) {
  return ResourceKey{id.TechCode, id.MajorType, id.Rid};
}

// Equal as keys: technology code, major type and identifier bytes.
inline bool sameKey(const ResourceId& a, const ResourceId& b) {
  return a.TechCode == b.TechCode && a.MajorType == b.MajorType && a.Rid == b.Rid;
}

// The index's hash of a key.
inline std::size_t keyHash(std::uint32_t techCode, std::uint32_t majorType, std::string_view rid) {
  std::size_t h = std::hash<std::string_view>()(rid);
  h ^= (std::size_t(techCode) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
  h ^= (std::size_t(majorType) * 0xC2B2AE3D27D4EB4Full) + (h << 6) + (h >> 2);
  return h;
}

// T must answer resourceId() with a ResourceId.
template <class T>
class KeyedColl {
 public:
  using iterator = typename std::vector<T*>::const_iterator;

  // False, and nothing changes, when an element with an equal key is held already.
  bool add(T* element) {
    if (element == nullptr) return false;
    const ResourceId& id = element->resourceId();
    const std::uint32_t hash = hashOf(id);
    std::size_t at = 0;
    if (!iTable.empty()) {
      at = entryOf(id, hash);
      if (iTable[at].held != kFree) return false;
    }
    if ((iKeyed.size() + 1) * 2 > iTable.size()) {
      rehash(std::max<std::size_t>(16, iTable.size() * 2));
      at = entryOf(id, hash);
    }
    iTable[at] = Entry{static_cast<std::uint32_t>(iKeyed.size()), hash};
    iKeyed.push_back(Keyed{hash, false, element, resourceKey(id)});
    iElements.push_back(element);
    return true;
  }
  T* find(const ResourceId& key) const {
    if (iTable.empty()) return nullptr;
    const std::uint32_t held = iTable[entryOf(key, hashOf(key))].held;
    return held == kFree ? nullptr : iKeyed[held].element;
  }
  bool containsKey(const ResourceId& key) const { return find(key) != nullptr; }
  bool contains(const T* element) const {
    return std::find(iElements.begin(), iElements.end(), element) != iElements.end();
  }
  // Removes the element held under the key; false when there is none.
  bool removeKey(const ResourceId& key) {
    const std::size_t at = iTable.empty() ? 0 : entryOf(key, hashOf(key));
    if (iTable.empty() || iTable[at].held == kFree) return false;
    T* element = iKeyed[iTable[at].held].element;
    erase(at);
    iElements.erase(std::find(iElements.begin(), iElements.end(), element));
    return true;
  }
  // Many members leave a long list at once, in any order: each is marked as it leaves and stays
  // held, found under its key, until removeLeaving takes every marked one out in one pass over the
  // list. False when no element is held under the key; marking one twice marks it once.
  bool markLeaving(const ResourceId& key) {
    if (iTable.empty()) return false;
    const std::uint32_t held = iTable[entryOf(key, hashOf(key))].held;
    if (held == kFree) return false;
    if (!std::exchange(iKeyed[held].leaving, true)) ++iLeaving;
    return true;
  }
  // Removes the elements marked leaving; the others keep their order. How many went.
  std::size_t removeLeaving() {
    if (iLeaving == 0) return 0;
    std::vector<const T*> leaving;
    leaving.reserve(iLeaving);
    std::size_t kept = 0;
    for (std::size_t held = 0; held < iKeyed.size(); ++held) {
      if (iKeyed[held].leaving)
        leaving.push_back(iKeyed[held].element);
      else if (kept++ != held)
        iKeyed[kept - 1] = std::move(iKeyed[held]);
    }
    iKeyed.erase(iKeyed.begin() + std::ptrdiff_t(kept), iKeyed.end());
    iLeaving = 0;
    std::sort(leaving.begin(), leaving.end(), std::less<const T*>());
    std::erase_if(iElements, [&leaving](const T* element) {
      return std::binary_search(leaving.begin(), leaving.end(), element, std::less<const T*>());
    });
    rehash(2 * iKeyed.size());
    return leaving.size();
  }
  // Removes this very object, wherever its key has gone since it was added.
  bool removeElement(const T* element) {
    auto pos = std::find(iElements.begin(), iElements.end(), element);
    if (pos == iElements.end()) return false;
    iElements.erase(pos);
    for (std::size_t held = 0; held < iKeyed.size(); ++held) {
      if (iKeyed[held].element == element) {
        erase(entryHolding(held));
        break;
      }
    }
    return true;
  }
  void clear() {
    iElements.clear();
    iKeyed.clear();
    iLeaving = 0;
    std::fill(iTable.begin(), iTable.end(), Entry{});
  }
  // Room for `count` elements without growing the index again.
  void reserve(std::size_t count) {
    iElements.reserve(count);
    iKeyed.reserve(count);
    if (count * 2 > iTable.size()) rehash(count * 2);
  }
  // Keys every element again under its identifier now, in the order held (after identifiers
  // changed); an element whose key an earlier one holds leaves.
  void refreshKeys() {
    std::vector<T*> held;
    held.swap(iElements);
    clear();
    for (T* element : held) add(element);
  }
  // The element, held under `formerKey`, is keyed again under its identifier as it stands and
  // keeps its place in the order. False, and nothing changes, when the element is not held under
  // `formerKey` or another element holds its new key.
  bool rekey(const T* element, const ResourceId& formerKey) {
    if (iTable.empty()) return false;
    const std::size_t former = entryOf(formerKey, hashOf(formerKey));
    if (iTable[former].held == kFree || iKeyed[iTable[former].held].element != element)
      return false;
    const ResourceId& id = element->resourceId();
    const std::uint32_t hash = hashOf(id);
    const std::uint32_t holder = iTable[entryOf(id, hash)].held;
    if (holder != kFree) return iKeyed[holder].element == element;
    const Keyed was = iKeyed[iTable[former].held];
    erase(former);
    iTable[entryOf(id, hash)] = Entry{static_cast<std::uint32_t>(iKeyed.size()), hash};
    iKeyed.push_back(Keyed{hash, was.leaving, was.element, resourceKey(id)});
    if (was.leaving) ++iLeaving;
    return true;
  }
  // Whether every element is held under its identifier as it stands (none changed since it was
  // added): adding them all to an empty collection would then hold the same keys.
  bool keysCurrent() const {
    for (const Keyed& keyed : iKeyed) {
      const ResourceId& id = keyed.element->resourceId();
      if (keyed.key.techCode != id.TechCode || keyed.key.majorType != id.MajorType ||
          keyed.key.rid != id.Rid)
        return false;
    }
    return true;
  }
  void swap(KeyedColl& other) noexcept {
    iElements.swap(other.iElements);
    iKeyed.swap(other.iKeyed);
    iTable.swap(other.iTable);
    std::swap(iLeaving, other.iLeaving);
  }
  std::size_t size() const { return iElements.size(); }
  bool empty() const { return iElements.empty(); }
  T* at(std::size_t position) const { return iElements.at(position - 1); }  // from 1
  iterator begin() const { return iElements.begin(); }
  iterator end() const { return iElements.end(); }
  const std::vector<T*>& elements() const { return iElements; }

 private:
  // An element under the key it was added with (its identifier may change while it is held).
  struct Keyed {
    std::uint32_t hash = 0;
    bool leaving = false;  // marked, to go at the next removeLeaving
    T* element = nullptr;
    ResourceKey key;
  };
  // An entry of the table: a position in iKeyed and its key's hash, or free.
  static constexpr std::uint32_t kFree = ~std::uint32_t(0);
  struct Entry {
    std::uint32_t held = kFree;
    std::uint32_t hash = 0;
  };

  static std::uint32_t hashOf(const ResourceId& id) {
    return static_cast<std::uint32_t>(keyHash(id.TechCode, id.MajorType, id.Rid));
  }

  // The entry holding the key, or the free entry where it would go (the table is never full).
  std::size_t entryOf(const ResourceId& id, std::uint32_t hash) const {
    const std::size_t mask = iTable.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Entry& entry = iTable[at];
      if (entry.held == kFree) return at;
      if (entry.hash != hash) continue;
      const ResourceKey& key = iKeyed[entry.held].key;
      if (key.techCode == id.TechCode && key.majorType == id.MajorType && key.rid == id.Rid)
        return at;
    }
  }

  // The entry that holds the keyed element at that position.
  std::size_t entryHolding(std::size_t held) const {
    const std::size_t mask = iTable.size() - 1;
    std::size_t at = iKeyed[held].hash & mask;
    while (iTable[at].held != held) at = (at + 1) & mask;
    return at;
  }

  // Frees the entry, moving back the entries after it that could not have their own places, so
  // that every key stays reachable from its place without marks of removed ones; the last keyed
  // element takes the place of the one that leaves.
  void erase(std::size_t at) {
    const std::size_t held = iTable[at].held;
    if (iKeyed[held].leaving) --iLeaving;
    const std::size_t mask = iTable.size() - 1;
    std::size_t hole = at;
    for (std::size_t next = (hole + 1) & mask; iTable[next].held != kFree;
         next = (next + 1) & mask) {
      const std::size_t home = iTable[next].hash & mask;
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        iTable[hole] = iTable[next];
        hole = next;
      }
    }
    iTable[hole] = Entry{};
    const std::size_t last = iKeyed.size() - 1;
    if (held != last) {
      iTable[entryHolding(last)].held = static_cast<std::uint32_t>(held);
      iKeyed[held] = std::move(iKeyed[last]);
    }
    iKeyed.pop_back();
  }

  void rehash(std::size_t wanted) {
    std::size_t size = 16;
    while (size < wanted) size *= 2;
    iTable.assign(size, Entry{});
    const std::size_t mask = size - 1;
    for (std::size_t held = 0; held < iKeyed.size(); ++held) {
      std::size_t at = iKeyed[held].hash & mask;
      while (iTable[at].held != kFree) at = (at + 1) & mask;
      iTable[at] = Entry{static_cast<std::uint32_t>(held), iKeyed[held].hash};
    }
  }

  std::vector<T*> iElements;
  std::vector<Keyed> iKeyed;  // one per element, in no order
  std::vector<Entry> iTable;  // a power of two in size, at most half full
  std::size_t iLeaving = 0;   // elements marked leaving
};

}  // namespace kovra
