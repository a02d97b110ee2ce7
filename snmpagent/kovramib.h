#pragma once
// The trap the agent sends: enterprise 1.3.6.1.4.1.39533, generic trap 6, the event's category
// as specific trap, and nine octet-string bindings under 1.3.6.1.4.1.39533.6.161.2 (the sending
// program's four texts, then the event's five). The trap being built lives in fixed variables
// written by the agent thread only while no trap is pending (see kovrasnmp.cpp).

#include <cstdint>

#include "events/snmpevent.h"
#include "snmpagent/snmpext.h"

namespace kovra::snmp {

constexpr int kBindings = 9;

extern std::uint32_t enterprise_oid[7];
extern int genericTrap;
extern int specificTrap;
extern RFC1157VarBind VariableBindingslist[kBindings];

void initObjectIDs();
// Fills specificTrap and the nine bindings from the record.
void initTrap(SNMPEvent event);
// Names the binding `inObjectId` and gives it the text's bytes (without terminator) as an octet
// string, each byte outside 0x20..0x7E turned into a blank; an empty text gives no stream.
void addInfoToVariableBinding(AsnObjectIdentifier inObjectId, RFC1157VarBind* ioVarBind,
                              char* stringInfo);
// Frees what the bindings hold (names and value buffers).
void clearBindings();

}  // namespace kovra::snmp
