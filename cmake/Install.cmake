# Where `cmake --install` (and the Debian package, made with a prefix of /usr) puts each part.
include(GNUInstallDirs)

# snmpd looks for a dlmod module given without a folder in <its library folder>/snmp/dlmod
# (/usr/lib/<multiarch>/snmp/dlmod on Debian): the module goes there, alone; the program has the
# same code linked in.
set(KOVRA_INSTALL_DLMODDIR "${CMAKE_INSTALL_LIBDIR}/snmp/dlmod" CACHE STRING
    "Folder of libkovrasnmp.so, under the install prefix")
# net-snmp reads MIB modules from <prefix>/share/snmp/mibs.
set(KOVRA_INSTALL_MIBDIR "${CMAKE_INSTALL_DATADIR}/snmp/mibs" CACHE STRING
    "Folder of KOVRA-MIB, under the install prefix")
# The shipped files: the rules file, help pages, demo and scenarios.
set(KOVRA_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/kovra")

set(KOVRA_FULL_DATADIR "${CMAKE_INSTALL_PREFIX}/${KOVRA_INSTALL_DATADIR}")
set(KOVRA_FULL_DLMODDIR "${CMAKE_INSTALL_PREFIX}/${KOVRA_INSTALL_DLMODDIR}")
set(KOVRA_FULL_MIBDIR "${CMAKE_INSTALL_PREFIX}/${KOVRA_INSTALL_MIBDIR}")
# snmpd reads every file in /etc/snmp/snmpd.conf.d (includeDir in Debian's snmpd.conf).
set(KOVRA_FULL_SNIPPETDIR "${CMAKE_INSTALL_FULL_SYSCONFDIR}/snmp/snmpd.conf.d")

# The shipped files as seen from the installed program.
file(RELATIVE_PATH KOVRA_DATA_FROM_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}" "${KOVRA_FULL_DATADIR}")
