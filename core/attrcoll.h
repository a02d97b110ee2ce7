#pragma once
// AttributeColl: attributes keyed by name (exact text), visited in name order. The collection
// owns what it holds: an attribute leaves it only through take(), and everything still held is
// destroyed with the last collection holding it. Attributes never change once made, so a copy of
// a collection holds the same attributes and shares their list with the original until one of
// the two changes: a copy costs no attribute, and changing either leaves the other as it was.
// Not locked: one thread at a time for each collection, like its owner; copies may live on other
// threads. Adding or taking an attribute invalidates iterators (not pointers to the attributes
// that stay).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/attribute.h"

namespace kovra {

class AttributeColl {
  // Sorted by name, no name twice: a device holds a few dozen attributes, so a flat table costs
  // one allocation where a tree cost two for each attribute (its node and its key). Each entry
  // is one hold of its attribute (Attribute::iHolders).
  using Entries = std::vector<const Attribute*>;
  // The table, shared by the copies of a collection until one of them changes.
  struct Table {
    std::atomic<std::size_t> iSharers{1};
    Entries iEntries;
    // The digest of the entries (digest()), kept until they change. Copies on other threads may
    // make it at once: each makes the same.
    mutable std::atomic<bool> iDigested{false};
    mutable std::atomic<std::uint64_t> iDigestA{0}, iDigestB{0};
    Table() = default;
    Table(const Table& other);  // holds each attribute once more
    ~Table();                   // lets each attribute go
  };

 public:
  AttributeColl() = default;
  AttributeColl(const AttributeColl& other);  // shares the table: no attribute is copied
  AttributeColl& operator=(const AttributeColl& other);
  AttributeColl(AttributeColl&& other) noexcept : iTable(other.iTable) { other.iTable = nullptr; }
  AttributeColl& operator=(AttributeColl&& other) noexcept;
  ~AttributeColl() { drop(); }

  // Adds the attribute unless one of the same name is held already; then it returns false and
  // the given attribute is destroyed. A null pointer adds nothing and returns false.
  bool add(std::unique_ptr<Attribute> attribute);
  // Adds the attribute, destroying one of the same name that was held before.
  void addOrReplace(std::unique_ptr<Attribute> attribute);
  // Moves every attribute of `from`, in name order, into this collection as addOrReplace would;
  // `seen` is shown each one just before it moves. `from` ends empty; when `seen` throws, the
  // attribute it was shown and those after it stay in `from`.
  template <class F>
  void takeOverFrom(AttributeColl& from, F&& seen);

  bool containsElementWithKey(const std::string& name) const;
  const Attribute* find(const std::string& name) const;  // null when absent
  // INotContainsKeyException (an IException) when absent.
  const Attribute& elementWithKey(const std::string& name) const;
  // The attribute held under the vocabulary name of the number; IException "<owner> does not
  // have attribute <number>" when none is held. A number outside the vocabulary raises as
  // AttributeMaps::byEnum does.
  const Attribute& withNumber(int attributeId, const std::string& owner) const;

  std::unique_ptr<Attribute> take(const std::string& name);  // null when absent
  bool remove(const std::string& name);                      // false when absent
  void removeAll();

  // Makes the digest of what the collection holds, kept until it changes: the thread that made
  // the collection makes it while the attributes are at hand, and a comparison later reads it
  // instead of every attribute (surelySame).
  void digest() const;
  // True when both hold attributes of the same names, each pair the same value as sameValue
  // tells: found by the digests of both (made now where one is not kept). False says nothing:
  // the values may still be the same, shown alike by attributes of different classes.
  bool surelySame(const AttributeColl& other) const;

  // Room for that many attributes in all, so that adding them allocates no more.
  void reserve(std::size_t count) { own().reserve(count); }

  std::size_t numberOfElements() const { return entries().size(); }
  bool isEmpty() const { return entries().empty(); }

  // for (const Attribute& a : coll): in name order.
  class const_iterator {
   public:
    using value_type = Attribute;
    using reference = const Attribute&;
    using pointer = const Attribute*;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    const_iterator() = default;
    reference operator*() const { return **iIt; }
    pointer operator->() const { return *iIt; }
    const_iterator& operator++() {
      ++iIt;
      return *this;
    }
    const_iterator operator++(int) {
      auto old = *this;
      ++iIt;
      return old;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    friend class AttributeColl;
    explicit const_iterator(Entries::const_iterator it) : iIt(it) {}
    Entries::const_iterator iIt;
  };
  const_iterator begin() const { return const_iterator(entries().begin()); }
  const_iterator end() const { return const_iterator(entries().end()); }

 private:
  const Entries& entries() const;
  // The table for a change: made when there is none, copied when another collection shares it.
  Entries& own();
  // Lets go of the table: the collection is empty.
  void drop() noexcept;
  // The table's digest, made when none is kept (an empty collection has one of its own).
  static std::pair<std::uint64_t, std::uint64_t> digestOf(const Table* table);
  // One more hold of the attribute, and one less (deleting it with the last).
  static void hold(const Attribute* attribute) noexcept;
  static void release(const Attribute* attribute) noexcept;
  // Takes the caller's attribute as the collection's first hold of it.
  static const Attribute* adopt(std::unique_ptr<Attribute> attribute) noexcept;
  // Stores the held attribute (one hold passed in) in place of one of the same name.
  void put(Entries& entries, const Attribute* attribute);

  // The place of the name in the table: the entry holding it, or where it would be inserted.
  static Entries::const_iterator place(const Entries& entries, std::string_view name);
  static bool holds(const Entries& entries, Entries::const_iterator at, std::string_view name) {
    return at != entries.end() && (*at)->name() == name;
  }

  Table* iTable = nullptr;  // none while empty and never changed
};

template <class F>
void AttributeColl::takeOverFrom(AttributeColl& from, F&& seen) {
  const Entries& moving = from.entries();
  // Moved whole into an empty collection, the entries keep the digest made of them; moved in
  // among others, the digest is made again.
  const bool intoEmpty = isEmpty();
  Entries& mine = own();
  mine.reserve(mine.size() + moving.size());
  std::size_t next = 0;
  try {
    for (; next != moving.size(); ++next) {
      const Attribute* attribute = moving[next];
      seen(*attribute);
      hold(attribute);
      put(mine, attribute);
    }
  } catch (...) {
    Entries& left = from.own();
    for (std::size_t i = 0; i < next; ++i) release(left[i]);
    left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(next));
    throw;
  }
  if (from.iTable != nullptr && from.iTable->iDigested.load(std::memory_order_acquire)) {
    if (intoEmpty) {
      iTable->iDigestA.store(from.iTable->iDigestA.load(std::memory_order_relaxed),
                             std::memory_order_relaxed);
      iTable->iDigestB.store(from.iTable->iDigestB.load(std::memory_order_relaxed),
                             std::memory_order_relaxed);
      iTable->iDigested.store(true, std::memory_order_release);
    } else {
      digest();
    }
  }
  from.drop();
}

}  // namespace kovra
