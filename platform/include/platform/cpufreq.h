// The current clock of a processor from its cpufreq files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The current clock in MHz of the processor at `position` in /proc/stat
// order: its cpufreq "scaling_cur_freq" (kHz: trimmed, first line, an
// unsigned decimal with one '+' allowed, integer division by 1000), else the
// /proc/cpuinfo line of `parse_cpuinfo_mhz` (`cpuinfo` is that file's text,
// or nothing when it could not be read), else 0.
std::uint64_t read_frequency(const Os& os, std::size_t position,
                             std::optional<std::string_view> cpuinfo);

}  // namespace platform
