#include "counters.h"

#include <unistd.h>

#include <functional>
#include <span>

#include "reader_threads.h"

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

Counters read_counters(const platform::Os& os, Groups groups, const Options& options,
                       Gathering gathering) {
  Counters c;
  // /proc/stat is read once: the cpu group's counters and the boot time
  // the process start times count from.
  double boot = 0;
  auto cpu = [&] {
    // The processor lines are views into `stat_text`, kept while they are read.
    std::string stat_text;
    std::optional<platform::StatFigures> stat;
    if (groups.has(Group::cpu)) {
      platform::read_stat(os, stat_text, stat.emplace());
      c.cpu = read_cpu(os, *stat);
    }
    if (groups.has(Group::process) || groups.has(Group::processes)) {
      boot = static_cast<double>(stat && stat->btime ? *stat->btime : platform::boot_time(os));
    }
  };
  auto memory = [&] {
    if (groups.has(Group::memory)) c.memory = read_memory(os);
  };
  auto cgroup = [&] {
    if (groups.has(Group::cgroup)) c.cgroup = read_cgroup(os);
  };
  auto storage = [&] {
    if (groups.has(Group::filesystems)) c.filesystems = read_filesystems(os, options);
    if (groups.has(Group::disks)) c.disks = read_disks(os);
  };
  auto network = [&] {
    if (groups.has(Group::network)) c.network = read_network(os);
  };
  auto host = [&] {
    if (groups.has(Group::host)) c.host = read_host(os);
  };
  // The process's descriptors are counted before any group is read: a
  // reader's open file counted beside the process's own would make the
  // figure depend on how far the other groups had got.
  std::optional<double> open_fds;
  if (groups.has(Group::process)) open_fds = count_open_fds(os);
  auto processes = [&] {
    if (groups.has(Group::process)) c.process = read_process(os, boot, open_fds);
    if (groups.has(Group::processes)) c.processes = read_processes(os, boot);
  };
  if (gathering == Gathering::sequential) {
    cpu();
    memory();
    cgroup();
    storage();
    network();
    host();
    processes();
    return c;
  }
  // Each group writes only its own member of the record. The calling
  // thread keeps /proc/stat and the processes, whose start times need its
  // boot time, and makes the JavaScript record afterwards; the readers take
  // the rest in three jobs of about equal cost.
  std::function<void()> jobs[3];
  std::size_t count = 0;
  if (groups.has(Group::cgroup)) jobs[count++] = cgroup;
  if (groups.has(Group::filesystems) || groups.has(Group::disks) || groups.has(Group::memory)) {
    jobs[count++] = [&] {
      storage();
      memory();
    };
  }
  if (groups.has(Group::network) || groups.has(Group::host)) {
    jobs[count++] = [&] {
      network();
      host();
    };
  }
  run_concurrently(std::span(jobs, count), [&] {
    cpu();
    processes();
  });
  return c;
}

}  // namespace system_info_counters
