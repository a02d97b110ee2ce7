#pragma once
// The CLASS of every NAME and ALIAS of a rules file, built by the reader's first pass and used by
// the connection-expression reader of the second. The first stanza that uses a name decides.

#include <map>
#include <string>

class RuleNameTable {
 public:
  // Adds the entry unless the name is already held (names compare exactly).
  void add(const std::string& name, const std::string& className) {
    iEntries.emplace(name, className);
  }
  // The class of the name; null when the table does not hold it.
  const std::string* classOf(const std::string& name) const {
    auto it = iEntries.find(name);
    return it == iEntries.end() ? nullptr : &it->second;
  }
  std::size_t size() const { return iEntries.size(); }

 private:
  std::map<std::string, std::string> iEntries;
};
