// Matching a network against one pattern: its adapters with a connected port are the MBDs,
// every ordering of them is tried, each bus pattern takes one bus and each entry one link.

#include <algorithm>
#include <cstdio>
#include <list>

#include "layout/layoutbus.h"
#include "layout/pattern.h"
#include "model/host/controller.h"
#include "model/network/network.h"
#include "platform/trace.h"

namespace kovra {

namespace {

std::string identifier(const void* p) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(p));
}

bool contains(const PortNumberList& ports, int port) {
  return std::find(ports.begin(), ports.end(), port) != ports.end();
}

std::string busNumberLine(int number) {
  char text[40];
  std::snprintf(text, sizeof text, "_______ Bus #%2d ________", number);
  return text;
}

}  // namespace

std::vector<BusLink> LayoutBus::links() const {
  return {BusLink{iLoopAdapter, nullptr, iFirstPort, 0, 0},
          BusLink{iLoopAdapter, nullptr, iSecondPort, 0, 0}};
}

int BusLayoutEntry::matchLink(const BusLink& link, const MbdSequence& sequence, int busIndex) {
  iMatchedLink = BusLink{};
  PhysicalDevice* start = iStartSpec.select(sequence, busIndex);
  PhysicalDevice* end = iHasEnd ? iEndSpec.select(sequence, busIndex) : nullptr;
  if (start == nullptr || (iHasEnd && end == nullptr)) return 0;
  const bool countFits = iMinDevices <= link.iCount && link.iCount <= iMaxDevices;
  const bool forward = link.iStart == start &&
                       (!iStartPortRequired || link.iStartPort == iStartPort) && link.iEnd == end &&
                       (!iEndPortRequired || link.iEndPort == iEndPort);
  const bool backward = link.iEnd == start &&
                        (!iStartPortRequired || link.iEndPort == iStartPort) &&
                        link.iStart == end && (!iEndPortRequired || link.iStartPort == iEndPort);
  if (!countFits || !(forward || backward)) return 0;
  ITrace::write("BusLayoutEntry " + identifier(this) + " matched to " + identifier(&link));
  iMatchedLink = link;
  iMatchedStart = start;
  iMatchedEnd = end;
  return 1;
}

int BusLayoutPattern::matchBus(const MatchBus& bus, const MbdSequence& sequence) {
  iMatched = 0;
  if (iEntries.size() != bus.iLinks.size()) return 0;
  std::list<const BusLink*> remaining;
  for (const BusLink& link : bus.iLinks) remaining.push_back(&link);
  // A pass with the next bus index helps only when an entry that depends on it failed.
  const int passes = static_cast<int>(sequence.size());
  for (int a = 1; a <= passes && !remaining.empty(); ++a) {
    bool dependent = false;
    for (auto& entry : iEntries) {
      auto taken = remaining.end();
      for (auto it = remaining.begin(); it != remaining.end(); ++it) {
        if (entry->matchLink(**it, sequence, a)) {
          taken = it;
          break;
        }
        dependent = dependent || entry->iIndexDependent;
      }
      if (taken == remaining.end()) break;
      remaining.erase(taken);
    }
    if (!dependent) break;
  }
  iMatched = remaining.empty() ? 1 : 0;
  if (iMatched)
    ITrace::write("BusLayoutPattern " + identifier(this) + " matched to " +
                  identifier(bus.iIdentity));
  return iMatched;
}

NetworkShape::NetworkShape(const Network& net) : iName(net.name()) {
  for (Controller* c : net.controllers().elements()) {
    const PortNumberList free = c->availablePorts(false);
    if (static_cast<int>(free.size()) == c->numberOfPorts()) continue;
    iMbds.push_back(c);
    if (contains(free, 1) && contains(free, 2)) iOpenPairs.emplace_back(c, 1, 2);
    if (contains(free, 3) && contains(free, 4)) iOpenPairs.emplace_back(c, 3, 4);
  }
  for (Bus* bus : net.buses().elements()) iBuses.push_back(MatchBus{bus, busLinksOnce(*bus)});
  for (const LayoutBus& bus : iOpenPairs) iBuses.push_back(MatchBus{&bus, bus.links()});
}

int NetworkLayoutPattern::matchNetwork(const NetworkShape& shape) {
  const MbdSequence& mbds = shape.iMbds;
  const std::vector<MatchBus>& buses = shape.iBuses;
  ITrace::write("The bus patterns for network " + shape.iName);
  int number = 0;
  for (const MatchBus& bus : buses) {
    ITrace::write(busNumberLine(++number));
    for (const BusLink& link : bus.iLinks) {
      std::string text;
      link.text(text);
      ITrace::write(text);
    }
    ITrace::write("________________________");
  }
  const int count = static_cast<int>(buses.size());
  if (count < iRequiredCount || count > iTotalCount) return 0;

  // The orderings are made one at a time, in the order mbdSequences gives them.
  std::vector<std::size_t> order(mbds.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  int sequenceNumber = 0;
  MbdSequence sequence(mbds.size());
  do {
    for (std::size_t i = 0; i < order.size(); ++i) sequence[i] = mbds[order[i]];
    ITrace::write("Trying MBD sequence # " + std::to_string(++sequenceNumber));
    std::list<const MatchBus*> remaining;
    for (const MatchBus& bus : buses) remaining.push_back(&bus);
    bool failed = false;
    for (auto& pattern : iBusPatterns) {
      auto taken = remaining.end();
      for (auto it = remaining.begin(); it != remaining.end(); ++it)
        if (pattern->matchBus(**it, sequence)) {
          taken = it;
          break;
        }
      if (taken != remaining.end()) {
        remaining.erase(taken);
      } else if (!pattern->iOptional) {
        failed = true;
        break;
      }
    }
    if (!failed && remaining.empty()) return 1;
  } while (std::next_permutation(order.begin(), order.end()));
  return 0;
}

}  // namespace kovra
