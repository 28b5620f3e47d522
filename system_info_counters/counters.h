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

#include "platform/os.h"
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

// One group each.
CpuCounters read_cpu(const platform::Os& os, const platform::StatFigures& stat);
MemoryCounters read_memory(const platform::Os& os);
std::optional<CgroupCounters> read_cgroup(const platform::Os& os);
std::vector<FilesystemCounters> read_filesystems(const platform::Os& os, const Options& options);
std::vector<DiskCounters> read_disks(const platform::Os& os);
std::vector<NetworkCounters> read_network(const platform::Os& os);
HostCounters read_host(const platform::Os& os);
// `boot_time`: seconds since the epoch, for the start times.
ProcessCounters read_process(const platform::Os& os, double boot_time);
std::vector<ProcessEntry> read_processes(const platform::Os& os, double boot_time);

// Clock ticks (USER_HZ) of /proc/<pid>/stat and /proc/stat per second:
// sysconf(_SC_CLK_TCK), 100 (Linux's value on every architecture) when it
// fails.
double ticks_per_second(const platform::Os& os);

}  // namespace system_info_counters
