#pragma once
// Keyed collections of model objects. The model keys devices, buses, hosts and logical disks by
// their ResourceId, with the minor type left out of the comparison: a device whose minor type
// changes keeps its place. One element per key; elements are not owned; iteration follows the
// order of adding. The index is one table, not a node per element: a load adds thousands, and
// every network and loop holds such a collection, so the table holds four-byte positions of the
// keyed elements, not the keys themselves (it stays at most half full).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
    const std::size_t hash = hashOf(id);
    if (!iTable.empty() && iTable[entryOf(id, hash)] != kFree) return false;
    if ((iKeyed.size() + 1) * 2 > iTable.size())
      rehash(std::max<std::size_t>(16, iTable.size() * 2));
    iTable[entryOf(id, hash)] = static_cast<std::uint32_t>(iKeyed.size());
    iKeyed.push_back(Keyed{hash, element, resourceKey(id)});
    iElements.push_back(element);
    return true;
  }
  T* find(const ResourceId& key) const {
    if (iTable.empty()) return nullptr;
    const std::uint32_t held = iTable[entryOf(key, hashOf(key))];
    return held == kFree ? nullptr : iKeyed[held].element;
  }
  bool containsKey(const ResourceId& key) const { return find(key) != nullptr; }
  bool contains(const T* element) const {
    return std::find(iElements.begin(), iElements.end(), element) != iElements.end();
  }
  // Removes the element held under the key; false when there is none.
  bool removeKey(const ResourceId& key) {
    const std::size_t at = iTable.empty() ? 0 : entryOf(key, hashOf(key));
    if (iTable.empty() || iTable[at] == kFree) return false;
    T* element = iKeyed[iTable[at]].element;
    erase(at);
    iElements.erase(std::find(iElements.begin(), iElements.end(), element));
    return true;
  }
  // Removes the elements held under the keys as removeKey of each key in turn would, closing the
  // gaps they leave in one pass over the list: many members leave a long list at once, in any
  // order. How many went.
  std::size_t removeKeys(const std::vector<ResourceId>& keys) {
    std::vector<const T*> leaving;
    for (const ResourceId& key : keys) {
      if (iTable.empty()) break;
      const std::size_t entry = entryOf(key, hashOf(key));
      if (iTable[entry] == kFree) continue;
      leaving.push_back(iKeyed[iTable[entry]].element);
      erase(entry);
    }
    if (leaving.empty()) return 0;
    std::sort(leaving.begin(), leaving.end(), std::less<const T*>());
    std::erase_if(iElements, [&leaving](const T* element) {
      return std::binary_search(leaving.begin(), leaving.end(), element, std::less<const T*>());
    });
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
    std::fill(iTable.begin(), iTable.end(), kFree);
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
    if (iTable[former] == kFree || iKeyed[iTable[former]].element != element) return false;
    const ResourceId& id = element->resourceId();
    const std::size_t hash = hashOf(id);
    const std::uint32_t holder = iTable[entryOf(id, hash)];
    if (holder != kFree) return iKeyed[holder].element == element;
    T* held = iKeyed[iTable[former]].element;
    erase(former);
    iKeyed.push_back(Keyed{hash, held, resourceKey(id)});
    iTable[entryOf(id, hash)] = static_cast<std::uint32_t>(iKeyed.size() - 1);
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
    std::size_t hash = 0;
    T* element = nullptr;
    ResourceKey key;
  };
  // A table entry that holds no element; any other holds a position in iKeyed.
  static constexpr std::uint32_t kFree = ~std::uint32_t(0);

  static std::size_t hashOf(const ResourceId& id) {
    return keyHash(id.TechCode, id.MajorType, id.Rid);
  }

  // The entry holding the key, or the free entry where it would go (the table is never full).
  std::size_t entryOf(const ResourceId& id, std::size_t hash) const {
    const std::size_t mask = iTable.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      if (iTable[at] == kFree) return at;
      const Keyed& keyed = iKeyed[iTable[at]];
      if (keyed.hash == hash && keyed.key.techCode == id.TechCode &&
          keyed.key.majorType == id.MajorType && keyed.key.rid == id.Rid)
        return at;
    }
  }

  // The entry that holds the keyed element at that position.
  std::size_t entryHolding(std::size_t held) const {
    const std::size_t mask = iTable.size() - 1;
    std::size_t at = iKeyed[held].hash & mask;
    while (iTable[at] != held) at = (at + 1) & mask;
    return at;
  }

  // Frees the entry, moving back the entries after it that could not have their own places, so
  // that every key stays reachable from its place without marks of removed ones; the last keyed
  // element takes the place of the one that leaves.
  void erase(std::size_t at) {
    const std::size_t held = iTable[at];
    const std::size_t mask = iTable.size() - 1;
    std::size_t hole = at;
    for (std::size_t next = (hole + 1) & mask; iTable[next] != kFree; next = (next + 1) & mask) {
      const std::size_t home = iKeyed[iTable[next]].hash & mask;
      if (((next - home) & mask) >= ((next - hole) & mask)) {
        iTable[hole] = iTable[next];
        hole = next;
      }
    }
    iTable[hole] = kFree;
    const std::size_t last = iKeyed.size() - 1;
    if (held != last) {
      iTable[entryHolding(last)] = static_cast<std::uint32_t>(held);
      iKeyed[held] = std::move(iKeyed[last]);
    }
    iKeyed.pop_back();
  }

  void rehash(std::size_t wanted) {
    std::size_t size = 16;
    while (size < wanted) size *= 2;
    iTable.assign(size, kFree);
    const std::size_t mask = size - 1;
    for (std::size_t held = 0; held < iKeyed.size(); ++held) {
      std::size_t at = iKeyed[held].hash & mask;
      while (iTable[at] != kFree) at = (at + 1) & mask;
      iTable[at] = static_cast<std::uint32_t>(held);
    }
  }

  std::vector<T*> iElements;
  std::vector<Keyed> iKeyed;          // one per element, in no order
  std::vector<std::uint32_t> iTable;  // a power of two in size, at most half full
};

}  // namespace kovra
