// /proc/schedstat: the scheduler's figures per processor (the kernel's
// Documentation/scheduler/sched-stats.rst).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The three figures of a "cpu<N>" line that outlive the version changes:
// its seventh, eighth and ninth fields.
struct CpuSchedstat {
  std::uint64_t cpu = 0;          // N
  std::uint64_t running_ns = 0;   // (7) time tasks spent running on it
  std::uint64_t waiting_ns = 0;   // (8) time tasks spent waiting to run on it
  std::uint64_t timeslices = 0;   // (9) timeslices run on it
};

// Parses the text of /proc/schedstat: each line "cpu<N>" followed by at
// least nine blank-separated unsigned decimals (one leading '+' allowed)
// gives a processor; a cpu line with fewer, or a word that is not such a
// number among the nine, is left out, and so are the "version",
// "timestamp" and "domain<N>" lines.
std::vector<CpuSchedstat> parse_schedstat(std::string_view text);

// Reads and parses proc/schedstat into `out` (replaced). Unreadable when
// the file cannot be read (ENOENT on a kernel built without
// CONFIG_SCHEDSTATS); malformed when no line of it gives a processor.
Source read_schedstat(const Os& os, std::vector<CpuSchedstat>& out);

}  // namespace platform
