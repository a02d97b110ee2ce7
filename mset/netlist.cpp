#include "mset/netlist.h"

#include <algorithm>
#include <utility>

#include "model/network/network.h"
#include "platform/strings.h"

namespace kovra {

bool NetworkList::add(Network* network) {
  if (network == nullptr || find(network->name()) != nullptr) return false;
  iList.push_back(network);
  file(network);
  return true;
}

Network* NetworkList::find(const std::string& name) const {
  auto [first, last] = iByName.equal_range(lower(name));
  for (auto it = first; it != last; ++it)
    if (it->second->name() == name) return it->second;
  return nullptr;
}

std::size_t NetworkList::countNamed(const std::string& name) const {
  auto [first, last] = iByName.equal_range(lower(name));
  return std::count_if(first, last,
                       [&name](const auto& held) { return held.second->name() == name; });
}

Network* NetworkList::findIgnoringCase(std::string_view name, const Network* except) const {
  auto [first, last] = iByName.equal_range(lower(name));
  for (auto it = first; it != last; ++it)
    if (it->second != except) return it->second;
  return nullptr;
}

bool NetworkList::remove(const Network* network) {
  if (!contains(network)) return false;
  unfile(network);
  iList.erase(std::find(iList.begin(), iList.end(), network));
  return true;
}

void NetworkList::replace(const Network* from, Network* to) {
  if (!contains(from)) return;
  unfile(from);
  *std::find(iList.begin(), iList.end(), from) = to;
  file(to);
}

void NetworkList::clear() {
  iList.clear();
  iByName.clear();
  iFiled.clear();
}

void NetworkList::swap(NetworkList& other) noexcept {
  iList.swap(other.iList);
  iByName.swap(other.iByName);
  iFiled.swap(other.iFiled);
}

void NetworkList::renamed(const Network& network) {
  if (!contains(&network)) return;
  file(unfile(&network));
}

void NetworkList::file(Network* network) {
  std::string key = lower(network->name());
  iByName.emplace(key, network);
  iFiled[network] = std::move(key);
}

Network* NetworkList::unfile(const Network* network) {
  auto filed = iFiled.find(network);
  Network* member = nullptr;
  auto [first, last] = iByName.equal_range(filed->second);
  for (auto it = first; it != last; ++it)
    if (it->second == network) {
      member = it->second;
      iByName.erase(it);
      break;
    }
  iFiled.erase(filed);
  return member;
}

}  // namespace kovra
