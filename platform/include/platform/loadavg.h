// /proc/loadavg: the load averages.
#pragma once

#include <optional>
#include <string_view>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The 1-, 5- and 15-minute averages of runnable and uninterruptible tasks.
struct LoadAverage {
  double load1 = 0;
  double load5 = 0;
  double load15 = 0;
};

// Parses "0.52 0.58 0.59 2/1234 56789": the first three blank-separated
// words as decimals, each written as the kernel writes them: digits, then
// at most one '.' followed by digits. Nothing when one of them is missing
// or anything else ("-1", "nan", "inf", "1e3", "+2").
std::optional<LoadAverage> parse_loadavg(std::string_view text);

// Reads and parses proc/loadavg into `out`: nothing, and the source
// unreadable or malformed, when it cannot be read or does not parse.
Source read_loadavg(const Os& os, std::optional<LoadAverage>& out);

}  // namespace platform
