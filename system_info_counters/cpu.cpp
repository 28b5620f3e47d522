// The cpu group: /proc/stat in seconds, and /proc/loadavg.
#include "counters.h"
#include "figures.h"
#include "platform/loadavg.h"
#include "platform/stat.h"

namespace system_info_counters {
// Works on the /proc/stat figures the caller has already parsed; only the load averages are read
// through the seam here. The result has one entry per processor line, in the order of those lines.
CpuCounters read_cpu(const platform::Os& os, const platform::StatFigures& stat) {
  CpuCounters c;
  double hz = ticks_per_second(os);
  // Ticks become seconds: at 100 ticks per second, 250 ticks are 2.5 s.
  auto s = [hz](std::uint64_t ticks) { return scaled(ticks, hz); };
  c.cpus.reserve(stat.processors.size());
  for (const platform::ProcessorLine& p : stat.processors) {
    const platform::CpuTimes t = p.times();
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
  // These are plain counts, and btime is already in seconds, so none of them is divided by the
  // tick rate.
  c.contextSwitches = number(stat.ctxt);
  c.forks = number(stat.processes);
  c.interrupts = number(stat.intr);
  c.procsRunning = number(stat.procs_running);
  c.procsBlocked = number(stat.procs_blocked);
  c.bootTime = number(stat.btime);
  if (std::optional<platform::LoadAverage> load = platform::read_loadavg(os)) {
    c.load1 = load->load1;
    c.load5 = load->load5;
    c.load15 = load->load15;
  }
  return c;
}

}  // namespace system_info_counters
