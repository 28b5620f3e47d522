// The clocks of the processors from their cpufreq files
// (sys/devices/system/cpu/cpu<N>/cpufreq, a link to the policy that
// governs the processor). Frequencies are in kHz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The current clock in MHz of the processor at `position` in /proc/stat
// order: its cpufreq "scaling_cur_freq" (kHz: trimmed, first line, an
// unsigned decimal with one '+' allowed, integer division by 1000), else the
// /proc/cpuinfo line of `parse_cpuinfo_mhz` (`cpuinfo` is that file's text,
// or nothing when it could not be read), else 0.
std::uint64_t read_frequency(const Os& os, std::size_t position,
                             std::optional<std::string_view> cpuinfo);

// The cpufreq figures of one processor, each absent when its file is
// missing or does not parse (cpuinfo_cur_freq is readable by root only).
struct CpuFrequency {
  std::string cpu;  // N of cpu<N>
  std::optional<std::uint64_t> cpuinfo_cur_khz;
  std::optional<std::uint64_t> cpuinfo_max_khz;
  std::optional<std::uint64_t> cpuinfo_min_khz;
  std::optional<std::uint64_t> scaling_cur_khz;
  std::optional<std::uint64_t> scaling_max_khz;
  std::optional<std::uint64_t> scaling_min_khz;
  std::optional<std::string> scaling_governor;          // "powersave"
  std::vector<std::string> scaling_available_governors;  // "performance", "powersave"
  std::optional<std::string> scaling_driver;             // "intel_pstate"
};

// A frequency file: an unsigned decimal, blanks and line feed around it
// allowed. Nothing for anything else ("<unknown>", which some drivers write).
std::optional<std::uint64_t> parse_frequency_khz(std::string_view text);

// Reads the processors of sys/devices/system/cpu that have a cpufreq
// directory into `out` (replaced), ordered by number. Unreadable when
// sys/devices/system/cpu cannot be listed; a machine without a cpufreq
// driver reads as no processors.
Source read_cpufreq(const Os& os, std::vector<CpuFrequency>& out);

}  // namespace platform
