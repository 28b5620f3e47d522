// The pressure group: /proc/pressure/{cpu,memory,io} in seconds.
#include "platform/pressure.h"

#include "figures.h"
#include "optional_source.h"
#include "pressure.h"

namespace system_info_counters {
namespace {

// Converts a line's running total from microseconds to seconds, so 2500000 becomes 2.5. An absent
// line stays absent rather than becoming zero.
std::optional<double> seconds(const std::optional<platform::PressureLine>& line) {
  if (!line) return std::nullopt;
  return scaled(line->total_us, 1e6);
}

}  // namespace

PressureCounters read_pressure(Reading& r) {
  PressureCounters p;
  std::string text;
  std::optional<platform::Pressure> read;
  struct File {
    std::string_view path;
    // Pointers to members let one loop fill a different pair of fields for each file; the table
    // must pair each path with its own fields.
    std::optional<double> PressureCounters::*waiting;
    std::optional<double> PressureCounters::*stalled;
  };
  static constexpr File kFiles[] = {
      {"proc/pressure/cpu", &PressureCounters::cpuWaitingSeconds, &PressureCounters::cpuStalledSeconds},
      {"proc/pressure/memory", &PressureCounters::memoryWaitingSeconds, &PressureCounters::memoryStalledSeconds},
      {"proc/pressure/io", &PressureCounters::ioWaitingSeconds, &PressureCounters::ioStalledSeconds},
  };
  for (const File& file : kFiles) {
    // A missing or failing file does not stop the loop, so the other resources are still read.
    note_unless_missing(r.failures, file.path, platform::read_pressure(r.os, file.path, text, read));
    if (!read) continue;
    p.*file.waiting = seconds(read->some);
    // A file can lack the "full" line, as the cpu file does on older kernels; then only the
    // waiting figure is set.
    p.*file.stalled = seconds(read->full);
  }
  return p;
}

}  // namespace system_info_counters
