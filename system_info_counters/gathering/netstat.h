// The netstat group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/net/netstat, /proc/net/snmp, then /proc/net/snmp6, every counter
// named "<Prefix>_<Name>" ("TcpExt_SyncookiesSent", "Ip6_InOctets": the
// snmp6 names split after their first '6').
using NetstatCounters = Entries;
NetstatCounters read_netstat(Reading& r);

}  // namespace system_info_counters
