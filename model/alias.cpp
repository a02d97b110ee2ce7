#include "model/alias.h"

#include "model/host.h"
#include "platform/exception.h"

namespace kovra {

Alias::Alias(const Alias& other) : iHost(other.iHost), iAttributes(other.iAttributes) {}

Alias::~Alias() = default;

bool Alias::sameHost(const Alias& other) const {
  if (iHost && other.iHost) return iHost->resourceId() == other.iHost->resourceId();
  return iHost == other.iHost;
}

void Alias::setAttribute(std::unique_ptr<Attribute> value) {
  if (value) iAttributes.addOrReplace(std::move(value));
}

void Alias::attribute(std::string& result, int attributeNumber) const {
  const std::string& name = AttributeMaps::byEnum().elementWithKey(attributeNumber).iName;
  const Attribute* value = iAttributes.find(name);
  if (value == nullptr)
    throw IException("IntController  does not have attribute " + std::to_string(attributeNumber));
  result = value->valueString();
}

}  // namespace kovra
