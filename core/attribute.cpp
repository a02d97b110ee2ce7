#include "core/attribute.h"

#include <mutex>
#include <string>

#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"

namespace kovra {

namespace {

std::string keyText(AttributeId key) { return std::to_string(key); }
const std::string& keyText(const std::string& key) { return key; }

}  // namespace

// Both maps and their lock, built from the vocabulary by the first thread that asks.
struct AttributeMapsStore {
  std::shared_mutex lock;
  AttributeMap<AttributeId> byEnum{lock};
  AttributeMap<std::string> byName{lock};

  static AttributeMapsStore& instance() {
    // Never destroyed: attributes may still be made while other statics are torn down.
    static AttributeMapsStore* const built = [] {
      auto* m = new AttributeMapsStore;
      for (const VocabularyRow& row : attributeVocabulary())
        m->byEnum.add(row.value, {row.name, resourceText(row.textId), row.value});
      for (const VocabularyRow& row : attributeVocabulary())
        m->byName.add(row.name, {row.name, {}, row.value});
      return m;
    }();
    return *built;
  }

  void define(AttributeId value, const std::string& name, const std::string& displayName) {
    std::unique_lock guard(lock);
    auto known = byEnum.iEntries.find(value);
    if (known != byEnum.iEntries.end()) {
      if (known->second.iName == name && known->second.iDisplayName == displayName) return;
      throw IException(
          "Attribute Enum " + std::to_string(value) + " already exists in Attribute Maps", 0);
    }
    if (byName.iEntries.count(name) != 0)
      throw IException("Attribute Name " + name + " already exists in Attribute Maps", 0);
    byEnum.add(value, {name, displayName, value});
    byName.add(name, {name, displayName, value});
  }

  // The entry of a name as Attribute(name) reads it, under one hold of the lock; null when
  // the maps do not know the name.
  const AttributeMapEntry* named(const std::string& name) {
    std::shared_lock guard(lock);
    AttributeId id;
    if (auto known = byName.iEntries.find(name); known != byName.iEntries.end())
      id = known->second.iEnum;
    else if (isDigits(name))
      id = toInt32(name);  // beyond the signed range reads as 2147483647
    else
      return nullptr;
    auto entry = byEnum.iEntries.find(id);
    return entry != byEnum.iEntries.end() ? &entry->second : nullptr;
  }

  void forget(AttributeId value) {
    for (const VocabularyRow& row : attributeVocabulary())
      if (row.value == value) return;
    std::unique_lock guard(lock);
    auto known = byEnum.iEntries.find(value);
    if (known == byEnum.iEntries.end()) return;
    byName.iEntries.erase(known->second.iName);
    byEnum.iEntries.erase(known);
  }
};

template <typename Key>
const AttributeMapEntry& AttributeMap<Key>::elementWithKey(const Key& key) const {
  std::shared_lock guard(iLock);
  auto it = iEntries.find(key);
  if (it == iEntries.end())
    throw INotContainsKeyException("No attribute " + keyText(key) + " in the attribute maps");
  return it->second;
}

template <typename Key>
bool AttributeMap<Key>::containsElementWithKey(const Key& key) const {
  std::shared_lock guard(iLock);
  return iEntries.count(key) != 0;
}

template <typename Key>
std::size_t AttributeMap<Key>::numberOfElements() const {
  std::shared_lock guard(iLock);
  return iEntries.size();
}

template <typename Key>
void AttributeMap<Key>::add(const Key& key, const AttributeMapEntry& entry) {
  iEntries.emplace(key, entry);
}

template class AttributeMap<AttributeId>;
template class AttributeMap<std::string>;

const AttributeMap<AttributeId>& AttributeMaps::byEnum() {
  return AttributeMapsStore::instance().byEnum;
}

const AttributeMap<std::string>& AttributeMaps::byName() {
  return AttributeMapsStore::instance().byName;
}

void AttributeMaps::defineAttribute(AttributeId value, const std::string& name,
                                    const std::string& displayName) {
  AttributeMapsStore::instance().define(value, name, displayName);
}

void AttributeMaps::forgetAttribute(AttributeId value) {
  AttributeMapsStore::instance().forget(value);
}

Attribute::Attribute(const std::string& name)
    : iNames(AttributeMapsStore::instance().named(name)) {
  if (iNames != nullptr) return;
  iNames = new AttributeMapEntry{name, name, AttributeId(0)};
  iOwnNames = true;
}

Attribute::Attribute(AttributeId id) : iNames(&AttributeMaps::byEnum().elementWithKey(id)) {}

Attribute::Attribute(AttributeId id, const std::string& name, const std::string& displayName) {
  AttributeMaps::defineAttribute(id, name, displayName);
  iNames = &AttributeMaps::byEnum().elementWithKey(id);
}

Attribute::Attribute(const Attribute& other)
    : iNames(other.iOwnNames ? new AttributeMapEntry(*other.iNames) : other.iNames),
      iOwnNames(other.iOwnNames) {}

Attribute::~Attribute() {
  if (iOwnNames) delete iNames;
}

std::uint8_t Attribute::typeCode() const { return 0x27; }

bool Attribute::sameValue(const Attribute& other) const {
  return displayValue() == other.displayValue();
}

void Attribute::digestValue(AttributeDigest& digest) const {
  digest.add(kDigestOfDisplay);
  digest.add(displayValue());
}

}  // namespace kovra
