#pragma once
// The record that carries one logged event from the program to the SNMP service, and the exports
// of the library kovrasnmp that take it. The layout is fixed (764 bytes, no padding, texts of
// single bytes each ended by a zero byte inside its field): the program and the SNMP service map
// the same ring of these records, so no field may change size or place.

#include <cstddef>
#include <cstdint>

extern "C" {

struct Event_S {
  char kovraHostName[50];  // never empty: a record without it is refused
  char kovraProcessID[20];
  char kovraVersion[20];
  char kovraManagementSetName[260];
  char eventTimeStamp[30];
  char eventCategory[30];
  char eventType[50];
  char eventText[200];
  char eventDevice[100];
  std::int32_t eventCategoryIndex;  // becomes the trap's specific-trap number
};
using SNMPEvent = Event_S;

// Nonzero while an agent of the SNMP service has the ring enabled. Any thread.
int isSNMPEnabled(void);
// 1 when the record was stored in the ring, 0 when it was not: no agent enabled, a record that is
// not storableEvent (below), or a ring that stayed full for the library's bounded wait. Never
// blocks for longer than that bound. Any thread.
int sendSNMPEvent(SNMPEvent eventIn);
// The group let into a ring this process creates (mode 0660 instead of 0600); null or empty for
// none. Takes effect for a ring not yet opened by this process. 0 when the group is unknown.
int setSNMPGroup(const char* group);
// Why this process could not open its ring the last time (denied, or another owner or group,
// named in the text), copied into `text` with its terminator, cut to `size` bytes; returns the
// whole text's length, 0 when the ring opened.
int SNMPRingError(char* text, int size);
}

// A record the ring takes: a host name, and a category index (the trap's specific-trap number) of
// 0 to 255. Any other is refused, now and at every later try.
inline bool storableEvent(const SNMPEvent& event) {
  return event.kovraHostName[0] != '\0' && event.eventCategoryIndex >= 0 &&
         event.eventCategoryIndex <= 255;
}

static_assert(sizeof(SNMPEvent) == 764, "the shared record is 764 bytes");
static_assert(offsetof(SNMPEvent, eventTimeStamp) == 350);
static_assert(offsetof(SNMPEvent, eventCategoryIndex) == 760);
