#pragma once
// EventCounters: the agent's three change counters of one resource (topology, logical-disk and
// error-log versions). The event polling compares a fresh reading with the stored one.

#include <cstdint>

namespace kovra {

struct EventCounters {
  std::uint32_t topologyVersion = 0;
  std::uint32_t logVersion = 0;
  std::uint32_t errorVersion = 0;
  friend bool operator==(const EventCounters&, const EventCounters&) = default;
};

}  // namespace kovra
