// The counters of the machine, gathered from the platform readers: raw,
// cumulative figures in base units. Nothing here sleeps, starts a process
// or knows of JavaScript; a file that cannot be read leaves its figures
// absent and the rest reported.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"
#include "platform/space_questions.h"
#include "platform/stat.h"
#include "record.h"

namespace system_info_counters {

// The groups, in the order of the record's properties.
enum class Group : std::uint8_t {
  cpu, memory, cgroup, filesystems, disks, network, host, process, processes
};

inline constexpr std::array<std::string_view, 9> kGroupNames = {
    "cpu", "memory", "cgroup", "filesystems", "disks", "network", "host", "process", "processes",
};

// A set of groups.
class Groups {
 public:
  constexpr Groups() = default;
  // Every group but `processes`, the one that reads a file per process.
  static constexpr Groups defaults() {
    Groups g;
    g.bits_ = (1u << kGroupNames.size()) - 1 - bit(Group::processes);
    return g;
  }
  constexpr void add(Group g) { bits_ |= bit(g); }
  constexpr bool has(Group g) const { return (bits_ & bit(g)) != 0; }

 private:
  static constexpr std::uint32_t bit(Group g) { return 1u << static_cast<unsigned>(g); }
  std::uint32_t bits_ = 0;
};

// The group called `name`; nothing for any other text.
std::optional<Group> group_named(std::string_view name);

// The code of a source whose text is not in its format.
inline constexpr std::string_view kMalformed = "EPARSE";

// The sources of one group that gave no figures, noted as the group is
// read: each group of a concurrent gathering keeps its own.
class Failures {
 public:
  explicit Failures(Group group) : group_(group) {}
  // Notes `path` (relative to the root, as the seam takes it; written
  // absolute) unless `source` says it was read.
  void note(std::string_view path, const platform::Source& source);
  // A system call that failed with `error`.
  void note_call(std::string_view call, int error);
  const std::vector<Failure>& list() const { return list_; }
  std::vector<Failure>& list() { return list_; }

 private:
  void add(std::string code, std::string path);
  Group group_;
  std::vector<Failure> list_;
};

struct Options {
  // How long the statvfs of the mounts may take, all of them together.
  std::chrono::milliseconds filesystem_timeout{1000};
};

// How a call gathers its groups: one after another on the calling thread
// (the order of the record's properties), or the control group, the storage
// (file systems and disks) with the memory, and the network with the host
// on reader threads (reader_threads.h) while the calling thread reads
// /proc/stat and the processes, joined before the call returns. Concurrent gathering needs a seam that may be called
// from several threads at once, as the live one may.
enum class Gathering : std::uint8_t { sequential, concurrent };

// Reads the groups of `groups` through `os`.
Counters read_counters(const platform::Os& os, Groups groups, const Options& options,
                       Gathering gathering = Gathering::sequential);

// One group each, noting in `failures` the sources that gave nothing (the
// forms without it drop them). `stat` is /proc/stat, read by the caller.
CpuCounters read_cpu(const platform::Os& os, const platform::StatFigures& stat, Failures& failures);
MemoryCounters read_memory(const platform::Os& os, Failures& failures);
std::optional<CgroupCounters> read_cgroup(const platform::Os& os, Failures& failures);
std::vector<FilesystemCounters> read_filesystems(const platform::Os& os, const Options& options,
                                                 Failures& failures);
std::vector<DiskCounters> read_disks(const platform::Os& os, Failures& failures);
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
  std::optional<platform::SpaceQuestions> asked_;
};
std::vector<NetworkCounters> read_network(const platform::Os& os, Failures& failures);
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
  Failures dropped(Group::cpu);
  return read_cpu(os, stat, dropped);
}
inline MemoryCounters read_memory(const platform::Os& os) {
  Failures dropped(Group::memory);
  return read_memory(os, dropped);
}
inline std::vector<FilesystemCounters> read_filesystems(const platform::Os& os,
                                                        const Options& options) {
  Failures dropped(Group::filesystems);
  return read_filesystems(os, options, dropped);
}
inline std::vector<DiskCounters> read_disks(const platform::Os& os) {
  Failures dropped(Group::disks);
  return read_disks(os, dropped);
}
inline std::vector<NetworkCounters> read_network(const platform::Os& os) {
  Failures dropped(Group::network);
  return read_network(os, dropped);
}
inline std::optional<CgroupCounters> read_cgroup(const platform::Os& os) {
  Failures dropped(Group::cgroup);
  return read_cgroup(os, dropped);
}
inline HostCounters read_host(const platform::Os& os) {
  Failures dropped(Group::host);
  return read_host(os, dropped);
}
inline ProcessCounters read_process(const platform::Os& os, double boot_time) {
  Failures dropped(Group::process);
  return read_process(os, boot_time, count_open_fds(os), dropped);
}

// Clock ticks (USER_HZ) of /proc/<pid>/stat and /proc/stat per second:
// sysconf(_SC_CLK_TCK), 100 (Linux's value on every architecture) when it
// fails.
double ticks_per_second(const platform::Os& os);

}  // namespace system_info_counters
