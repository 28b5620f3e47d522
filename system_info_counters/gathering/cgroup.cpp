// The cgroup group: the calling process's control group, version 1 or 2,
// in seconds and bytes.
#include <cerrno>
#include <limits>
#include <string>

#include "cgroup_dirs.h"
#include "counters.h"
#include "figures.h"
#include "platform/cgroup_files.h"
#include "platform/pressure.h"

namespace system_info_counters {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::optional<double> limit(const std::optional<platform::Limit>& l) {
  if (!l) return std::nullopt;
  return l->unlimited ? kInfinity : static_cast<double>(l->value);
}

// Usage less the inactive file cache, as cAdvisor's working set: the
// memory the kernel could not reclaim at once. 0 when the cache exceeds the
// usage (the two files are not read at one instant).
std::optional<double> working_set(std::optional<double> usage,
                                  const std::optional<std::uint64_t>& inactive_file) {
  if (!usage || !inactive_file) return std::nullopt;
  double inactive = static_cast<double>(*inactive_file);
  return *usage > inactive ? *usage - inactive : 0;
}

// Reads the files of one directory, buffer reused.
class Files {
 public:
  Files(const platform::Os& os, std::optional<std::string_view> dir) : os_(os), dir_(dir) {}
  Files(const platform::Os& os, const std::optional<platform::CgroupDir>& dir)
      : Files(os, dir ? std::optional(seam_path(dir->path)) : std::optional<std::string_view>()) {}

  // The text of `name`, or nothing.
  const std::string* read(std::string_view name) {
    if (!dir_) return nullptr;
    path_ = *dir_;
    if (!path_.empty() && path_.back() != '/') path_.push_back('/');
    path_.append(name);
    return os_.read_file(path_, text_) ? &text_ : nullptr;
  }

  template <class Parse>
  auto parse(std::string_view name, Parse p) -> decltype(p(std::string_view{})) {
    const std::string* text = read(name);
    if (!text) return std::nullopt;
    return p(*text);
  }

  std::optional<std::uint64_t> value(std::string_view name) {
    return parse(name, platform::parse_cgroup_value);
  }
  std::optional<std::uint64_t> keyed(std::string_view name, std::string_view key) {
    return parse(name, [key](std::string_view t) { return platform::parse_keyed_value(t, key); });
  }

 private:
  const platform::Os& os_;
  std::optional<std::string_view> dir_;
  std::string path_;
  std::string text_;
};

// A version-2 limit file of `dir` as the kernel enforces it: the smallest
// limit from the group up to the hierarchy's root, since every group above
// bounds the groups below it. A level whose file cannot be read or does not
// parse sets none (the root group has no limit files); nothing when no
// level can be read.
std::optional<platform::Limit> smallest_to_root(const platform::Os& os,
                                                const platform::CgroupDir& dir,
                                                std::string_view name) {
  std::optional<platform::Limit> smallest;
  for (const std::string& level : platform::directories_to_root(dir)) {
    std::optional<platform::Limit> l =
        Files(os, std::optional(seam_path(level))).parse(name, platform::parse_cgroup_limit);
    if (!l) continue;
    if (!smallest || (!l->unlimited && (smallest->unlimited || l->value < smallest->value))) {
      smallest = l;
    }
  }
  return smallest;
}

// The pressure files: cpu.pressure and memory.pressure in the groups of
// those controllers, io.pressure in the cpu controller's group (the memory
// controller's when it has none): `some` is time waiting, `full` stalled.
void read_pressure(const platform::Os& os, const CgroupDirs& dirs, Files& cpu, Files& memory,
                   CgroupCounters& c) {
  auto pressure = [](Files& files, std::string_view name, std::optional<double>& waiting,
                     std::optional<double>& stalled) {
    std::optional<platform::Pressure> p = files.parse(name, platform::parse_pressure);
    if (!p) return;
    if (p->some) waiting = scaled(p->some->total_us, 1e6);
    if (p->full) stalled = scaled(p->full->total_us, 1e6);
  };
  pressure(cpu, "cpu.pressure", c.cpuPressureWaitingSeconds, c.cpuPressureStalledSeconds);
  pressure(memory, "memory.pressure", c.memoryPressureWaitingSeconds, c.memoryPressureStalledSeconds);
  const std::optional<platform::CgroupDir>& io_dir = dirs.cpu ? dirs.cpu : dirs.memory;
  Files io(os, io_dir);
  pressure(io, "io.pressure", c.ioPressureWaitingSeconds, c.ioPressureStalledSeconds);
}

void read_v2(const platform::Os& os, const CgroupDirs& dirs, CgroupCounters& c) {
  Files cpu(os, dirs.cpu);
  if (const std::string* stat = cpu.read("cpu.stat")) {
    c.cpuUsageSeconds = scaled(platform::parse_keyed_value(*stat, "usage_usec"), 1e6);
    c.cpuUserSeconds = scaled(platform::parse_keyed_value(*stat, "user_usec"), 1e6);
    c.cpuSystemSeconds = scaled(platform::parse_keyed_value(*stat, "system_usec"), 1e6);
    c.cpuPeriods = number(platform::parse_keyed_value(*stat, "nr_periods"));
    c.cpuThrottledPeriods = number(platform::parse_keyed_value(*stat, "nr_throttled"));
    c.cpuThrottledSeconds = scaled(platform::parse_keyed_value(*stat, "throttled_usec"), 1e6);
  }
  if (auto max = cpu.parse("cpu.max", platform::parse_cpu_max)) {
    c.cpuQuotaMicroseconds = limit(max->quota);
    c.cpuPeriodMicroseconds = static_cast<double>(max->period);
  }
  Files memory(os, dirs.memory);
  c.memoryUsageBytes = number(memory.value("memory.current"));
  c.memoryWorkingSetBytes =
      working_set(c.memoryUsageBytes, memory.keyed("memory.stat", "inactive_file"));
  c.memoryHighBytes = limit(memory.parse("memory.high", platform::parse_cgroup_limit));
  c.swapUsageBytes = number(memory.value("memory.swap.current"));
  c.oomKills = number(memory.keyed("memory.events", "oom_kill"));
  if (dirs.memory) {
    c.memoryMaxBytes = limit(smallest_to_root(os, *dirs.memory, "memory.max"));
    c.swapMaxBytes = limit(smallest_to_root(os, *dirs.memory, "memory.swap.max"));
  }
  Files pids(os, dirs.pids);
  c.pidsCurrent = number(pids.value("pids.current"));
  c.pidsMax = limit(pids.parse("pids.max", platform::parse_cgroup_limit));
  read_pressure(os, dirs, cpu, memory, c);
}

void read_v1(const platform::Os& os, const CgroupDirs& dirs, CgroupCounters& c) {
  Files cpuacct(os, dirs.cpuacct);
  c.cpuUsageSeconds = scaled(cpuacct.value("cpuacct.usage"), 1e9);
  if (const std::string* stat = cpuacct.read("cpuacct.stat")) {
    // USER_HZ ticks.
    double hz = ticks_per_second(os);
    c.cpuUserSeconds = scaled(platform::parse_keyed_value(*stat, "user"), hz);
    c.cpuSystemSeconds = scaled(platform::parse_keyed_value(*stat, "system"), hz);
  }
  Files cpu(os, dirs.cpu);
  c.cpuQuotaMicroseconds = limit(cpu.parse("cpu.cfs_quota_us", platform::parse_cfs_quota));
  c.cpuPeriodMicroseconds = number(cpu.value("cpu.cfs_period_us"));
  if (const std::string* stat = cpu.read("cpu.stat")) {
    c.cpuPeriods = number(platform::parse_keyed_value(*stat, "nr_periods"));
    c.cpuThrottledPeriods = number(platform::parse_keyed_value(*stat, "nr_throttled"));
    c.cpuThrottledSeconds = scaled(platform::parse_keyed_value(*stat, "throttled_time"), 1e9);
  }
  Files memory(os, dirs.memory);
  c.memoryUsageBytes = number(memory.value("memory.usage_in_bytes"));
  // memory.stat, read once: the inactive cache; the limits as the kernel
  // enforces them, the group's own or a smaller one above it
  // (hierarchical_*); and the swap in use, taken from this one file, not as
  // memory+swap less memory from two files read at different moments,
  // which could differ by what was charged between the two reads.
  std::optional<std::uint64_t> inactive_file, hierarchical, hierarchical_memsw, swap;
  if (const std::string* stat = memory.read("memory.stat")) {
    inactive_file = platform::parse_keyed_value(*stat, "total_inactive_file");
    hierarchical = platform::parse_keyed_value(*stat, "hierarchical_memory_limit");
    hierarchical_memsw = platform::parse_keyed_value(*stat, "hierarchical_memsw_limit");
    swap = platform::parse_keyed_value(*stat, "total_swap");
  }
  c.memoryWorkingSetBytes = working_set(c.memoryUsageBytes, inactive_file);
  std::optional<platform::Limit> memory_limit =
      hierarchical ? platform::v1_memory_limit(*hierarchical)
                   : memory.parse("memory.limit_in_bytes", platform::parse_v1_memory_limit);
  c.memoryMaxBytes = limit(memory_limit);
  c.swapUsageBytes = number(swap);
  // Version 1 limits memory and swap together: the swap limit is the sum's
  // limit less the memory's.
  std::optional<platform::Limit> both_limit =
      hierarchical_memsw
          ? platform::v1_memory_limit(*hierarchical_memsw)
          : memory.parse("memory.memsw.limit_in_bytes", platform::parse_v1_memory_limit);
  if (both_limit && both_limit->unlimited) {
    c.swapMaxBytes = kInfinity;
  } else if (both_limit && memory_limit && !memory_limit->unlimited) {
    c.swapMaxBytes = static_cast<double>(platform::saturating_sub(both_limit->value, memory_limit->value));
  }
  c.oomKills = number(memory.keyed("memory.oom_control", "oom_kill"));
  Files pids(os, dirs.pids);
  c.pidsCurrent = number(pids.value("pids.current"));
  c.pidsMax = limit(pids.parse("pids.max", platform::parse_cgroup_limit));
  read_pressure(os, dirs, cpu, memory, c);
}

std::optional<std::string> group_of(const std::optional<platform::CgroupDir>& dir) {
  if (!dir) return std::nullopt;
  return dir->group;
}

}  // namespace

std::optional<CgroupCounters> read_cgroup(const platform::Os& os, Failures& failures) {
  platform::Source failed;
  std::string_view failed_path;
  std::optional<CgroupDirs> dirs = find_cgroup_dirs(os, &failed, &failed_path);
  if (!dirs) {
    // A kernel without control groups has no /proc/self/cgroup: no such
    // figure here. Any other reason it, or the mount table the groups are
    // found by, cannot be read is a failed read.
    if (!failed.ok() && failed.error != ENOENT) failures.note(failed_path, failed);
    return std::nullopt;
  }
  CgroupCounters c;
  c.version = dirs->version;
  c.path = dirs->path;
  c.cpuPath = group_of(dirs->cpu);
  c.cpuacctPath = group_of(dirs->cpuacct);
  c.memoryPath = group_of(dirs->memory);
  c.pidsPath = group_of(dirs->pids);
  if (dirs->version == 2) {
    read_v2(os, *dirs, c);
  } else {
    read_v1(os, *dirs, c);
  }
  return c;
}

std::optional<CgroupCounters> read_cgroup(Reading& r) { return read_cgroup(r.os, r.failures); }

}  // namespace system_info_counters
