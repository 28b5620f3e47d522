#include "counters.h"

#include <unistd.h>

namespace system_info_counters {

std::optional<Group> group_named(std::string_view name) {
  for (std::size_t i = 0; i < kGroupNames.size(); ++i) {
    if (kGroupNames[i] == name) return static_cast<Group>(i);
  }
  return std::nullopt;
}

double ticks_per_second(const platform::Os& os) {
  long hz = os.sysconf(_SC_CLK_TCK);
  return hz > 0 ? static_cast<double>(hz) : 100.0;
}

Counters read_counters(const platform::Os& os, Groups groups, const Options& options) {
  Counters c;
  // /proc/stat is read once: the cpu group's counters and the boot time
  // the process start times count from.
  std::string stat_text;
  std::optional<platform::StatFigures> stat;
  if (groups.has(Group::cpu)) {
    platform::read_stat(os, stat_text, stat.emplace());
    c.cpu = read_cpu(os, *stat);
  }
  double boot = 0;
  if (groups.has(Group::process) || groups.has(Group::processes)) {
    boot = static_cast<double>(stat && stat->btime ? *stat->btime : platform::boot_time(os));
  }
  if (groups.has(Group::memory)) c.memory = read_memory(os);
  if (groups.has(Group::cgroup)) c.cgroup = read_cgroup(os);
  if (groups.has(Group::filesystems)) c.filesystems = read_filesystems(os, options);
  if (groups.has(Group::disks)) c.disks = read_disks(os);
  if (groups.has(Group::network)) c.network = read_network(os);
  if (groups.has(Group::host)) c.host = read_host(os);
  if (groups.has(Group::process)) c.process = read_process(os, boot);
  if (groups.has(Group::processes)) c.processes = read_processes(os, boot);
  return c;
}

}  // namespace system_info_counters
