#include "core/attrcoll.h"

#include <algorithm>

#include "platform/exception.h"

namespace kovra {

AttributeColl::Table::Table(const Table& other) : iEntries(other.iEntries) {
  for (const Attribute* attribute : iEntries) hold(attribute);
}

AttributeColl::Table::~Table() {
  for (const Attribute* attribute : iEntries) release(attribute);
}

void AttributeColl::hold(const Attribute* attribute) noexcept {
  attribute->iHolders.fetch_add(1, std::memory_order_relaxed);
}

void AttributeColl::release(const Attribute* attribute) noexcept {
  if (attribute->iHolders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete attribute;
}

const Attribute* AttributeColl::adopt(std::unique_ptr<Attribute> attribute) noexcept {
  attribute->iHolders.store(1, std::memory_order_relaxed);
  return attribute.release();
}

AttributeColl::AttributeColl(const AttributeColl& other) : iTable(other.iTable) {
  if (iTable != nullptr) iTable->iSharers.fetch_add(1, std::memory_order_relaxed);
}

AttributeColl& AttributeColl::operator=(const AttributeColl& other) {
  if (iTable != other.iTable) {
    if (other.iTable != nullptr) other.iTable->iSharers.fetch_add(1, std::memory_order_relaxed);
    drop();
    iTable = other.iTable;
  }
  return *this;
}

AttributeColl& AttributeColl::operator=(AttributeColl&& other) noexcept {
  if (this != &other) {
    drop();
    iTable = other.iTable;
    other.iTable = nullptr;
  }
  return *this;
}

void AttributeColl::drop() noexcept {
  if (iTable != nullptr && iTable->iSharers.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete iTable;
  iTable = nullptr;
}

const AttributeColl::Entries& AttributeColl::entries() const {
  static const Entries kNone;
  return iTable != nullptr ? iTable->iEntries : kNone;
}

AttributeColl::Entries& AttributeColl::own() {
  if (iTable == nullptr) {
    iTable = new Table;
  } else if (iTable->iSharers.load(std::memory_order_acquire) != 1) {
    auto* mine = new Table(*iTable);
    drop();
    iTable = mine;
  }
  // Held by this collection alone, the table is about to change: its digest goes.
  iTable->iDigested.store(false, std::memory_order_relaxed);
  return iTable->iEntries;
}

std::pair<std::uint64_t, std::uint64_t> AttributeColl::digestOf(const Table* table) {
  if (table != nullptr && table->iDigested.load(std::memory_order_acquire))
    return {table->iDigestA.load(std::memory_order_relaxed),
            table->iDigestB.load(std::memory_order_relaxed)};
  AttributeDigest digest;
  const std::size_t count = table != nullptr ? table->iEntries.size() : 0;
  digest.add(static_cast<std::uint64_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const Attribute& attribute = *table->iEntries[i];
    digest.add(attribute.name());
    attribute.digestValue(digest);
  }
  if (table != nullptr) {
    table->iDigestA.store(digest.first(), std::memory_order_relaxed);
    table->iDigestB.store(digest.second(), std::memory_order_relaxed);
    table->iDigested.store(true, std::memory_order_release);
  }
  return {digest.first(), digest.second()};
}

void AttributeColl::digest() const { digestOf(iTable); }

bool AttributeColl::surelySame(const AttributeColl& other) const {
  if (iTable == other.iTable) return true;
  return digestOf(iTable) == digestOf(other.iTable);
}

AttributeColl::Entries::const_iterator AttributeColl::place(const Entries& entries,
                                                            std::string_view name) {
  // Sets taken over from another collection arrive in name order: they append.
  if (entries.empty() || entries.back()->name() < name) return entries.end();
  return std::lower_bound(
      entries.begin(), entries.end(), name,
      [](const Attribute* held, std::string_view n) { return held->name() < n; });
}

void AttributeColl::put(Entries& entries, const Attribute* attribute) {
  const auto at = place(entries, attribute->name());
  if (holds(entries, at, attribute->name())) {
    const Attribute* former = *at;
    entries[static_cast<std::size_t>(at - entries.begin())] = attribute;
    release(former);
    return;
  }
  try {
    entries.insert(at, attribute);
  } catch (...) {
    release(attribute);
    throw;
  }
}

bool AttributeColl::add(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return false;
  Entries& mine = own();
  const auto at = place(mine, attribute->name());
  if (holds(mine, at, attribute->name())) return false;
  const std::size_t index = static_cast<std::size_t>(at - mine.begin());
  const Attribute* held = adopt(std::move(attribute));
  try {
    mine.insert(mine.begin() + static_cast<std::ptrdiff_t>(index), held);
  } catch (...) {
    release(held);
    throw;
  }
  return true;
}

void AttributeColl::addOrReplace(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return;
  Entries& mine = own();
  put(mine, adopt(std::move(attribute)));
}

bool AttributeColl::containsElementWithKey(const std::string& name) const {
  return find(name) != nullptr;
}

const Attribute* AttributeColl::find(const std::string& name) const {
  const Entries& held = entries();
  const auto at = place(held, name);
  return holds(held, at, name) ? *at : nullptr;
}

const Attribute& AttributeColl::elementWithKey(const std::string& name) const {
  const Attribute* attribute = find(name);
  if (!attribute) throw INotContainsKeyException("No attribute " + name + " in the collection");
  return *attribute;
}

const Attribute& AttributeColl::withNumber(int attributeId, const std::string& owner) const {
  const Attribute* attribute = find(AttributeMaps::byEnum().elementWithKey(attributeId).iName);
  if (!attribute)
    throw IException(owner + " does not have attribute " + std::to_string(attributeId));
  return *attribute;
}

std::unique_ptr<Attribute> AttributeColl::take(const std::string& name) {
  if (find(name) == nullptr) return nullptr;
  Entries& mine = own();
  const auto at = place(mine, name);
  const Attribute* taken = *at;
  // Held by another collection too: those keep theirs, and the caller gets a copy of its own.
  if (taken->iHolders.load(std::memory_order_acquire) != 1) {
    std::unique_ptr<Attribute> copy = taken->clone();
    mine.erase(at);
    release(taken);
    return copy;
  }
  mine.erase(at);
  taken->iHolders.store(0, std::memory_order_relaxed);
  return std::unique_ptr<Attribute>(const_cast<Attribute*>(taken));
}

bool AttributeColl::remove(const std::string& name) {
  if (find(name) == nullptr) return false;
  Entries& mine = own();
  const auto at = place(mine, name);
  const Attribute* removed = *at;
  mine.erase(at);
  release(removed);
  return true;
}

void AttributeColl::removeAll() { drop(); }

}  // namespace kovra
