// The readers of the first groups: each reads its group through the seam,
// noting in `failures` the sources that gave nothing (the forms without it
// drop them), and the form the groups table calls, `read_<name>(Reading&)`.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/space_questions.h"
#include "platform/stat.h"
#include "reading.h"
#include "record.h"

namespace system_info_counters {

// One group each, noting in `failures` the sources that gave nothing (the
// forms without it drop them). `stat` is /proc/stat, read by the caller.
CpuCounters read_cpu(const platform::Os& os, const platform::StatFigures& stat, Failures& failures);
MemoryCounters read_memory(const platform::Os& os, Failures& failures);
std::optional<CgroupCounters> read_cgroup(const platform::Os& os, Failures& failures);
std::vector<FilesystemCounters> read_filesystems(const platform::Os& os, const Options& options,
                                                 Failures& failures);
// `undescribed`: devices (sorted) whose udev record is not read.
std::vector<DiskCounters> read_disks(const platform::Os& os, Failures& failures,
                                     std::span<const std::string> undescribed = {});
// The filesystems group in two steps: made, it has read the mount table and
// asked every mount's statvfs on the helper threads, so that the caller can
// read other groups meanwhile; finish() waits for the answers (until the
// deadline) and gives the group. Once only.
class FilesystemsReading {
 public:
  FilesystemsReading(const platform::Os& os, const Options& options, Failures& failures);
  std::vector<FilesystemCounters> finish();

 private:
  std::vector<FilesystemCounters> out_;
  std::vector<platform::SpaceQuestion> questions_;
  std::vector<std::size_t> asked_index_;  // the mount of each question
  std::optional<platform::SpaceQuestions> asked_;
};
// `unread`: interfaces (sorted) whose state in sys/class/net is not read.
// `dump`: most of the state asked of the routing socket in one dump (the
// running kernel's: not for a tree under another root), sysfs answering
// what it lacks and every interface when the dump fails.
std::vector<NetworkCounters> read_network(const platform::Os& os, Failures& failures,
                                          std::span<const std::string> unread = {},
                                          bool dump = true);
HostCounters read_host(const platform::Os& os, Failures& failures);
// `boot_time`: seconds since the epoch, for the start times; `open_fds`, the
// process's descriptors, counted by the caller before any group is read.
ProcessCounters read_process(const platform::Os& os, double boot_time,
                             std::optional<double> open_fds, Failures& failures);
// The descriptors of proc/self/fd, less the one the listing itself holds
// open; nothing when it cannot be listed.
std::optional<double> count_open_fds(const platform::Os& os);
std::vector<ProcessEntry> read_processes(const platform::Os& os, double boot_time);

inline CpuCounters read_cpu(const platform::Os& os, const platform::StatFigures& stat) {
  Failures dropped("cpu");
  return read_cpu(os, stat, dropped);
}
inline MemoryCounters read_memory(const platform::Os& os) {
  Failures dropped("memory");
  return read_memory(os, dropped);
}
inline std::vector<FilesystemCounters> read_filesystems(const platform::Os& os,
                                                        const Options& options) {
  Failures dropped("filesystems");
  return read_filesystems(os, options, dropped);
}
inline std::vector<DiskCounters> read_disks(const platform::Os& os) {
  Failures dropped("disks");
  return read_disks(os, dropped);
}
inline std::vector<NetworkCounters> read_network(const platform::Os& os) {
  Failures dropped("network");
  return read_network(os, dropped);
}
inline std::optional<CgroupCounters> read_cgroup(const platform::Os& os) {
  Failures dropped("cgroup");
  return read_cgroup(os, dropped);
}
inline HostCounters read_host(const platform::Os& os) {
  Failures dropped("host");
  return read_host(os, dropped);
}
inline ProcessCounters read_process(const platform::Os& os, double boot_time) {
  Failures dropped("process");
  return read_process(os, boot_time, count_open_fds(os), dropped);
}

// Clock ticks (USER_HZ) of /proc/<pid>/stat and /proc/stat per second:
// sysconf(_SC_CLK_TCK), 100 (Linux's value on every architecture) when it
// fails.
double ticks_per_second(const platform::Os& os);

// The groups table's forms.
CpuCounters read_cpu(Reading& r);
MemoryCounters read_memory(Reading& r);
std::optional<CgroupCounters> read_cgroup(Reading& r);
FilesystemsReading read_filesystems(Reading& r);
std::vector<DiskCounters> read_disks(Reading& r);
std::vector<NetworkCounters> read_network(Reading& r);
HostCounters read_host(Reading& r);
ProcessCounters read_process(Reading& r);
std::vector<ProcessEntry> read_processes(Reading& r);

}  // namespace system_info_counters
