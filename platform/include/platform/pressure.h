// Pressure stall information: /proc/pressure/{cpu,memory,io}, and the same
// format in a version-2 control group's cpu.pressure, memory.pressure and
// io.pressure. Lines "some avg10=0.09 avg60=0.05 avg300=1.30 total=546007542"
// (the share of time some task waited) and "full ..." (all non-idle tasks
// stalled at once), the averages in percent, the total in microseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct PressureLine {
  double avg10 = 0;
  double avg60 = 0;
  double avg300 = 0;
  std::uint64_t total_us = 0;
};

struct Pressure {
  std::optional<PressureLine> some;
  std::optional<PressureLine> full;  // the system-wide cpu file has it since 5.13
};

// Parses a pressure file. A line whose first word is "some" or "full" must
// go on with exactly "avg10=", "avg60=", "avg300=" and "total=" words in that
// order, the averages decimal fractions, the total an unsigned decimal;
// lines of other first words are skipped (later kernels may add kinds).
// Nothing when a "some" or "full" line is not so, or neither is there.
std::optional<Pressure> parse_pressure(std::string_view text);

// Reads and parses the file `path` (relative to the root:
// "proc/pressure/cpu") into `out`, through `text` (replaced, capacity
// reused): nothing, and the source unreadable (ENOENT on a kernel without
// pressure information) or malformed, when it cannot be read or does not
// parse. A kernel built with it but booted with psi=0 refuses the read
// (EOPNOTSUPP).
Source read_pressure(const Os& os, std::string_view path, std::string& text,
                     std::optional<Pressure>& out);

}  // namespace platform
