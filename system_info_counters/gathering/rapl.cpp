// The rapl group: sys/class/powercap.
#include "rapl.h"

#include "platform/powercap.h"

namespace system_info_counters {

std::vector<RaplCounters> read_rapl(Reading& r) {
  std::vector<platform::RaplZone> zones;
  // The outcome is passed on every time, as note() ignores a source that was read.
  r.failures.note("sys/class/powercap", platform::read_rapl_zones(r.os, zones));
  std::vector<RaplCounters> out;
  out.reserve(zones.size());
  for (platform::RaplZone& z : zones) {
    std::optional<double> joules;
    // Microjoules to joules: 2500000 gives 2.5, and an unread counter stays absent, not 0.
    if (z.energy_microjoules) joules = static_cast<double>(*z.energy_microjoules) / 1e6;
    out.push_back(RaplCounters{std::move(z.zone), std::move(z.name), joules});
  }
  return out;
}

}  // namespace system_info_counters
