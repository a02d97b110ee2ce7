#pragma once
// How discovery reports a failed step: an event of type 12 (discovery error) with the text, no
// device identifier and no resource, and the same text as a trace line; and the texts it builds
// from model objects. Any thread.

#include <cstdint>
#include <string>

namespace kovra {

class NetworkResource;

constexpr std::uint8_t discoveryErrorEvent = 12;

// Logs an event of the type with the text (no device, no resource).
void logEvent(std::uint8_t type, const std::string& text);
// An event of type 12 and a trace line, both the text.
void logDiscoveryError(const std::string& text);
// The RDE_Name text of a model object; empty when it has none.
std::string nameOf(const NetworkResource& resource);

}  // namespace kovra
