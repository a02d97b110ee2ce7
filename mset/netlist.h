#pragma once
// NetworkList: the set's networks in their order, filed by name ignoring letter case (as
// equalIgnoringCase compares), so that adding a network, finding one by name and checking a new
// name ask the index instead of walking every network. Holds no network: the set owns them.
// A member's name changes only through Network::setName, which tells the list (renamed); a name
// given to a network outside the list is filed when it is added. Window thread, as the set.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/fwd.h"

namespace kovra {

class NetworkList {
 public:
  using const_iterator = std::vector<Network*>::const_iterator;

  const_iterator begin() const { return iList.begin(); }
  const_iterator end() const { return iList.end(); }
  std::size_t size() const { return iList.size(); }
  bool empty() const { return iList.empty(); }
  const std::vector<Network*>& elements() const { return iList; }
  operator const std::vector<Network*>&() const { return iList; }

  // Appends the network; false, and nothing changes, for null or a name a member holds exactly.
  bool add(Network* network);
  // The member of exactly this name, or null.
  Network* find(const std::string& name) const;
  // How many members hold exactly this name.
  std::size_t countNamed(const std::string& name) const;
  // A member other than `except` whose name equals `name` ignoring letter case, or null.
  Network* findIgnoringCase(std::string_view name, const Network* except) const;
  bool contains(const Network* network) const { return iFiled.count(network) != 0; }
  // False when the network is no member.
  bool remove(const Network* network);
  // `to` takes the place of the member `from` (nothing when `from` is no member).
  void replace(const Network* from, Network* to);
  void clear();
  void swap(NetworkList& other) noexcept;
  // A member's name changed: filed under its new name. Nothing for a network that is no member.
  void renamed(const Network& network);
  // Puts the members in another order; membership and names stay.
  template <class Less>
  void stableSort(Less less);

 private:
  void file(Network* network);
  // Takes a member out of the index (not out of the order), as the index holds it.
  Network* unfile(const Network* network);

  std::vector<Network*> iList;
  std::unordered_multimap<std::string, Network*> iByName;  // by lower-cased name
  std::unordered_map<const Network*, std::string> iFiled;  // each member's key in iByName
};

}  // namespace kovra

#include <algorithm>

namespace kovra {

template <class Less>
void NetworkList::stableSort(Less less) {
  std::stable_sort(iList.begin(), iList.end(), less);
}

}  // namespace kovra
