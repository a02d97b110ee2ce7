#include "core/attrcoll.h"

#include "platform/exception.h"

namespace kovra {

AttributeColl::AttributeColl(const AttributeColl& other) {
  for (const auto& [name, attribute] : other.iAttributes)
    iAttributes.emplace(name, attribute->clone());
}

AttributeColl& AttributeColl::operator=(const AttributeColl& other) {
  if (this != &other) {
    AttributeColl copy(other);
    iAttributes.swap(copy.iAttributes);
  }
  return *this;
}

bool AttributeColl::add(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return false;
  std::string name = attribute->name();
  return iAttributes.try_emplace(std::move(name), std::move(attribute)).second;
}

void AttributeColl::addOrReplace(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return;
  std::string name = attribute->name();
  iAttributes.insert_or_assign(std::move(name), std::move(attribute));
}

bool AttributeColl::containsElementWithKey(const std::string& name) const {
  return iAttributes.count(name) != 0;
}

const Attribute* AttributeColl::find(const std::string& name) const {
  auto it = iAttributes.find(name);
  return it == iAttributes.end() ? nullptr : it->second.get();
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
  auto node = iAttributes.extract(name);
  return node ? std::move(node.mapped()) : nullptr;
}

bool AttributeColl::remove(const std::string& name) { return iAttributes.erase(name) != 0; }

void AttributeColl::removeAll() { iAttributes.clear(); }

}  // namespace kovra
