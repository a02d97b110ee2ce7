#include "snmpagent/kovramib.h"

#include <cstdlib>
#include <cstring>

extern "C" {

void* SnmpUtilMemAlloc(std::uint32_t bytes) { return std::calloc(1, bytes == 0 ? 1 : bytes); }

void SnmpUtilMemFree(void* memory) { std::free(memory); }

int SnmpUtilOidCpy(AsnObjectIdentifier* destination, const AsnObjectIdentifier* source) {
  destination->idLength = 0;
  destination->ids = nullptr;
  if (source->idLength == 0) return 1;
  auto* ids = static_cast<std::uint32_t*>(
      SnmpUtilMemAlloc(static_cast<std::uint32_t>(source->idLength * sizeof(std::uint32_t))));
  if (ids == nullptr) return 0;
  std::memcpy(ids, source->ids, source->idLength * sizeof(std::uint32_t));
  destination->ids = ids;
  destination->idLength = source->idLength;
  return 1;
}

void SnmpUtilOidFree(AsnObjectIdentifier* oid) {
  SnmpUtilMemFree(oid->ids);
  oid->ids = nullptr;
  oid->idLength = 0;
}

void SnmpUtilVarBindListFree(RFC1157VarBindList* list) {
  for (std::uint32_t i = 0; i < list->len; ++i) {
    RFC1157VarBind& binding = list->list[i];
    SnmpUtilOidFree(&binding.name);
    if (binding.value.string.dynamic) SnmpUtilMemFree(binding.value.string.stream);
    binding.value.string = {};
  }
  SnmpUtilMemFree(list->list);
  list->list = nullptr;
  list->len = 0;
}
}

namespace kovra::snmp {

namespace {

// The binding identifiers: 1.3.6.1.4.1.39533.6.161.2 then group and item.
#define KOVRA_BINDING_OID(group, item) \
  { 1, 3, 6, 1, 4, 1, 39533, 6, 161, 2, group, item }
std::uint32_t kovraHostNameOid[12] = KOVRA_BINDING_OID(1, 1);
std::uint32_t kovraProcessIDOid[12] = KOVRA_BINDING_OID(1, 2);
std::uint32_t kovraVersionOid[12] = KOVRA_BINDING_OID(1, 3);
std::uint32_t kovraManagementSetNameOid[12] = KOVRA_BINDING_OID(1, 4);
std::uint32_t eventTimeStampOid[12] = KOVRA_BINDING_OID(2, 1);
std::uint32_t eventCategoryOid[12] = KOVRA_BINDING_OID(2, 2);
std::uint32_t eventTypeOid[12] = KOVRA_BINDING_OID(2, 3);
std::uint32_t eventTextOid[12] = KOVRA_BINDING_OID(2, 4);
std::uint32_t eventDeviceOid[12] = KOVRA_BINDING_OID(2, 5);
#undef KOVRA_BINDING_OID
constexpr std::uint32_t kOidLength = 12;

AsnObjectIdentifier ASN_kovraHostNameOid;
AsnObjectIdentifier ASN_kovraProcessIDOid;
AsnObjectIdentifier ASN_kovraVersionOid;
AsnObjectIdentifier ASN_kovraManagementSetNameOid;
AsnObjectIdentifier ASN_eventTimeStampOid;
AsnObjectIdentifier ASN_eventCategoryOid;
AsnObjectIdentifier ASN_eventTypeOid;
AsnObjectIdentifier ASN_eventTextOid;
AsnObjectIdentifier ASN_eventDeviceOid;

}  // namespace

std::uint32_t enterprise_oid[7];
int genericTrap = 0;
int specificTrap = 0;
RFC1157VarBind VariableBindingslist[kBindings];

void initObjectIDs() {
  const std::uint32_t enterprise[7] = {1, 3, 6, 1, 4, 1, 39533};
  std::memcpy(enterprise_oid, enterprise, sizeof enterprise);
  genericTrap = 6;
  ASN_kovraHostNameOid = {kOidLength, kovraHostNameOid};
  ASN_kovraProcessIDOid = {kOidLength, kovraProcessIDOid};
  ASN_kovraVersionOid = {kOidLength, kovraVersionOid};
  ASN_kovraManagementSetNameOid = {kOidLength, kovraManagementSetNameOid};
  ASN_eventTimeStampOid = {kOidLength, eventTimeStampOid};
  ASN_eventCategoryOid = {kOidLength, eventCategoryOid};
  ASN_eventTypeOid = {kOidLength, eventTypeOid};
  ASN_eventTextOid = {kOidLength, eventTextOid};
  ASN_eventDeviceOid = {kOidLength, eventDeviceOid};
}

void initTrap(SNMPEvent event) {
  specificTrap = event.eventCategoryIndex;
  // The record came through another process's memory: every field ends inside itself.
  struct Row {
    const AsnObjectIdentifier& oid;
    char* text;
    std::size_t size;
  };
  const Row rows[kBindings] = {
      {ASN_kovraHostNameOid, event.kovraHostName, sizeof event.kovraHostName},
      {ASN_kovraProcessIDOid, event.kovraProcessID, sizeof event.kovraProcessID},
      {ASN_kovraVersionOid, event.kovraVersion, sizeof event.kovraVersion},
      {ASN_kovraManagementSetNameOid, event.kovraManagementSetName,
       sizeof event.kovraManagementSetName},
      {ASN_eventTimeStampOid, event.eventTimeStamp, sizeof event.eventTimeStamp},
      {ASN_eventCategoryOid, event.eventCategory, sizeof event.eventCategory},
      {ASN_eventTypeOid, event.eventType, sizeof event.eventType},
      {ASN_eventTextOid, event.eventText, sizeof event.eventText},
      {ASN_eventDeviceOid, event.eventDevice, sizeof event.eventDevice},
  };
  for (int i = 0; i < kBindings; ++i) {
    rows[i].text[rows[i].size - 1] = '\0';
    addInfoToVariableBinding(rows[i].oid, &VariableBindingslist[i], rows[i].text);
  }
}

void addInfoToVariableBinding(AsnObjectIdentifier inObjectId, RFC1157VarBind* ioVarBind,
                              char* stringInfo) {
  const std::size_t size = std::strlen(stringInfo);
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(stringInfo[i]);
    if (c < 0x20 || c > 0x7e) stringInfo[i] = ' ';
  }
  SnmpUtilOidFree(&ioVarBind->name);
  SnmpUtilOidCpy(&ioVarBind->name, &inObjectId);
  if (ioVarBind->value.string.dynamic) SnmpUtilMemFree(ioVarBind->value.string.stream);
  ioVarBind->value.asnType = ASN_OCTETSTRING;
  ioVarBind->value.string.length = static_cast<std::uint32_t>(size);
  ioVarBind->value.string.stream = nullptr;
  if (size > 0) {
    auto* stream = static_cast<unsigned char*>(SnmpUtilMemAlloc(static_cast<std::uint32_t>(size)));
    if (stream == nullptr) {
      ioVarBind->value.string.length = 0;
    } else {
      std::memcpy(stream, stringInfo, size);
      ioVarBind->value.string.stream = stream;
    }
  }
  ioVarBind->value.string.dynamic = 1;
}

void clearBindings() {
  for (RFC1157VarBind& binding : VariableBindingslist) {
    SnmpUtilOidFree(&binding.name);
    if (binding.value.string.dynamic) SnmpUtilMemFree(binding.value.string.stream);
    binding.value = {};
  }
}

}  // namespace kovra::snmp
