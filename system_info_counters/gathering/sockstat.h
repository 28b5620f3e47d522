// The sockstat group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/net/sockstat then sockstat6: "sockets_used", then per protocol
// "<PROTOCOL>_<key>" for inuse, orphan, tw, alloc, mem (pages) and memory
// (bytes), and "<PROTOCOL>_mem_bytes", mem times the page size.
using SockstatCounters = Entries;
SockstatCounters read_sockstat(Reading& r);

}  // namespace system_info_counters
