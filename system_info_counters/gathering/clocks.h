// The time group: the wall clock, the local time zone and the kernel's
// clock sources (sys/devices/system/clocksource/clocksource<N>/).
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

struct ClockSourceCounters {
  std::string device;                  // N of clocksource<N>
  std::vector<std::string> available;  // available_clocksource
  std::optional<std::string> current;  // current_clocksource

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = ClockSourceCounters;
    return std::tuple{field("device", &C::device), field("available", &C::available),
                      field("current", &C::current)};
  }
};

struct TimeCounters {
  double seconds = 0;  // CLOCK_REALTIME, seconds since the epoch
  // The local zone now, as localtime_r gives it: its abbreviation and its
  // offset east of UTC.
  std::optional<std::string> zone;
  std::optional<double> zoneOffsetSeconds;
  std::vector<ClockSourceCounters> clockSources;

  using CountersRecord = void;
  static constexpr auto fields() {
    using T = TimeCounters;
    return std::tuple{field("seconds", &T::seconds), field("zone", &T::zone),
                      field("zoneOffsetSeconds", &T::zoneOffsetSeconds),
                      field("clockSources", &T::clockSources)};
  }
};

TimeCounters read_time(Reading& r);

}  // namespace system_info_counters
