#include "agent/agentowner.h"

#include <mutex>

#include "platform/trace.h"

namespace kovra {

namespace {
thread_local int discoveryScopeDepth = 0;
thread_local AgentEventHold* eventHold = nullptr;
}  // namespace

DiscoveryCallScope::DiscoveryCallScope() { ++discoveryScopeDepth; }
DiscoveryCallScope::~DiscoveryCallScope() { --discoveryScopeDepth; }
bool DiscoveryCallScope::isActive() { return discoveryScopeDepth > 0; }

namespace {
std::mutex& sinkLock() {
  static std::mutex lock;
  return lock;
}
AgentEventSink& sink() {
  static AgentEventSink installed;
  return installed;
}
}  // namespace

void setAgentEventSink(AgentEventSink newSink) {
  std::lock_guard<std::mutex> guard(sinkLock());
  sink() = std::move(newSink);
}

AgentEventHold::AgentEventHold() : iOuter(eventHold) { eventHold = this; }
AgentEventHold::~AgentEventHold() { eventHold = iOuter; }

std::vector<AgentEventHold::Entry> AgentEventHold::take() {
  std::vector<Entry> out;
  out.swap(iEntries);
  return out;
}

void AgentEventHold::replay(const std::vector<Entry>& entries) {
  for (const auto& [type, text] : entries) logAgentEvent(type, text);
}

void logAgentEvent(std::uint32_t type, const std::string& text) {
  if (eventHold != nullptr) {
    eventHold->iEntries.emplace_back(type, text);
    return;
  }
  AgentEventSink current;
  {
    std::lock_guard<std::mutex> guard(sinkLock());
    current = sink();
  }
  if (current)
    current(type, text);
  else
    ITrace::write("Agent event " + std::to_string(type) + ": " + text);
}

}  // namespace kovra
