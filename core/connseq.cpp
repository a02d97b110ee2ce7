#include "core/connseq.h"

#include <algorithm>

#include "platform/exception.h"

namespace kovra {

namespace {

// Enumeration work (nodes explored plus nodes copied into results) beyond which a graph is
// refused: real loops stay many orders of magnitude below it, and a reply that describes a
// dense mesh would otherwise keep discovery busy for ever.
constexpr std::size_t kSequenceWorkLimit = 2'000'000;

std::string decimal(std::int32_t type) { return std::to_string(static_cast<std::uint32_t>(type)); }

ConnLink makeLink(ConnNode* to, std::int32_t type, const std::string& data, std::uint32_t port) {
  ConnLink link;
  link.iTo = to;
  link.iType = type;
  link.iPort = port;
  link.iPortFlag = (type == CDT_HostBusSlotNumber || type == CDT_LoopNetConn) ? 1 : 0;
  if (data.empty()) {
    link.iData = to->iKey;
    link.iDescription = decimal(type) + ":" + to->iKey;
    link.iDataWasEmpty = 1;
  } else if (type == 7 || type == 8) {
    link.iData = data;
    link.iDescription = decimal(type) + ":" + data + ":" + to->iKey;
  } else {
    link.iData = data;
    link.iDescription = decimal(type) + ":" + data;
  }
  return link;
}

}  // namespace

std::string ConnNode::linkDataTo(std::int32_t type, const std::string& key) const {
  for (const ConnLink& link : iLinks.links())
    if (link.iType == type && link.iTo->iKey == key) return link.iData;
  return "";
}

const ConnLink* ConnLinks::find(std::string_view description) const {
  auto it = std::lower_bound(
      iLinks.begin(), iLinks.end(), description,
      [](const ConnLink& link, std::string_view d) { return link.iDescription < d; });
  return it != iLinks.end() && it->iDescription == description ? &*it : nullptr;
}

const ConnLink* ConnLinks::at(std::string_view description) const {
  const ConnLink* link = find(description);
  if (link == nullptr) throw IException("No link " + std::string(description));
  return link;
}

void ConnLinks::order() {
  // Stable, so that of the links with one description the first made comes first and stays.
  std::stable_sort(iLinks.begin(), iLinks.end(), [](const ConnLink& a, const ConnLink& b) {
    return a.iDescription < b.iDescription;
  });
  auto kept = std::unique(iLinks.begin(), iLinks.end(), [](const ConnLink& a, const ConnLink& b) {
    return a.iDescription == b.iDescription;
  });
  iLinks.erase(kept, iLinks.end());
}

ConnSequenceList::ConnSequenceList(const PrimaryConnList& source) {
  const ResourceId& queried = source.queried();
  iRoot = nodeFor(queried);
  for (const PrimaryConn& entry : source) {
    if (entry.iRecords.isEmpty()) addLink(queried, entry.iResource, ConnLink::noType, "", 0);
    for (const ConnRecord& record : entry.iRecords) {
      if (record.iType == CDT_LoopNetConn && record.iConnection) {
        const LoopNetConnection& cable = *record.iConnection;
        addLink(queried, entry.iResource, ConnLink::noType, "", 0);
        addLink(cable.iResource1, cable.iResource2, CDT_LoopNetConn,
                std::to_string(cable.iPort1.iNumber), cable.iPort2.iNumber);
        addLink(cable.iResource2, cable.iResource1, CDT_LoopNetConn,
                std::to_string(cable.iPort2.iNumber), cable.iPort1.iNumber);
      } else {
        std::string data =
            record.iType == CDT_LoopUID ? record.iUid.value_or("") : std::to_string(record.iValue);
        addLink(queried, entry.iResource, record.iType, data, 0);
      }
    }
  }
  for (ConnNode& node : iNodes) node.iLinks.order();
}

std::size_t ConnSequenceList::ResourceHash::operator()(const ResourceId& id) const {
  std::size_t h = std::hash<std::string>()(id.Rid);
  for (std::size_t part : {std::size_t(id.TechCode), std::size_t(id.MajorType),
                           std::size_t(std::uint32_t(id.MinorType))})
    h = h * 1000003u ^ part;
  return h;
}

ConnNode* ConnSequenceList::nodeFor(const ResourceId& resource) {
  auto known = iByResource.find(resource);
  if (known != iByResource.end()) return known->second;
  ConnNode* made = &iNodes.emplace_back(resource.asString(), resource, iNodes.size());
  iByResource.emplace(resource, made);
  return made;
}

void ConnSequenceList::addLink(const ResourceId& from, const ResourceId& to, std::int32_t type,
                               const std::string& data, std::uint32_t port) {
  ConnNode* fromNode = nodeFor(from);
  ConnNode* toNode = nodeFor(to);
  // A link whose description the node already has is dropped when the links are put in order:
  // the first one stays.
  fromNode->iLinks.add(makeLink(toNode, type, data, port));
}

const ConnNode* ConnSequenceList::node(const ResourceId& resource) const {
  auto it = iByResource.find(resource);
  return it == iByResource.end() ? nullptr : it->second;
}

const ConnLinks* ConnSequenceList::linksOf(const ResourceId& resource) const {
  const ConnNode* n = node(resource);
  return n ? &n->iLinks : nullptr;
}

std::optional<std::vector<ConnSequence>> ConnSequenceList::sequencesFrom(
    const ResourceId& start) const {
  const ConnNode* s = node(start);
  if (s == nullptr) return std::nullopt;

  // Depth-first over the simple paths from s, kept on an explicit stack so that a long chain of
  // resources cannot exhaust the thread's stack. Each frame is one explored sequence: the path
  // up to and including its node.
  struct Frame {
    const ConnNode* node;
    const ConnNode* previous;
    const ConnLink* next;
    const ConnLink* end;
    bool added;
  };
  std::vector<ConnSequence> result;
  ConnSequence path;
  std::vector<char> onPath(iNodes.size(), 0);  // by node index
  std::vector<Frame> stack;
  std::size_t work = 0;

  auto explore = [&](const ConnNode* n, const ConnNode* previous) {
    if (++work > kSequenceWorkLimit)
      throw IException("Too many connection sequences from " + s->iKey);
    const std::vector<ConnLink>& links = n->iLinks.links();
    stack.push_back(Frame{n, previous, links.data(), links.data() + links.size(), false});
    path.push_back(n);
    onPath[n->iIndex] = 1;
  };
  explore(s, nullptr);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.end) {
      onPath[f.node->iIndex] = 0;
      path.pop_back();
      stack.pop_back();
      continue;
    }
    const ConnNode* c = f.node;
    const ConnNode* v = f.previous;
    const ConnNode* t = (f.next++)->iTo;
    bool add = false;
    if (t == c) {
      continue;
    } else if (t == s && v != s) {
      add = true;
    } else if (v != nullptr && t == v) {
      add = c->iLinks.size() == 1;
    } else if (onPath[t->iIndex]) {
      add = true;
    } else {
      explore(t, c);
      continue;
    }
    // A sequence enters the result once, however many of its links end it.
    if (add && !f.added) {
      f.added = true;
      work += path.size();
      if (work > kSequenceWorkLimit)
        throw IException("Too many connection sequences from " + s->iKey);
      result.push_back(path);
    }
  }
  return result;
}

}  // namespace kovra
