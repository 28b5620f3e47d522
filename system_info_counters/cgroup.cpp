// The cgroup group: the calling process's control group, version 1 or 2,
// in seconds and bytes.
#include <limits>
#include <string>

#include "cgroup_dirs.h"
#include "counters.h"
#include "figures.h"
#include "platform/cgroup_files.h"

namespace system_info_counters {
namespace {

// Stands for "no limit", which callers can tell from an absent figure: absent means the limit
// could not be had.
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
  // Both figures are needed; usage alone would overstate the working set.
  if (!usage || !inactive_file) return std::nullopt;
  double inactive = static_cast<double>(*inactive_file);
  return *usage > inactive ? *usage - inactive : 0;
}

// Reads the files of one controller directory, buffer reused.
class Files {
 public:
  // Holds the directory by reference, so the CgroupDirs it comes from must outlive this object.
  Files(const platform::Os& os, const std::optional<std::string>& dir) : os_(os), dir_(dir) {}

  // The text of `name`, or nothing.
  const std::string* read(std::string_view name) {
    // A controller without a directory makes every read come back empty, so its figures stay
    // absent and the callers need no check of their own.
    if (!dir_) return nullptr;
    path_ = *dir_;
    // An empty directory gets no slash, which keeps the path relative: "a/b" gives "a/b/cpu.stat",
    // "" gives "cpu.stat".
    if (!path_.empty()) path_.push_back('/');
    path_.append(name);
    // The pointer leads to the shared buffer, which the next read overwrites; take all figures
    // from one file before reading another.
    return os_.read_file(path_, text_) ? &text_ : nullptr;
  }

  // The parser has to return an optional, since an unreadable file is reported as nullopt in the
  // parser's own return type. Its result must not keep a view of the text, which lives in the
  // shared buffer.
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
  const std::optional<std::string>& dir_;
  std::string path_;
  std::string text_;
};

// Fills the figures from version 2 files. Each file is read on its own, so one that cannot be read
// leaves only its own figures absent.
void read_v2(const platform::Os& os, const CgroupDirs& dirs, CgroupCounters& c) {
  Files cpu(os, dirs.cpu);
  if (const std::string* stat = cpu.read("cpu.stat")) {
    // The kernel gives these times in microseconds: 2,500,000 becomes 2.5 seconds.
    c.cpuUsageSeconds = scaled(platform::parse_keyed_value(*stat, "usage_usec"), 1e6);
    c.cpuUserSeconds = scaled(platform::parse_keyed_value(*stat, "user_usec"), 1e6);
    c.cpuSystemSeconds = scaled(platform::parse_keyed_value(*stat, "system_usec"), 1e6);
    c.cpuPeriods = number(platform::parse_keyed_value(*stat, "nr_periods"));
    c.cpuThrottledPeriods = number(platform::parse_keyed_value(*stat, "nr_throttled"));
    c.cpuThrottledSeconds = scaled(platform::parse_keyed_value(*stat, "throttled_usec"), 1e6);
  }
  // Quota and period come from a single read, so they belong together. A quota of 50,000 with a
  // period of 100,000 allows half a CPU.
  if (auto max = cpu.parse("cpu.max", platform::parse_cpu_max)) {
    c.cpuQuotaMicroseconds = limit(max->quota);
    c.cpuPeriodMicroseconds = static_cast<double>(max->period);
  }
  Files memory(os, dirs.memory);
  c.memoryUsageBytes = number(memory.value("memory.current"));
  // Uses the usage stored just above, so it has to come after it.
  c.memoryWorkingSetBytes =
      working_set(c.memoryUsageBytes, memory.keyed("memory.stat", "inactive_file"));
  c.memoryMaxBytes = limit(memory.parse("memory.max", platform::parse_cgroup_limit));
  c.memoryHighBytes = limit(memory.parse("memory.high", platform::parse_cgroup_limit));
  c.swapUsageBytes = number(memory.value("memory.swap.current"));
  c.swapMaxBytes = limit(memory.parse("memory.swap.max", platform::parse_cgroup_limit));
  c.oomKills = number(memory.keyed("memory.events", "oom_kill"));
  Files pids(os, dirs.pids);
  c.pidsCurrent = number(pids.value("pids.current"));
  c.pidsMax = limit(pids.parse("pids.max", platform::parse_cgroup_limit));
}

// Fills the same figures from version 1 files, where the units differ by file: cpuacct.usage and
// throttled_time are in nanoseconds, cpuacct.stat is in clock ticks.
void read_v1(const platform::Os& os, const CgroupDirs& dirs, CgroupCounters& c) {
  Files cpuacct(os, dirs.cpuacct);
  c.cpuUsageSeconds = scaled(cpuacct.value("cpuacct.usage"), 1e9);
  if (const std::string* stat = cpuacct.read("cpuacct.stat")) {
    // USER_HZ ticks.
    double hz = ticks_per_second(os);
    // At 100 ticks per second, 250 ticks are 2.5 seconds.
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
  // The total_ key also covers the descendant groups, as the plain inactive_file of version 1 does
  // not.
  c.memoryWorkingSetBytes =
      working_set(c.memoryUsageBytes, memory.keyed("memory.stat", "total_inactive_file"));
  // Kept as a Limit because the swap limit further down needs its exact value and its unlimited
  // flag.
  std::optional<platform::Limit> memory_limit =
      memory.parse("memory.limit_in_bytes", platform::parse_v1_memory_limit);
  c.memoryMaxBytes = limit(memory_limit);
  // Version 1 counts memory and swap together: swap is their sum less the
  // memory, its limit the sum's limit less the memory's.
  std::optional<double> both = number(memory.value("memory.memsw.usage_in_bytes"));
  // With either reading absent swap stays absent. The two files are read at different moments, so
  // a sum below the memory usage counts as 0.
  if (both && c.memoryUsageBytes) {
    c.swapUsageBytes = *both > *c.memoryUsageBytes ? *both - *c.memoryUsageBytes : 0;
  }
  std::optional<platform::Limit> both_limit =
      memory.parse("memory.memsw.limit_in_bytes", platform::parse_v1_memory_limit);
  // An unlimited sum leaves swap unlimited whatever the memory limit is. With both limited, 3 GiB
  // for the sum and 2 GiB for memory leave 1 GiB of swap. A limited sum without a finite memory
  // limit gives no figure, as there is nothing to subtract.
  if (both_limit && both_limit->unlimited) {
    c.swapMaxBytes = kInfinity;
  } else if (both_limit && memory_limit && !memory_limit->unlimited) {
    c.swapMaxBytes = static_cast<double>(platform::saturating_sub(both_limit->value, memory_limit->value));
  }
  c.oomKills = number(memory.keyed("memory.oom_control", "oom_kill"));
  Files pids(os, dirs.pids);
  c.pidsCurrent = number(pids.value("pids.current"));
  c.pidsMax = limit(pids.parse("pids.max", platform::parse_cgroup_limit));
}

}  // namespace

// Finds the group's directories first, then lets the version choose the reader. Nothing is
// returned when no directories are found; otherwise the record comes back even if single figures
// are absent.
std::optional<CgroupCounters> read_cgroup(const platform::Os& os) {
  std::optional<CgroupDirs> dirs = find_cgroup_dirs(os);
  if (!dirs) return std::nullopt;
  CgroupCounters c;
  c.version = dirs->version;
  c.path = dirs->path;
  // Any version other than 2 is read as version 1.
  if (dirs->version == 2) {
    read_v2(os, *dirs, c);
  } else {
    read_v1(os, *dirs, c);
  }
  return c;
}

}  // namespace system_info_counters
