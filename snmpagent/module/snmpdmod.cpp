// The library as a module of net-snmp's snmpd (a "dlmod kovrasnmp <path>" line of snmpd.conf).
// snmpd plays the SNMP service: init_kovrasnmp initialises the extension agent, and snmpd's own
// loop watches the trap event; when it is signalled, every ready trap is taken through
// SnmpExtensionTrap and sent through the trap sinks snmpd is configured with (trapsink,
// trap2sink, informsink). net-snmp's agent is single-threaded: nothing here runs on the agent
// thread.

// net-snmp's headers must come in this order.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
// clang-format on
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "events/snmpevent.h"
#include "snmpagent/kovrasnmp.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/snmpext.h"

namespace {

int trapEvent = -1;

void sendTrap(const AsnObjectIdentifier& enterprise, int specific, RFC1157VarBindList& bindings) {
  std::vector<oid> enterpriseOid(enterprise.ids, enterprise.ids + enterprise.idLength);
  netsnmp_variable_list* variables = nullptr;
  for (std::uint32_t i = 0; i < bindings.len; ++i) {
    const RFC1157VarBind& binding = bindings.list[i];
    std::vector<oid> name(binding.name.ids, binding.name.ids + binding.name.idLength);
    static const u_char empty = 0;
    snmp_varlist_add_variable(&variables, name.data(), name.size(), ASN_OCTET_STR,
                              binding.value.string.stream ? binding.value.string.stream : &empty,
                              binding.value.string.length);
  }
  send_enterprise_trap_vars(SNMP_TRAP_ENTERPRISESPECIFIC, specific, enterpriseOid.data(),
                            static_cast<int>(enterpriseOid.size()), variables);
  snmp_free_varbind(variables);
}

// snmpd's loop: the trap event is readable.
void trapsReady(int fd, void*) {
  std::uint64_t signals = 0;
  if (read(fd, &signals, sizeof signals) < 0) {
    // Not signalled after all (the event does not block): look for traps anyway.
  }
  AsnObjectIdentifier enterprise{};
  int generic = 0;
  int specific = 0;
  std::uint32_t timeStamp = 0;
  RFC1157VarBindList bindings{};
  while (SnmpExtensionTrap(&enterprise, &generic, &specific, &timeStamp, &bindings)) {
    sendTrap(enterprise, specific, bindings);
    SnmpUtilVarBindListFree(&bindings);
  }
}

}  // namespace

extern "C" void init_kovrasnmp(void) {
  if (trapEvent >= 0) {
    // A second dlmod line for the module: the one agent runs already.
    snmp_log(LOG_WARNING, "kovrasnmp: loaded already; the second dlmod line is ignored\n");
    return;
  }
  // The log goes to snmpd's own folder of persistent files.
  if (const char* folder = get_persistent_directory()) kovra::snmp::setLogFolder(folder);
  // Whom the ring is made for when snmpd makes it (as root, before it drops to its own user).
  // A user not known yet (a directory user resolved late at boot) is looked up again at every try.
  std::string why;
  if (const char* user = std::getenv("KOVRASNMP_USER");
      user && !kovra::snmp::setRingUser(user, &why))
    snmp_log(LOG_ERR, "kovrasnmp: %s (KOVRASNMP_USER)\n", why.c_str());
  if (const char* group = std::getenv("KOVRASNMP_GROUP")) setSNMPGroup(group);
  // Time zero such that the agent's time stamps count from snmpd's start, as snmpd's own do.
  const std::uint32_t zero =
      kovra::snmp::tickCount() - static_cast<std::uint32_t>(netsnmp_get_agent_uptime() * 10);
  AsnObjectIdentifier view{};
  int event = -1;
  if (!SnmpExtensionInit(zero, &event, &view)) {
    snmp_log(LOG_ERR, "kovrasnmp: the extension agent could not be initialised: %s\n",
             kovra::snmp::processRingError().c_str());
    return;
  }
  if (register_readfd(event, trapsReady, nullptr) != 0) {
    snmp_log(LOG_ERR, "kovrasnmp: the trap event cannot be watched\n");
    SnmpExtensionClose();
    return;
  }
  trapEvent = event;
}

extern "C" void deinit_kovrasnmp(void) {
  if (trapEvent < 0) return;
  unregister_readfd(trapEvent);
  trapEvent = -1;
  SnmpExtensionClose();
}
