#pragma once
// Progress: one report for the management set's progress funnel (NetworkImages::progress). The
// sender builds it, hands it over by pointer and destroys it after the call.

#include <cstdint>
#include <string>

namespace kovra {

// What a report tells; the funnel's own table of kinds decides what each becomes.
enum ProgressKind : std::uint8_t {
  PK_DiscoverStarted = 0,
  PK_TopologyEvent = 16,
  PK_LogicalDiskEvent = 17,
  PK_ErrorLogEvent = 18,
};

struct Progress {
  explicit Progress(std::uint8_t kind) : iKind(kind) {}
  std::uint8_t iKind;
  int iMessageId = 0;
  std::string iText;
  std::string iDeviceText;
};

}  // namespace kovra
