#include "rules/ruleattr.h"

#include "platform/exception.h"

const std::string& RuleAttribute::defaultValue() const {
  if (values.empty()) throw IException("Attribute " + name + " does not contain a default value");
  return values.front();
}
