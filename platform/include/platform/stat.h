// /proc/stat: the processor time counters and the boot time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The counters of one /proc/stat "cpu" line, in clock ticks, in the order
// proc(5) lists them.
struct CpuTimes {
  std::uint64_t user = 0;
  std::uint64_t nice = 0;
  std::uint64_t system = 0;
  std::uint64_t idle = 0;
  std::uint64_t iowait = 0;
  std::uint64_t irq = 0;
  std::uint64_t softirq = 0;
  std::uint64_t steal = 0;
  std::uint64_t guest = 0;
  std::uint64_t guest_nice = 0;
};

// Parses one counter line such as "cpu0 4705 356 584 3699 23 23 0 0 0 0".
// Pieces are separated by blanks (runs of them count as one); the first
// piece is the name and is skipped. Each counter is folded digit by digit
// (value * 10 + c - '0', wrapping) without validation, since the kernel
// writes only digits; counters the line lacks (older kernels write four
// to nine) are 0, pieces after the tenth are ignored.
CpuTimes parse_cpu_times(std::string_view line);

// Busy share of the processor time between the samples `a` and `b` (taken
// later), in percent, in single precision: nice, user (guest time taken
// out, since the kernel counts it in both), system + irq + softirq, and
// steal + guest over the growth of the total, capped at 100. Each growth is
// floored at 0; when the total did not grow the divisor is 1 tick.
float usage(const CpuTimes& a, const CpuTimes& b);

// What one reading of /proc/stat gives.
struct StatFigures {
  // The aggregate line; nothing unless the text's first line begins with
  // "cpu " (four characters, the last a blank).
  std::optional<CpuTimes> total;
  // The per-processor lines ("cpu0", "cpu1", ...) right after the aggregate
  // one, up to the first line that does not begin with "cpu"; 0 without an
  // aggregate line.
  std::size_t processors = 0;
  // The first line beginning with "btime": its second blank-separated piece
  // folded as decimal digits (0 when it has none). Nothing without such a
  // line.
  std::optional<std::uint64_t> btime;
};

StatFigures parse_stat(std::string_view text);

// Reads and parses /proc/stat through `os`; nothing at all when unreadable.
StatFigures read_stat(const Os& os);

// Seconds since the Unix epoch at which the machine booted: /proc/stat's
// btime; without it, the wall clock's whole seconds less the whole seconds of
// CLOCK_BOOTTIME. 0 when a clock cannot be read or the boot clock is ahead of
// the wall clock.
std::uint64_t boot_time(const Os& os);

}  // namespace platform
