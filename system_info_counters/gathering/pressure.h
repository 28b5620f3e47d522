// The pressure group, for the node exporter's collector of that name: its
// part of the record and its reader. A file the machine lacks leaves its
// figures absent, noting nothing.
#pragma once

#include <optional>
#include <tuple>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// /proc/pressure/{cpu,memory,io}: the seconds some task waited ("some") and
// all non-idle tasks stalled at once ("full"), since boot.
struct PressureCounters {
  std::optional<double> cpuWaitingSeconds, cpuStalledSeconds, memoryWaitingSeconds,
      memoryStalledSeconds, ioWaitingSeconds, ioStalledSeconds;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = PressureCounters;
    return std::tuple{
        field("cpuWaitingSeconds", &C::cpuWaitingSeconds),
        field("cpuStalledSeconds", &C::cpuStalledSeconds),
        field("memoryWaitingSeconds", &C::memoryWaitingSeconds),
        field("memoryStalledSeconds", &C::memoryStalledSeconds),
        field("ioWaitingSeconds", &C::ioWaitingSeconds),
        field("ioStalledSeconds", &C::ioStalledSeconds),
    };
  }
};
PressureCounters read_pressure(Reading& r);

}  // namespace system_info_counters
