/*
 * Turns each processor's cpufreq readings from kilohertz into hertz, keeping a clock that could
 * not be read as absent, and passes the governor and driver names through.
 */
#include "cpufreq.h"

#include <cerrno>
#include <cstdint>

#include "platform/cpufreq.h"

namespace system_info_counters {
namespace {

// The cast comes before the multiplication, so a large reading cannot wrap in 64-bit integers:
// 2400000 kHz gives 2400000000.0 Hz.
double khz_to_hertz(std::uint64_t khz) { return static_cast<double>(khz) * 1000.0; }

}  // namespace

std::vector<CpufreqCounters> read_cpufreq(Reading& r) {
  std::vector<platform::CpuFrequency> cpus;
  platform::Source source = platform::read_cpufreq(r.os, cpus);
  // A machine without the source has nothing to report: no failure.
  if (source.error != ENOENT) r.failures.note("sys/devices/system/cpu", source);
  std::vector<CpufreqCounters> out;
  out.reserve(cpus.size());
  auto hertz = [](const std::optional<std::uint64_t>& khz) -> std::optional<double> {
    if (!khz) return std::nullopt;
    return khz_to_hertz(*khz);
  };
  // The loop takes its elements by mutable reference because it moves their strings out; `cpus`
  // must not be used for them afterwards.
  for (platform::CpuFrequency& c : cpus) {
    out.push_back(CpufreqCounters{
        .cpu = std::move(c.cpu),
        .frequencyHertz = hertz(c.cpuinfo_cur_khz),
        .frequencyMaxHertz = hertz(c.cpuinfo_max_khz),
        .frequencyMinHertz = hertz(c.cpuinfo_min_khz),
        .scalingFrequencyHertz = hertz(c.scaling_cur_khz),
        .scalingFrequencyMaxHertz = hertz(c.scaling_max_khz),
        .scalingFrequencyMinHertz = hertz(c.scaling_min_khz),
        .governor = std::move(c.scaling_governor),
        .driver = std::move(c.scaling_driver),
    });
  }
  return out;
}

}  // namespace system_info_counters
