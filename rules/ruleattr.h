#pragma once
// One ATTRIB line of a rule: an attribute name and its permitted values in file order
// (duplicates kept). Built by the reader, owned by its rule, read-only afterwards.

#include <string>
#include <vector>

class RuleAttribute {
 public:
  explicit RuleAttribute(const std::string& name) : name(name) {}

  void addValue(const std::string& value) { values.push_back(value); }
  bool hasName(const std::string& text) const { return name == text; }

  // The first value; an entry without values throws IException "Attribute <name> does not
  // contain a default value".
  const std::string& defaultValue() const;

  std::string name;
  std::vector<std::string> values;
};
