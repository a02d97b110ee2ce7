#pragma once
// KeyedSet: the result set's collections of model objects, one element per resource key
// (technology code, major type, identifier bytes; the minor type takes no part), kept in key
// order: technology code, then major type (both unsigned), then the identifier bytes compared
// as unsigned bytes. The first element is the one with the smallest key, whatever was added
// first. Elements are not owned. Not locked: the owner of the collection serialises its use.
// The index's nodes, and the key bytes they hold, come from a pool of the collection's own, in
// blocks: a large run's sets hold a node for every object found. Nothing in a node owns memory
// outside the pool, so the collection goes without visiting its nodes one by one: its pool gives
// back the blocks.

#include <cstddef>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "core/resid.h"
#include "platform/exception.h"

namespace kovra {

// The order of resource keys: technology, major type, then the identifier's bytes as unsigned.
inline int compareKeys(std::uint32_t t1, std::uint32_t m1, std::string_view r1, std::uint32_t t2,
                       std::uint32_t m2, std::string_view r2) {
  if (t1 != t2) return t1 < t2 ? -1 : 1;
  if (m1 != m2) return m1 < m2 ? -1 : 1;
  return r1.compare(r2);
}

struct OrderedKey {
  std::uint32_t techCode = 0;
  std::uint32_t majorType = 0;
  std::string rid;

  friend bool operator<(const OrderedKey& a, const OrderedKey& b) {
    return compareKeys(a.techCode, a.majorType, a.rid, b.techCode, b.majorType, b.rid) < 0;
  }
};

inline OrderedKey orderedKey(const ResourceId& id) {
  return OrderedKey{id.TechCode, id.MajorType, id.Rid};
}

// A key as a KeyedSet's index holds it: its bytes in the index's pool.
struct PooledKey {
  using allocator_type = std::pmr::polymorphic_allocator<char>;
  std::uint32_t techCode = 0;
  std::uint32_t majorType = 0;
  std::pmr::string rid;

  PooledKey(const ResourceId& id, const allocator_type& pool)
      : techCode(id.TechCode), majorType(id.MajorType), rid(id.Rid, pool) {}
};

// The order of pooled keys, also between a key and a resource's identifier as it stands, so that
// looking one up copies nothing.
struct PooledKeyLess {
  using is_transparent = void;
  bool operator()(const PooledKey& a, const PooledKey& b) const {
    return compareKeys(a.techCode, a.majorType, a.rid, b.techCode, b.majorType, b.rid) < 0;
  }
  bool operator()(const PooledKey& a, const ResourceId& b) const {
    return compareKeys(a.techCode, a.majorType, a.rid, b.TechCode, b.MajorType, b.Rid) < 0;
  }
  bool operator()(const ResourceId& a, const PooledKey& b) const {
    return compareKeys(a.TechCode, a.MajorType, a.Rid, b.techCode, b.majorType, b.rid) < 0;
  }
};

// T must answer resourceId() with a ResourceId.
template <class T>
class KeyedSet {
  using Map = std::pmr::map<PooledKey, T*, PooledKeyLess>;

 public:
  KeyedSet() { std::construct_at(&iElements, &iPool); }
  // The nodes live in this collection's pool.
  KeyedSet(const KeyedSet&) = delete;
  KeyedSet& operator=(const KeyedSet&) = delete;
  // The index is not destroyed: all it holds is in the pool, which frees it with the collection.
  ~KeyedSet() {}

  class iterator {
   public:
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(typename Map::const_iterator it) : iIt(it) {}
    T* operator*() const { return iIt->second; }
    iterator& operator++() {
      ++iIt;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++iIt;
      return old;
    }
    friend bool operator==(const iterator&, const iterator&) = default;

   private:
    typename Map::const_iterator iIt;
  };

  // False, and nothing changes, for a null element or one whose key is held already.
  bool add(T* element) { return element != nullptr && add(element, element->resourceId()); }
  // Under a key other than its own identifier (a host the run keys by its agent's host resource
  // before the host takes that identifier).
  bool add(T* element, const ResourceId& key) {
    if (element == nullptr) return false;
    const auto at = iElements.lower_bound(key);
    if (at != iElements.end() && !iElements.key_comp()(key, at->first)) return false;
    iElements.emplace_hint(at, key, element);
    return true;
  }
  T* find(const ResourceId& key) const {
    auto it = iElements.find(key);
    return it == iElements.end() ? nullptr : it->second;
  }
  // INotContainsKeyException when no element has the key.
  T* elementWithKey(const ResourceId& key) const {
    T* element = find(key);
    if (element == nullptr)
      throw INotContainsKeyException("No element with the key " + key.asString());
    return element;
  }
  bool containsKey(const ResourceId& key) const { return find(key) != nullptr; }
  bool contains(const T* element) const { return locate(element) != iElements.end(); }
  bool removeKey(const ResourceId& key) {
    const auto it = iElements.find(key);
    if (it == iElements.end()) return false;
    iElements.erase(it);
    return true;
  }
  // Removes this very object wherever it stands.
  bool removeElement(const T* element) {
    auto it = locate(element);
    if (it == iElements.end()) return false;
    iElements.erase(it);
    return true;
  }
  // The element with the smallest key, taken out; null when empty.
  T* takeFirst() {
    if (iElements.empty()) return nullptr;
    T* element = iElements.begin()->second;
    iElements.erase(iElements.begin());
    return element;
  }
  void clear() { iElements.clear(); }
  std::size_t size() const { return iElements.size(); }
  std::size_t numberOfElements() const { return iElements.size(); }
  bool empty() const { return iElements.empty(); }
  iterator begin() const { return iterator(iElements.begin()); }
  iterator end() const { return iterator(iElements.end()); }
  // A copy of the elements in key order, for walks that change the collection.
  std::vector<T*> elements() const {
    std::vector<T*> out;
    out.reserve(iElements.size());
    for (const auto& [key, e] : iElements) out.push_back(e);
    return out;
  }

 private:
  // Where this very object stands: under its own key as a rule, so that is looked at first; an
  // object whose identifier changed since it was added is still found by the walk.
  typename Map::const_iterator locate(const T* element) const {
    if (element == nullptr) return iElements.end();
    auto it = iElements.find(element->resourceId());
    if (it != iElements.end() && it->second == element) return it;
    for (it = iElements.begin(); it != iElements.end(); ++it)
      if (it->second == element) return it;
    return it;
  }

  std::pmr::unsynchronized_pool_resource iPool;
  union {
    Map iElements;  // made in the constructor, in the pool
  };
};

}  // namespace kovra
