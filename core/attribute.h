#pragma once
// Attribute: the abstract base of the typed attribute values (attrtypes.h). It carries the
// attribute's name (what management-set files store, e.g. RDE_SizeInMB) and its display name
// (the label users see); the typed classes add the value. The process-wide AttributeMaps
// translate between enumeration values, names and display names.
//
// Objects are made on the window thread and on the agent-query threads; each is immutable after
// construction, so reading one from several threads needs no lock. The maps are safe from any
// thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "core/attrdigest.h"
#include "core/attrvocab.h"

namespace kovra {

struct AttributeMapEntry {
  std::string iName;
  std::string iDisplayName;
  AttributeId iEnum = 0;
};

// One of the two process-wide attribute maps, keyed by enumeration value or by name (exact
// text). Entries are added only through AttributeMaps and never change; only tests take one
// away again (forgetAttribute), so a reference to one stays valid for the rest of the run.
template <typename Key>
class AttributeMap {
 public:
  AttributeMap(const AttributeMap&) = delete;
  AttributeMap& operator=(const AttributeMap&) = delete;

  // The entry of the key; INotContainsKeyException (an IException) when there is none.
  const AttributeMapEntry& elementWithKey(const Key& key) const;
  bool containsElementWithKey(const Key& key) const;
  std::size_t numberOfElements() const;

 private:
  friend struct AttributeMapsStore;
  explicit AttributeMap(std::shared_mutex& lock) : iLock(lock) {}
  void add(const Key& key, const AttributeMapEntry& entry);  // caller holds the lock exclusively

  std::shared_mutex& iLock;  // shared by both maps, so that they change together
  std::unordered_map<Key, AttributeMapEntry> iEntries;
};

class AttributeMaps {
 public:
  // Each builds both maps from the vocabulary on first use (once, whichever thread comes first).
  static const AttributeMap<AttributeId>& byEnum();
  static const AttributeMap<std::string>& byName();

  // Registers an enumeration value that the vocabulary does not hold, in both maps at once.
  // Registering again exactly what is registered (same value, name and display name) does
  // nothing, so threads that race to register one new value all succeed. A value registered
  // with another name or display name throws IException "Attribute Enum <n> already exists in
  // Attribute Maps"; a name registered under another value throws "Attribute Name <name>
  // already exists in Attribute Maps". Neither map changes when it throws.
  static void defineAttribute(AttributeId value, const std::string& name,
                              const std::string& displayName);
  // Takes a value that defineAttribute registered out of both maps (nothing for a value of the
  // vocabulary or one not registered). For tests, which leave the program-wide maps as they
  // found them; nothing may still hold a reference to the entry.
  static void forgetAttribute(AttributeId value);
};

class Attribute {
 public:
  virtual ~Attribute();
  Attribute& operator=(const Attribute&) = delete;

  const std::string& name() const { return iNames->iName; }
  const std::string& displayName() const { return iNames->iDisplayName; }

  // A heap copy of the same class, name, display name and value; the caller owns it.
  virtual std::unique_ptr<Attribute> clone() const = 0;
  // The value as plain text, as management-set files store it (read back by makeAttribute).
  virtual std::string valueString() const = 0;
  // The value as users see it: coded values become texts by number, texts stay as they are.
  virtual std::string displayValue() const = 0;
  // Whether the value matches a text of the rules file; each class has its own rule.
  virtual bool matches(const std::string& text) const = 0;
  // The class's one-byte type code; 0x27 unless a class says otherwise.
  virtual std::uint8_t typeCode() const;
  // True when the display texts of both attributes are equal; the other may be of any class.
  virtual bool sameValue(const Attribute& other) const;
  // Adds the value to the digest so that two attributes of one name that add the same are the
  // same value as sameValue tells: by default the display text (tagged as one); a class whose
  // display text follows from its class and value alone may add those instead, tagged apart.
  virtual void digestValue(AttributeDigest& digest) const;
  // The tags that begin a value's part of a digest.
  static constexpr std::uint64_t kDigestOfDisplay = 1;
  static constexpr std::uint64_t kDigestOfClassAndValue = 2;

 protected:
  // By name, as management-set files give it: the maps supply the display name. A name that
  // is all digits stands for that enumeration value ("0005" becomes RDE_Name). A name the maps
  // do not know is kept as both name and display name. Never fails.
  explicit Attribute(const std::string& name);
  // By enumeration value; INotContainsKeyException (an IException) for a value not registered.
  explicit Attribute(AttributeId id);
  // Registers the value with AttributeMaps::defineAttribute first, and fails as that does.
  Attribute(AttributeId id, const std::string& name, const std::string& displayName);
  // The same names; the copy is held by no collection yet.
  Attribute(const Attribute& other);

 private:
  friend class AttributeColl;

  // The names: the maps' own entry for a number they hold, which lives as long as the process
  // (so that a device's few dozen attributes copy no text), or an entry of the attribute's own
  // (iOwnNames) for a name the maps do not know. Never null.
  const AttributeMapEntry* iNames = nullptr;
  // How many collections hold this attribute: a copy of a collection holds the same ones, and
  // the last collection to let one go deletes it.
  mutable std::atomic<std::uint32_t> iHolders{0};
  bool iOwnNames = false;
};

}  // namespace kovra
