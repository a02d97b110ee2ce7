#pragma once
// AttributeColl: attributes keyed by name (exact text), visited in name order. The collection
// owns what it holds: an attribute leaves it only through take(), and everything still held is
// destroyed with it. Not locked: one thread at a time, like its owner. Adding or taking an
// attribute invalidates iterators (not pointers to the attributes that stay).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/attribute.h"

namespace kovra {

class AttributeColl {
  // Sorted by name, no name twice: a device holds a few dozen attributes, so a flat table costs
  // one allocation where a tree cost two for each attribute (its node and its key).
  using Entries = std::vector<std::unique_ptr<Attribute>>;

 public:
  AttributeColl() = default;
  AttributeColl(const AttributeColl& other);  // clones every attribute
  AttributeColl& operator=(const AttributeColl& other);
  AttributeColl(AttributeColl&&) noexcept = default;
  AttributeColl& operator=(AttributeColl&&) noexcept = default;
  ~AttributeColl() = default;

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

  // Room for that many attributes in all, so that adding them allocates no more.
  void reserve(std::size_t count) { iAttributes.reserve(count); }

  std::size_t numberOfElements() const { return iAttributes.size(); }
  bool isEmpty() const { return iAttributes.empty(); }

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
    pointer operator->() const { return iIt->get(); }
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
  const_iterator begin() const { return const_iterator(iAttributes.begin()); }
  const_iterator end() const { return const_iterator(iAttributes.end()); }

 private:
  // The place of the name: the entry holding it, or where it would be inserted.
  Entries::iterator place(std::string_view name);
  Entries::const_iterator place(std::string_view name) const;
  bool holds(Entries::const_iterator at, std::string_view name) const {
    return at != iAttributes.end() && (*at)->name() == name;
  }

  Entries iAttributes;
};

template <class F>
void AttributeColl::takeOverFrom(AttributeColl& from, F&& seen) {
  iAttributes.reserve(iAttributes.size() + from.iAttributes.size());
  auto next = from.iAttributes.begin();
  try {
    for (; next != from.iAttributes.end(); ++next) {
      seen(**next);
      addOrReplace(std::move(*next));
    }
  } catch (...) {
    from.iAttributes.erase(from.iAttributes.begin(), next);
    throw;
  }
  from.iAttributes.clear();
}

}  // namespace kovra
