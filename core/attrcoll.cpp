#include "core/attrcoll.h"

#include <algorithm>

#include "platform/exception.h"

namespace kovra {

AttributeColl::AttributeColl(const AttributeColl& other) {
  iAttributes.reserve(other.iAttributes.size());
  for (const auto& attribute : other.iAttributes) iAttributes.push_back(attribute->clone());
}

AttributeColl& AttributeColl::operator=(const AttributeColl& other) {
  if (this != &other) {
    AttributeColl copy(other);
    iAttributes.swap(copy.iAttributes);
  }
  return *this;
}

AttributeColl::Entries::iterator AttributeColl::place(std::string_view name) {
  // Sets taken over from another collection arrive in name order: they append.
  if (iAttributes.empty() || iAttributes.back()->name() < name) return iAttributes.end();
  return std::lower_bound(
      iAttributes.begin(), iAttributes.end(), name,
      [](const std::unique_ptr<Attribute>& held, std::string_view n) { return held->name() < n; });
}

AttributeColl::Entries::const_iterator AttributeColl::place(std::string_view name) const {
  return const_cast<AttributeColl*>(this)->place(name);
}

bool AttributeColl::add(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return false;
  const auto at = place(attribute->name());
  if (holds(at, attribute->name())) return false;
  iAttributes.insert(at, std::move(attribute));
  return true;
}

void AttributeColl::addOrReplace(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return;
  const auto at = place(attribute->name());
  if (holds(at, attribute->name()))
    *at = std::move(attribute);
  else
    iAttributes.insert(at, std::move(attribute));
}

bool AttributeColl::containsElementWithKey(const std::string& name) const {
  return find(name) != nullptr;
}

const Attribute* AttributeColl::find(const std::string& name) const {
  const auto at = place(name);
  return holds(at, name) ? at->get() : nullptr;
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
  const auto at = place(name);
  if (!holds(at, name)) return nullptr;
  std::unique_ptr<Attribute> taken = std::move(*at);
  iAttributes.erase(at);
  return taken;
}

bool AttributeColl::remove(const std::string& name) { return take(name) != nullptr; }

void AttributeColl::removeAll() { iAttributes.clear(); }

}  // namespace kovra
