#pragma once
// ConnSequenceList: the directed graph of resources and connections that one PrimaryConnList
// describes, and the sequences (paths from a start resource that follow the links until they
// end, close on themselves or come back to the start) that discovery walks. Built completely by
// the constructor, then only read; any number of threads may read one graph at once.

#include <cstdint>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/connlist.h"
#include "core/resid.h"

namespace kovra {

class ConnNode;

struct ConnLink {
  // The type of a link that stands for no connection record.
  static constexpr std::int32_t noType = 21;

  ConnNode* iTo = nullptr;
  std::string iData;           // any bytes; the target's key when the link was made without data
  std::int32_t iPortFlag = 0;  // 1 for CDT_HostBusSlotNumber and CDT_LoopNetConn links
  std::uint32_t iPort = 0;     // for a cable: the port number at the target end
  std::string iDescription;    // the link's key within its node
  std::int32_t iDataWasEmpty = 0;
  std::int32_t iType = noType;

  void print(std::ostream& out = std::cout) const;
};

// The links of a node, read like a map from description to link: in byte order of their
// descriptions (a proper prefix first), one link per description. Kept in one array, so that a
// graph costs few allocations to build and to free.
class ConnLinks {
 public:
  // An entry as a map gives it: the description, then the link.
  using Entry = std::pair<const std::string&, const ConnLink*>;
  class const_iterator {
   public:
    explicit const_iterator(const ConnLink* at = nullptr) : iAt(at) {}
    Entry operator*() const { return {iAt->iDescription, iAt}; }
    const_iterator& operator++() {
      ++iAt;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(iAt++); }
    bool operator==(const const_iterator&) const = default;

   private:
    const ConnLink* iAt;
  };

  const_iterator begin() const { return const_iterator(iLinks.data()); }
  const_iterator end() const { return const_iterator(iLinks.data() + iLinks.size()); }
  std::size_t size() const { return iLinks.size(); }
  bool empty() const { return iLinks.empty(); }
  // The link with the description; null when there is none.
  const ConnLink* find(std::string_view description) const;
  bool contains(std::string_view description) const { return find(description) != nullptr; }
  // The link with the description; IException when there is none.
  const ConnLink* at(std::string_view description) const;
  // The links in order, for walking them by position.
  const std::vector<ConnLink>& links() const { return iLinks; }

 private:
  friend class ConnSequenceList;
  // Links as they were made; order() puts them in order and keeps the first of each description.
  void add(ConnLink link) { iLinks.push_back(std::move(link)); }
  void order();

  std::vector<ConnLink> iLinks;
};

class ConnNode {
 public:
  ConnNode(std::string key, const ResourceId& resource, std::size_t index = 0)
      : iKey(std::move(key)), iResource(resource), iIndex(index) {}

  // The data of the first link (in description order) of the given type whose target has the
  // given key; "" when there is none.
  std::string linkDataTo(std::int32_t type, const std::string& key) const;

  void print(std::ostream& out = std::cout) const;

  std::string iKey;  // the resource's asString()
  ResourceId iResource;
  std::size_t iIndex;  // its place among the nodes of its graph, from 0
  ConnLinks iLinks;
};

// A path of nodes of one graph, start first; valid while the graph lives.
using ConnSequence = std::vector<const ConnNode*>;

class ConnSequenceList {
 public:
  explicit ConnSequenceList(const PrimaryConnList& source);
  ConnSequenceList(const ConnSequenceList&) = delete;
  ConnSequenceList& operator=(const ConnSequenceList&) = delete;

  // The sequences from `start`, each once, in the order they were found; none (not an empty
  // list) when the graph holds no node for `start`. Raises IException when the graph has so
  // many paths that enumerating them would not end in reasonable time.
  std::optional<std::vector<ConnSequence>> sequencesFrom(const ResourceId& start) const;

  // The links leaving the node of `resource`; null when the graph has no such node.
  const ConnLinks* linksOf(const ResourceId& resource) const;

  const ConnNode* root() const { return iRoot; }
  const ConnNode* node(const ResourceId& resource) const;
  std::size_t numberOfNodes() const { return iNodes.size(); }

  // The graph as a tree from the root; a node reached again prints only its row.
  void print(std::ostream& out = std::cout) const;

 private:
  ConnNode* nodeFor(const ResourceId& resource);
  void addLink(const ResourceId& from, const ResourceId& to, std::int32_t type,
               const std::string& data, std::uint32_t port);

  struct ResourceHash {
    std::size_t operator()(const ResourceId& id) const;
  };

  std::deque<ConnNode> iNodes;  // in the order made; a node never moves
  // The same nodes by resource: finding one costs no text of its key.
  std::unordered_map<ResourceId, ConnNode*, ResourceHash> iByResource;
  ConnNode* iRoot = nullptr;
};

void printSequences(const std::vector<ConnSequence>& sequences, std::ostream& out = std::cout);
void printSequence(const ConnSequence& sequence, std::ostream& out = std::cout);
void printLinks(const ConnSequenceList& graph, const ResourceId& resource,
                std::ostream& out = std::cout);

}  // namespace kovra
