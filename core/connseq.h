#pragma once
// ConnSequenceList: the directed graph of resources and connections that one PrimaryConnList
// describes, and the sequences (paths from a start resource that follow the links until they
// end, close on themselves or come back to the start) that discovery walks. Built completely by
// the constructor, then only read; any number of threads may read one graph at once.

#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

// Links of a node by description, in byte order (a proper prefix first).
using ConnLinks = std::map<std::string, std::unique_ptr<ConnLink>>;

class ConnNode {
 public:
  ConnNode(std::string key, const ResourceId& resource)
      : iKey(std::move(key)), iResource(resource) {}

  // The data of the first link (in description order) of the given type whose target has the
  // given key; "" when there is none.
  std::string linkDataTo(std::int32_t type, const std::string& key) const;

  void print(std::ostream& out = std::cout) const;

  std::string iKey;  // the resource's asString()
  ResourceId iResource;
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
  bool addLink(const ResourceId& from, const ResourceId& to, std::int32_t type,
               const std::string& data, std::uint32_t port);

  struct ResourceHash {
    std::size_t operator()(const ResourceId& id) const;
  };

  std::map<std::string, std::unique_ptr<ConnNode>> iNodes;
  // The same nodes by resource: finding one costs no text of its key.
  std::unordered_map<ResourceId, ConnNode*, ResourceHash> iByResource;
  ConnNode* iRoot = nullptr;
};

void printSequences(const std::vector<ConnSequence>& sequences, std::ostream& out = std::cout);
void printSequence(const ConnSequence& sequence, std::ostream& out = std::cout);
void printLinks(const ConnSequenceList& graph, const ResourceId& resource,
                std::ostream& out = std::cout);

}  // namespace kovra
