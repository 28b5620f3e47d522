/*
 * Reads the wall clock, the time zone in force at that moment and the clock sources into one
 * record. The zone is looked up only once the clock has been read, while the clock sources are
 * read in either case, so one failure does not hide the rest.
 */
#include "clocks.h"

#include <cerrno>
#include <ctime>

#include "platform/clock.h"

namespace system_info_counters {

TimeCounters read_time(Reading& r) {
  TimeCounters t;
  struct timespec now {};
  if (r.os.clock_gettime(CLOCK_REALTIME, &now) != 0) {
    r.failures.note_call("clock_gettime", errno);
  } else {
    // Seconds and nanoseconds joined: 5 s and 250000000 ns give 5.25.
    t.seconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    // Asked for the second just read, so that the offset belongs to the reported time even around
    // a daylight saving change.
    if (std::optional<platform::TimeZone> zone = platform::time_zone_at(r.os, now.tv_sec)) {
      t.zone = std::move(zone->name);
      t.zoneOffsetSeconds = static_cast<double>(zone->offset_seconds);
    } else {
      r.failures.note_call("localtime_r", errno);
    }
  }
  std::vector<platform::ClockSourceDevice> devices;
  r.failures.note("sys/devices/system/clocksource", platform::read_clock_sources(r.os, devices));
  t.clockSources.reserve(devices.size());
  for (platform::ClockSourceDevice& d : devices) {
    t.clockSources.push_back(ClockSourceCounters{
        .device = std::to_string(d.device),
        .available = std::move(d.available),
        .current = std::move(d.current),
    });
  }
  return t;
}

}  // namespace system_info_counters
