#pragma once
// Records as the program fills them, for the tests of the ring and the agent.

#include <cstring>
#include <string>

#include "events/snmpevent.h"

namespace kovra::snmp::test {

template <std::size_t N>
void put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

inline SNMPEvent record(const std::string& text, int category = 20) {
  SNMPEvent e;
  std::memset(&e, 0, sizeof e);
  put(e.kovraHostName, "host.example");
  put(e.kovraProcessID, "4242");
  put(e.kovraVersion, "Version 5.190");
  put(e.kovraManagementSetName, "/sets/loop.kls");
  put(e.eventTimeStamp, "2026 Tue Dec 15 01:02:03");
  put(e.eventCategory, "Model change");
  put(e.eventType, "Device missing");
  put(e.eventText, text);
  put(e.eventDevice, "disk 7");
  e.eventCategoryIndex = category;
  return e;
}

}  // namespace kovra::snmp::test
