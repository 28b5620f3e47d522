/*
 * Turns the kernel's scheduler figures into one record per processor, in the order the platform
 * reader gives them. Run and wait times arrive in nanoseconds and are divided by 1e9, so
 * 2500000000 becomes 2.5 seconds.
 */
#include "schedstat.h"

#include <cerrno>

#include "platform/schedstat.h"

namespace system_info_counters {
std::vector<SchedstatCounters> read_schedstat(Reading& r) {
  std::vector<platform::CpuSchedstat> cpus;
  platform::Source source = platform::read_schedstat(r.os, cpus);
  // A machine without the source has nothing to report: no failure.
  if (source.error != ENOENT) r.failures.note("proc/schedstat", source);
  std::vector<SchedstatCounters> out;
  out.reserve(cpus.size());
  for (const platform::CpuSchedstat& c : cpus) {
    // The processor number becomes text because the record's cpu is a string; timeslices is a
    // count and stays unscaled.
    out.push_back(SchedstatCounters{std::to_string(c.cpu), static_cast<double>(c.running_ns) / 1e9,
                                    static_cast<double>(c.waiting_ns) / 1e9,
                                    static_cast<double>(c.timeslices)});
  }
  return out;
}

}  // namespace system_info_counters
