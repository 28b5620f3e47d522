// The files of a control group's directory, both versions: the formats the
// kernel's Documentation/admin-guide/cgroup-v2.rst and cgroup-v1/ describe.
// Every parser takes the whole text of one file and gives nothing for a
// missing or garbled figure, never a made-up 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/limit.h"

namespace platform {

// One unsigned decimal with blanks and the line feed around it
// ("memory.current", "pids.current", "cpuacct.usage").
std::optional<std::uint64_t> parse_cgroup_value(std::string_view text);

// The value of `key` in a flat-keyed file of "key value" lines ("cpu.stat",
// "memory.events", "memory.stat", "cpuacct.stat", "memory.oom_control"):
// the first line whose first word is exactly `key`, its second word an
// unsigned decimal. Nothing without such a line or number.
std::optional<std::uint64_t> parse_keyed_value(std::string_view text, std::string_view key);

// A version-2 limit: "max" for none, or an unsigned decimal ("memory.max",
// "memory.high", "memory.swap.max", "pids.max"; also version 1's
// "pids.max").
std::optional<Limit> parse_cgroup_limit(std::string_view text);

// Version 2 "cpu.max": "$MAX $PERIOD" in microseconds, $MAX "max" for no
// quota. Both words needed.
struct CpuMax {
  Limit quota;
  std::uint64_t period = 0;
};
std::optional<CpuMax> parse_cpu_max(std::string_view text);

// Version 1 "cpu.cfs_quota_us": microseconds, or -1 (any negative number)
// for no quota.
std::optional<Limit> parse_cfs_quota(std::string_view text);

// Version 1 "memory.limit_in_bytes" and "memory.memsw.limit_in_bytes": the
// kernel writes no limit as the largest page count it keeps, in bytes
// (9223372036854771712 with 4 KiB pages, just under 2^63); a value of 2^62
// or more is taken as no limit, since no machine has that much memory.
std::optional<Limit> parse_v1_memory_limit(std::string_view text);

// The same rule for a version-1 memory limit already read as a number
// ("memory.stat" hierarchical_memory_limit, hierarchical_memsw_limit).
Limit v1_memory_limit(std::uint64_t value);

}  // namespace platform
