#pragma once
// The extension-agent interface of the SNMP service as this library implements it: the types of
// object identifiers and variable bindings a trap is handed over in, the utility functions that
// allocate and free them, and the entry points the service calls. The service owns what a trap
// hands it (the bindings' names, value buffers and the list) and frees it with
// SnmpUtilVarBindListFree; the enterprise identifier stays the library's.

#include <cstdint>

extern "C" {

struct AsnObjectIdentifier {
  std::uint32_t idLength;
  std::uint32_t* ids;
};

struct AsnOctetString {
  unsigned char* stream;
  std::uint32_t length;
  int dynamic;  // nonzero: stream was allocated with SnmpUtilMemAlloc
};

struct AsnAny {
  unsigned char asnType;  // 4: octet string, the only type this agent sends
  AsnOctetString string;
};

struct RFC1157VarBind {
  AsnObjectIdentifier name;
  AsnAny value;
};

struct RFC1157VarBindList {
  RFC1157VarBind* list;
  std::uint32_t len;
};

constexpr unsigned char ASN_OCTETSTRING = 4;

void* SnmpUtilMemAlloc(std::uint32_t bytes);
void SnmpUtilMemFree(void* memory);
// Makes `destination` an independent copy of `source`; 1, or 0 when memory ran out.
int SnmpUtilOidCpy(AsnObjectIdentifier* destination, const AsnObjectIdentifier* source);
// Frees the arcs and leaves the identifier empty.
void SnmpUtilOidFree(AsnObjectIdentifier* oid);
// Frees every binding's name and dynamic value, then the list's array.
void SnmpUtilVarBindListFree(RFC1157VarBindList* list);

// The service's time zero in milliseconds of the monotonic clock; the trap event is returned as
// a file descriptor that becomes readable when a trap is ready (read 8 bytes to take the signal).
int SnmpExtensionInit(std::uint32_t dwTimeZeroReference, int* hPollForTrapEvent,
                      AsnObjectIdentifier* supportedView);
int SnmpExtensionInitEx(AsnObjectIdentifier* sSupportedView);
// One ready trap: the time stamp is in hundredths of a second since time zero. 0 when none.
int SnmpExtensionTrap(AsnObjectIdentifier* pEnterprise, int* pGenericTrap, int* pSpecificTrap,
                      std::uint32_t* pTimeStamp, RFC1157VarBindList* pVariableBindings);
int SnmpExtensionQuery(unsigned char requestType, RFC1157VarBindList* variableBindings,
                       int* errorStatus, int* errorIndex);
// What the service calls before it unloads the library: disables the ring, stops and joins the
// agent thread and closes the trap event. Nothing without a successful initialisation.
void SnmpExtensionClose(void);
}
