// The machine's clocks as the time collector shows them: the clock sources
// of sys/devices/system/clocksource/clocksource<N>/ and the local time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// One clocksource<N> directory.
struct ClockSourceDevice {
  std::uint32_t device = 0;            // N
  std::vector<std::string> available;  // available_clocksource, in file order
  std::optional<std::string> current;  // current_clocksource
};

// The device number of a directory name "clocksource<N>"; nothing for any
// other name.
std::optional<std::uint32_t> parse_clocksource_device(std::string_view name);

// The names of available_clocksource, separated by blanks ("tsc hpet
// acpi_pm \n"), as views into `text`, into `out` (replaced).
void parse_clocksource_names(std::string_view text, std::vector<std::string_view>& out);

// Reads every clocksource<N> directory, in the order of N, into `out`
// (replaced). A machine without the directory has none (no failure);
// unreadable when the directory or a device's available_clocksource cannot
// be read (the devices read before are kept).
Source read_clock_sources(const Os& os, std::vector<ClockSourceDevice>& out);

// The local time zone now: its abbreviation ("UTC", "CET") and its offset
// east of UTC in seconds.
struct TimeZone {
  std::string name;
  std::int64_t offset_seconds = 0;
};

// The zone of `now` (seconds since the epoch) through the seam's
// localtime_r. Nothing, errno telling why, when it fails.
std::optional<TimeZone> time_zone_at(const Os& os, time_t now);

}  // namespace platform
