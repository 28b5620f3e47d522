// The cpu group: /proc/stat in seconds, and /proc/loadavg.
#include "counters.h"
#include "figures.h"
#include "platform/loadavg.h"
#include "platform/stat.h"

namespace system_info_counters {
// Works on figures already parsed, and reads only /proc/loadavg itself; the caller has to note any
// failure of /proc/stat.
CpuCounters read_cpu(const platform::Os& os, const platform::StatFigures& stat,
                     Failures& failures) {
  CpuCounters c;
  double hz = ticks_per_second(os);
  // Ticks become seconds by dividing by the tick rate: at 100 ticks a second, 12345 ticks give
  // 123.45.
  auto s = [hz](const std::optional<std::uint64_t>& ticks) { return scaled(ticks, hz); };
  c.cpus.reserve(stat.processors.size());
  for (const platform::ProcessorLine& p : stat.processors) {
    const platform::CpuCounts t = p.counts();
    c.cpus.push_back(CpuSeconds{
        .cpu = static_cast<double>(p.cpu),
        .user = s(t.user),
        .nice = s(t.nice),
        .system = s(t.system),
        .idle = s(t.idle),
        .iowait = s(t.iowait),
        .irq = s(t.irq),
        .softirq = s(t.softirq),
        .steal = s(t.steal),
        .guest = s(t.guest),
        .guestNice = s(t.guest_nice),
    });
  }
  // The counts as the text holds them: a value that is not an unsigned
  // decimal within 64 bits is absent, never a wrapped number.
  const platform::StatCounts& counts = stat.checked;
  c.contextSwitches = number(counts.ctxt);
  c.forks = number(counts.processes);
  c.interrupts = number(counts.intr);
  c.procsRunning = number(counts.procs_running);
  c.procsBlocked = number(counts.procs_blocked);
  // Only the btime line counts here; unlike Shared::boot_time, there is no fall back to the
  // clocks.
  c.bootTime = number(counts.btime);
  const platform::SoftirqCounts softirqs = stat.softirqs();
  // The index pairs a count with its name in kSoftirqVectors, so both must keep one order. A
  // vector without a count gets no entry, not a zero.
  for (std::size_t i = 0; i < softirqs.vectors.size(); ++i) {
    if (softirqs.vectors[i]) {
      c.softirqs.entries.emplace_back(std::string(platform::kSoftirqVectors[i]), number(*softirqs.vectors[i]));
    }
  }
  std::optional<platform::LoadAverage> load;
  failures.note("proc/loadavg", platform::read_loadavg(os, load));
  if (load) {
    c.load1 = load->load1;
    c.load5 = load->load5;
    c.load15 = load->load15;
  }
  return c;
}

// Shared::stat reads the file once for all groups and hands each caller the stored source, so this
// group notes a failure even when another group did the reading.
CpuCounters read_cpu(Reading& r) {
  platform::Source source;
  const platform::StatFigures& stat = r.shared.stat(&source);
  r.failures.note("proc/stat", source);
  return read_cpu(r.os, stat, r.failures);
}

}  // namespace system_info_counters
