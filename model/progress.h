#pragma once
// Progress: one report for the management set's progress funnel (ManagementSet::progress). The
// sender builds it, hands it over by pointer and destroys it after the call. Also the funnel's
// notification datum.

#include <cstdint>
#include <string>

namespace kovra {

// What a report tells; the funnel's own table of kinds decides what each becomes.
enum ProgressKind : std::uint8_t {
  PK_DiscoverStarted = 0,
  PK_DiscoverProgress = 1,
  PK_DiscoverComplete = 2,
  PK_ProcessingStarted = 3,
  PK_ProcessingComplete = 5,
  PK_DiscoverError = 10,  // 10 to 13
  PK_DiscoverKilled = 15,
  PK_TopologyEvent = 16,
  PK_LogicalDiskEvent = 17,
  PK_ErrorLogEvent = 18,
  PK_VersionMismatch = 19,
  // A host stopped answering. Logged as a topology event is, but no agent reported a change: a
  // rediscovery could learn nothing of a host that does not answer.
  PK_HostLost = 20,
  // A host the running discovery asks answered again (it had been lost before that discovery
  // began, or by one of its calls): logged and told as a topology event is, but the discovery
  // hears the host as it is, so its return is no change that discovery missed.
  PK_HostFoundAsked = 21,
};

struct Progress {
  explicit Progress(std::uint8_t kind) : iKind(kind) {}
  std::uint8_t iKind;
  int iMessageId = 0;
  std::string iText;
  std::string iDeviceText;
};

// The datum of every notification of the funnel: a byte (always 0) and the report's message id.
struct ProgressData {
  std::uint8_t iByte = 0;
  int iMessageId = 0;
};

}  // namespace kovra
