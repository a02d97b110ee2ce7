// Recognising unknown devices as the adapters of other hosts by comparing every host's view of
// a loop, and turning the temporary cables of unknown devices into connections.
#include <algorithm>
#include <memory>

#include "agent/llaccess.h"
#include "discover/ahead.h"
#include "discover/discover.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/discres.h"
#include "model/host/host.h"
#include "model/network/port.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/strings.h"

namespace kovra {

namespace {

constexpr std::uint32_t kAdapter = 3;
constexpr std::uint32_t kUnidentified = 11;

bool isAdapter(const PhysicalDevice& device) { return isControllerClass(device.whatClassAmI()); }

// A node's token in the comparison of loop views: adapters, a host's own or another's, read alike.
bool readsAsUnknown(const ResourceId& node) {
  return node.MajorType == kAdapter || node.MajorType == kUnidentified;
}

}  // namespace

std::vector<DiscoverController::ConnectionSequence> DiscoverController::busSequences(
    const Bus& bus, const HostRefColl& hosts,
    std::vector<std::unique_ptr<ConnSequenceList>>& sequenceLists,
    std::vector<std::unique_ptr<PrimaryConnList>>& connLists, std::vector<TokenSequence>& tokens) {
  std::vector<ConnectionSequence> result;
  for (Host* host : hosts) {
    std::unique_ptr<PrimaryConnList> list;
    std::unique_ptr<ConnSequenceList> graph;  // built ahead with the listing, when it was
    bool failed = false;
    try {
      if (iAhead == nullptr ||
          !iAhead->take(host->agentAccess(), bus.resourceId(), list, graph, failed))
        list = host->agentAccess().listPrimaryConnectedAny(bus.resourceId());
    } catch (const IAccessError&) {
      continue;
    }
    if (failed) continue;  // as a failed call above
    connLists.push_back(std::move(list));
    if (!graph) graph = std::make_unique<ConnSequenceList>(*connLists.back());
    sequenceLists.push_back(std::move(graph));
    for (const PrimaryConn& entry : *connLists.back()) {
      if (entry.iResource.MajorType != kAdapter) continue;
      auto found = sequenceLists.back()->sequencesFrom(entry.iResource);
      if (!found) continue;
      ConnectionSequence sequence;
      TokenSequence sequenceTokens;
      for (const ConnSequence& nodes : *found) {
        Path& path = sequence.emplace_back();
        TokenPath& pathTokens = sequenceTokens.emplace_back();
        path.reserve(nodes.size());
        pathTokens.reserve(nodes.size());
        for (const ConnNode* node : nodes) {
          path.push_back(node->iResource);
          // The node's key is its resource's text, made once with the graph.
          pathTokens.push_back(nodeToken(node->iResource, node->iKey));
        }
      }
      result.push_back(std::move(sequence));
      tokens.push_back(std::move(sequenceTokens));
    }
  }
  return result;
}

std::string DiscoverController::nodeToken(const ResourceId& node, const std::string& key) {
  return readsAsUnknown(node) ? std::string("U") : key;
}

void DiscoverController::unknownPositions(const Path& path, const TokenPath& tokens,
                                          std::vector<int>& positions) {
  bool first = true;
  for (std::size_t i = 0; i < tokens.size() && i < path.size(); ++i) {
    if (tokens[i] != "U") continue;
    if (first) {  // the path's own start adapter
      first = false;
      continue;
    }
    if (path[i].MajorType != kUnidentified) continue;  // another adapter on the loop
    positions.push_back(static_cast<int>(i) + 1);
  }
}

std::string DiscoverController::rotationKey(const TokenPath& tokens, std::size_t at) {
  std::size_t length = tokens[at].size();
  for (const std::string& t : tokens) length += t.size();
  std::string key;
  key.reserve(length);
  key = tokens[at];
  for (std::size_t k = at; k < tokens.size(); ++k) key += tokens[k];
  for (std::size_t k = 0; k < at; ++k) key += tokens[k];
  return key;
}

std::string DiscoverController::sequenceKey(const TokenPath& tokens) {
  if (tokens.empty()) return std::string();
  std::size_t length = tokens.front().size();
  for (const std::string& t : tokens) length += t.size();
  std::string key;
  key.reserve(length);
  key = tokens.front();
  for (const std::string& t : tokens) key += t;
  return key;
}

std::vector<DiscoverController::KeySequence> DiscoverController::sequenceKeys(
    const std::vector<TokenSequence>& tokens) {
  std::vector<KeySequence> keys;
  keys.reserve(tokens.size());
  for (const TokenSequence& sequence : tokens) {
    KeySequence k;
    k.reserve(sequence.size());
    for (const TokenPath& path : sequence) k.push_back(sequenceKey(path));
    keys.push_back(std::move(k));
  }
  return keys;
}

std::vector<DiscoverController::PathMatch> DiscoverController::matchPath(
    const std::vector<ConnectionSequence>& sequences, const Path& path, const TokenPath& tokens,
    std::size_t own, const std::vector<KeySequence>& keys) {
  std::vector<int> positions;
  unknownPositions(path, tokens, positions);
  std::vector<PathMatch> matches;
  for (int position : positions) {
    const auto at = static_cast<std::size_t>(position) - 1;
    // Each rotation is only compared: its key is made without making the rotation.
    const std::string key = rotationKey(tokens, at);
    bool matched = false;
    for (std::size_t s = 0; s < keys.size() && !matched; ++s) {
      if (s == own) continue;
      for (std::size_t p = 0; p < keys[s].size(); ++p) {
        const std::string& other = keys[s][p];
        if (other == key || startsWith(key, other) || startsWith(other, key)) {
          matches.push_back({at, sequences[s][p].front()});
          matched = true;
          break;
        }
      }
    }
  }
  return matches;
}

void DiscoverController::seesLoop(const ResourceId& loop, Host& host) {
  std::vector<Host*>& viewers = iLoopViewers[orderedKey(loop)];
  if (std::find(viewers.begin(), viewers.end(), &host) == viewers.end()) viewers.push_back(&host);
}

HostRefColl DiscoverController::loopViewers(const Bus& loop, const HostRefColl& hosts) const {
  HostRefColl viewers;
  const auto found = iLoopViewers.find(orderedKey(loop.resourceId()));
  if (found == iLoopViewers.end()) return viewers;
  // By the keys the run knows the hosts by, so that a host met under another object counts.
  std::vector<ResourceId> keys;
  for (const Host* host : found->second) keys.push_back(hostKey(*host));
  for (Host* host : hosts)
    if (std::find(keys.begin(), keys.end(), hostKey(*host)) != keys.end()) viewers.push_back(host);
  return viewers;
}

void DiscoverController::resolveUnknowns() {
  DiscoverResults& r = *iResults;
  const HostRefColl hosts = runHosts();  // before the result set's lock
  std::lock_guard<std::recursive_mutex> lock(r.iLock);
  if (r.iUnknowns.empty()) return;

  // Only a loop that reported an unknown device's cables is compared.
  KeyedSet<Bus> loops;
  for (UnknownDevice* unknown : r.iUnknowns)
    if (auto* bus = dynamic_cast<Bus*>(r.reportingDevice(unknown))) loops.add(bus);
  if (loops.empty()) return;

  if (hosts.size() <= 1) {
    connectUnknowns();
    return;
  }

  std::vector<UnknownDevice*> resolved;
  std::vector<PhysicalDevice*> real;
  struct Resolved {
    std::vector<UnknownDevice*>& devices;
    DiscoverResults& results;
    // Resolved devices are destroyed however the step ends, and leave no reference behind: each
    // left the result set's collections as it was resolved.
    ~Resolved() {
      for (UnknownDevice* u : devices) {
        results.forgetReports(u);
        delete u;
      }
      devices.clear();
    }
  } cleanup{resolved, r};
  // Room for every unknown, so that a device recorded as resolved has left the collections too.
  resolved.reserve(r.iUnknowns.size());
  real.reserve(r.iUnknowns.size());

  // The view of every loop of each host that sees it is asked at once; the comparison takes them
  // in its order.
  std::vector<HostRefColl> viewers;
  viewers.reserve(loops.size());
  for (Bus* loop : loops) viewers.push_back(loopViewers(*loop, hosts));
  if (iAhead != nullptr) {
    std::vector<ListingsAhead::Listing> listings;
    std::size_t l = 0;
    for (Bus* loop : loops)
      for (Host* host : viewers[l++])
        listings.emplace_back(&host->agentAccess(), &loop->resourceId());
    iAhead->askWithGraphs(listings);
  }
  std::size_t l = 0;
  for (Bus* loop : loops) {
    const HostRefColl& seeing = viewers[l++];
    // Declared in this order so that the sequence lists go before the lists they read.
    std::vector<std::unique_ptr<PrimaryConnList>> connLists;
    std::vector<std::unique_ptr<ConnSequenceList>> sequenceLists;
    std::vector<TokenSequence> tokens;
    const std::vector<ConnectionSequence> sequences =
        busSequences(*loop, seeing, sequenceLists, connLists, tokens);
    const std::vector<KeySequence> keys = sequenceKeys(tokens);
    bool loopDone = false;
    for (std::size_t q = 0; q < sequences.size() && !loopDone; ++q) {
      for (std::size_t p = 0; p < sequences[q].size() && !loopDone; ++p) {
        const Path& path = sequences[q][p];
        for (const PathMatch& match : matchPath(sequences, path, tokens[q][p], q, keys)) {
          UnknownDevice* unknown = r.iUnknowns.find(path.at(match.at));
          if (unknown == nullptr) continue;
          auto* known = dynamic_cast<PhysicalDevice*>(r.iDL.find(match.start));
          if (known == nullptr) continue;
          resolved.push_back(unknown);
          real.push_back(known);
          r.iUnknowns.removeElement(unknown);
          r.iDL.removeElement(unknown);
          r.iUDL.removeElement(unknown);
          r.iDevices.removeElement(unknown);
          if (r.iUnknowns.empty()) {
            loopDone = true;
            break;
          }
        }
      }
    }
  }
  if (connectResolved(resolved, real)) connectResolved(resolved, real);
  connectUnknowns();
}

void DiscoverController::connectUnknowns() {
  DiscoverResults& r = *iResults;
  for (UnknownDevice* unknown : r.iUnknowns.elements()) {
    auto* loop = dynamic_cast<Bus*>(r.reportingDevice(unknown));
    const std::vector<Port*>& records = unknown->tempConnections();
    for (std::size_t i = 0; i < records.size(); ++i) {
      const Port* record = records[i];
      if (record == nullptr || record->iPhysicalDevice == nullptr) continue;
      const int own = static_cast<int>(i) + 1;
      PhysicalDevice* far = record->iPhysicalDevice;
      const int f = record->iIdentifier;
      try {
        if (far->whatClassAmI() == CT_UnknownDevice) {
          if (!r.iUnknowns.containsKey(far->resourceId())) continue;  // resolved
          // Both ends hold a record of a cable between two unknown devices: make it once.
          bool joined = false;
          for (int p = 1; p <= unknown->numberOfPorts(); ++p)
            if (unknown->deviceConnectedToPort(p) == far) joined = true;
          if (joined) continue;
        }
        int port;
        if (isAdapter(*far)) {
          if (far->portIsConnected(f)) continue;
          far->port(f)->iValidPortNumber = 1;
          port = f;
        } else {
          const PortNumberList free = far->availablePorts(false);
          if (free.empty()) continue;
          port = free.front();
        }
        Connection* c = unknown->makeConnection(own, far, port);
        r.iConnections.push_back(c);
        if (loop != nullptr) loop->addConnection(c);
      } catch (const IException&) {
      }
    }
  }
}

bool DiscoverController::connectResolved(const std::vector<UnknownDevice*>& resolved,
                                         const std::vector<PhysicalDevice*>& real) {
  DiscoverResults& r = *iResults;
  bool again = false;
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    UnknownDevice* unknown = resolved[i];
    PhysicalDevice* known = real[i];
    auto* loop = dynamic_cast<Bus*>(r.reportingDevice(unknown));
    const std::vector<Port*>& records = unknown->tempConnections();
    for (std::size_t k = 0; k < records.size(); ++k) {
      const Port* record = records[k];
      if (record == nullptr || record->iPhysicalDevice == nullptr) continue;
      int own = static_cast<int>(k) + 1;
      PhysicalDevice* far = record->iPhysicalDevice;
      int f = record->iIdentifier;
      // A far device that was itself resolved is destroyed with this step: no cable to it.
      if (far->whatClassAmI() == CT_UnknownDevice && !r.iUnknowns.containsKey(far->resourceId()))
        continue;
      try {
        bool make = far->resourceId() != known->resourceId();
        const bool knownAdapter = isAdapter(*known);
        const bool farAdapter = isAdapter(*far);
        if (knownAdapter) {
          if (farAdapter && !far->portIsConnected(f)) {
            const int peer = findPeerPort(resolved, real, *known, *far, loop);
            if (peer != -1) {
              if (known->portIsConnected(peer)) {
                make = false;
              } else {
                own = peer;
                known->port(peer)->iValidPortNumber = 1;
              }
            } else {
              const PortNumberList free = known->availablePorts(false);
              if (free.size() == 1) {
                own = free.front();
              } else {
                make = false;
                again = true;
              }
            }
          } else {
            make = false;
          }
          if (make) known->port(own)->iValidPortNumber = 1;
        } else if (farAdapter) {
          make = false;
        } else {
          const PortNumberList free = known->availablePorts(false);
          if (free.empty()) {
            make = false;
          } else {
            own = free.front();
          }
        }
        if (farAdapter) {
          if (far->portIsConnected(f)) {
            make = false;
          } else {
            far->port(f)->iValidPortNumber = 1;
          }
        } else if (knownAdapter) {
          make = false;
        } else {
          const PortNumberList free = far->availablePorts(false);
          if (free.empty()) {
            make = false;
          } else {
            f = free.front();
          }
        }
        if (!make) continue;
        Connection* c = known->makeConnection(own, far, f);
        r.iConnections.push_back(c);
        if (loop != nullptr) loop->addConnection(c);
      } catch (const IException&) {
      }
    }
  }
  return again;
}

int DiscoverController::findPeerPort(const std::vector<UnknownDevice*>& resolved,
                                     const std::vector<PhysicalDevice*>& real,
                                     PhysicalDevice& known, PhysicalDevice& far,
                                     const NetworkResource* loop) const {
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    if (far.resourceId() != real[i]->resourceId()) continue;
    if (iResults->reportingDevice(resolved[i]) != loop) continue;
    for (const Port* record : resolved[i]->tempConnections()) {
      if (record == nullptr) continue;
      PhysicalDevice* d = record->iPhysicalDevice;
      const int n = record->iIdentifier;
      if (d != nullptr && d->resourceId() == known.resourceId() && !d->portIsConnected(n)) return n;
    }
  }
  return -1;
}

}  // namespace kovra
