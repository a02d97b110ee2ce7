#pragma once
// Keyed collections of model objects. The model keys devices, buses, hosts and logical disks by
// their ResourceId, with the minor type left out of the comparison: a device whose minor type
// changes keeps its place. One element per key; elements are not owned; iteration follows the
// order of adding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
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

struct ResourceKeyHash {
  std::size_t operator()(const ResourceKey& k) const {
    std::size_t h = std::hash<std::string>()(k.rid);
    h ^= (std::size_t(k.techCode) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
    h ^= (std::size_t(k.majorType) * 0xC2B2AE3D27D4EB4Full) + (h << 6) + (h >> 2);
    return h;
  }
};

// T must answer resourceId() with a ResourceId.
template <class T>
class KeyedColl {
 public:
  using iterator = typename std::vector<T*>::const_iterator;

  // False, and nothing changes, when an element with an equal key is held already.
  bool add(T* element) {
    if (element == nullptr) return false;
    auto [it, inserted] = iIndex.emplace(resourceKey(element->resourceId()), element);
    if (!inserted) return false;
    iElements.push_back(element);
    return true;
  }
  T* find(const ResourceId& key) const {
    auto it = iIndex.find(resourceKey(key));
    return it == iIndex.end() ? nullptr : it->second;
  }
  bool containsKey(const ResourceId& key) const { return find(key) != nullptr; }
  bool contains(const T* element) const {
    return std::find(iElements.begin(), iElements.end(), element) != iElements.end();
  }
  // Removes the element held under the key; false when there is none.
  bool removeKey(const ResourceId& key) {
    auto it = iIndex.find(resourceKey(key));
    if (it == iIndex.end()) return false;
    T* element = it->second;
    iIndex.erase(it);
    iElements.erase(std::find(iElements.begin(), iElements.end(), element));
    return true;
  }
  // Removes the elements held under the keys as removeKey of each key in turn would, closing the
  // gaps they leave in one pass: many members leave a long list at once. Each element is looked
  // for from where the one before it was, as members that leave together mostly stand together.
  // How many went.
  std::size_t removeKeys(const std::vector<ResourceId>& keys) {
    std::size_t removed = 0;
    auto from = iElements.begin();
    for (const ResourceId& key : keys) {
      auto it = iIndex.find(resourceKey(key));
      if (it == iIndex.end()) continue;
      auto at = std::find(from, iElements.end(), it->second);
      if (at == iElements.end()) {
        at = std::find(iElements.begin(), from, it->second);
        if (at == from) at = iElements.end();
      }
      // Elements are never null: a null marks the place of one that leaves.
      if (at != iElements.end()) {
        *at = nullptr;
        from = at;
      }
      iIndex.erase(it);
      ++removed;
    }
    if (removed != 0) std::erase(iElements, nullptr);
    return removed;
  }
  // Removes this very object, wherever its key has gone since it was added.
  bool removeElement(const T* element) {
    auto pos = std::find(iElements.begin(), iElements.end(), element);
    if (pos == iElements.end()) return false;
    iElements.erase(pos);
    for (auto it = iIndex.begin(); it != iIndex.end(); ++it) {
      if (it->second == element) {
        iIndex.erase(it);
        break;
      }
    }
    return true;
  }
  void clear() {
    iElements.clear();
    iIndex.clear();
  }
  // Keys every element again under its identifier now, in the order held (after identifiers
  // changed); an element whose key an earlier one holds leaves.
  void refreshKeys() {
    std::vector<T*> held;
    held.swap(iElements);
    iIndex.clear();
    for (T* element : held) add(element);
  }
  std::size_t size() const { return iElements.size(); }
  bool empty() const { return iElements.empty(); }
  T* at(std::size_t position) const { return iElements.at(position - 1); }  // from 1
  iterator begin() const { return iElements.begin(); }
  iterator end() const { return iElements.end(); }
  const std::vector<T*>& elements() const { return iElements; }

 private:
  std::vector<T*> iElements;
  std::unordered_map<ResourceKey, T*, ResourceKeyHash> iIndex;
};

}  // namespace kovra
