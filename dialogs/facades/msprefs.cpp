#include "dialogs/facades/msprefs.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "model/network/network.h"
#include "mset/netimage.h"

namespace kovra {

namespace {

bool sameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool domainCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
}

}  // namespace

bool holdsDomain(const StringColl& domains, const std::string& name) {
  return std::any_of(domains.begin(), domains.end(),
                     [&](const std::string& d) { return sameLetters(d, name); });
}

bool checkDomainName(const StringColl& domains, const std::string& name) {
  if (holdsDomain(domains, name) || name.empty()) return false;
  if (!std::all_of(name.begin(), name.end(), domainCharacter)) return false;
  if (name.front() == '-' || name.back() == '-') return false;
  const auto dots = std::count(name.begin(), name.end(), '.');
  if (dots < 1 || dots > 3) return false;
  if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos)
    return false;
  return true;
}

void followSelection(StringColl& preferences, const StringColl& selected) {
  for (const std::string& text : selected) {
    if (std::find(preferences.begin(), preferences.end(), text) == preferences.end())
      preferences.push_back(text);
  }
  const std::unordered_set<std::string> chosen(selected.begin(), selected.end());
  std::erase_if(preferences, [&](const std::string& p) { return chosen.count(p) == 0; });
}

std::array<std::string, 7> previewLines(const StringColl& preferences) {
  std::array<std::string, 7> lines;
  for (std::size_t k = 0; k < lines.size() && k < preferences.size(); ++k)
    lines[k] = preferences[k];
  return lines;
}

std::size_t shownNetworkCount(const NetworkImages& set) {
  std::size_t count = set.allNetworks().size();
  const Network* d = set.defaultNetwork();
  if (d && d->physicalDisks().empty() && d->logicalDisks().empty() && d->controllers().empty() &&
      d->unknowns().empty() && d->connections().empty() && d->blanks().empty() &&
      d->empties().empty() && d->missingDevices().empty() && d->missingConnections().empty() &&
      count > 0)
    --count;
  return count;
}

}  // namespace kovra
