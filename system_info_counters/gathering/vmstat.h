// The vmstat group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/vmstat, every line under the kernel's name.
using VmstatCounters = Entries;
VmstatCounters read_vmstat(Reading& r);

}  // namespace system_info_counters
