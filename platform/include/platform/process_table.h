// The machine's processes and threads as /proc shows them, read once per
// call: the table the process facet builds its tree from, and the
// input/output counters the disk facet samples.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/pid_io.h"

namespace platform {

// One process, or one thread other than a process's main thread.
struct ProcessEntry {
  std::uint32_t pid = 0;  // the process or thread identifier
  // For a process, the parent process of its `stat`; for a thread, the
  // process it belongs to.
  std::optional<std::uint32_t> parent;
  std::string name;             // the `stat` name, bytes as the kernel wrote them
  std::uint64_t start_time = 0;  // seconds since the Unix epoch
  std::uint64_t resident = 0;    // resident set, bytes
  // The raw `stat` figures the counters report: the state letter, the CPU
  // times and the start in clock ticks (after boot), and the thread count.
  char state = '?';
  std::uint64_t user_ticks = 0;
  std::uint64_t system_ticks = 0;
  std::uint64_t start_ticks = 0;
  std::optional<std::uint64_t> threads;
};

// The entries of one reading of proc/, with an index from each entry to the
// entries whose parent it is, built once. Entries are in listing order:
// processes as proc/ lists them, threads after them. An entry whose `stat`
// cannot be read (it ended during the reading) or is no stat line is left
// out.
class ProcessTable {
 public:
  // Every process, and the threads of the processes in the tree under
  // `root` (root, its children, theirs, and so on): the threads of any other
  // process are no entry of that tree, and reading them is what costs. When
  // `root` is no process but a thread of one, that thread is read from its
  // process's task directory. A table read so gives the tree under `root`
  // exactly as a table with every thread would.
  static ProcessTable read_tree(const Os& os, std::uint32_t root);
  // Every process and every thread of the machine.
  static ProcessTable read_all(const Os& os);
  // Every process, no thread: one `stat` read per process. `boot_time`
  // (seconds since the epoch), when the caller has just read it, saves
  // reading /proc/stat again for the start times.
  static ProcessTable read_processes(const Os& os,
                                     std::optional<std::uint64_t> boot_time = std::nullopt);

  std::span<const ProcessEntry> entries() const { return entries_; }
  // The entry of `pid`, or nullptr; with an identifier listed twice (reused
  // during the reading), the first.
  const ProcessEntry* find(std::uint32_t pid) const;
  // The positions in `entries()` of the entries whose parent is `entry`, an
  // entry of this table, in table order.
  std::span<const std::uint32_t> children(const ProcessEntry& entry) const;
  // The position of `entry`, an entry of this table, in `entries()`.
  std::size_t index_of(const ProcessEntry& entry) const {
    return static_cast<std::size_t>(&entry - entries_.data());
  }

 private:
  ProcessTable() = default;
  class Reader;

  void build_index();

  std::vector<ProcessEntry> entries_;
  // (pid, position), sorted by pid, for `find`.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> by_pid_;
  // The children of entry i are child_list_[child_start_[i] .. child_start_[i + 1]).
  std::vector<std::uint32_t> child_start_;
  std::vector<std::uint32_t> child_list_;
};

// The io counters of one process.
struct ProcessIo {
  std::uint32_t pid = 0;
  // Both absent when the file cannot be read (a process of another user,
  // without the privilege to inspect it, or one that has ended).
  IoCounters counters;
};

// Lists the open proc/ directory `proc` and reads /proc/<pid>/io of every
// process into `out` (replaced), sorted by pid. A process's file counts the
// bytes of all its threads, so the threads' own files are not read.
void read_process_io(const Os& os, const Dir& proc, std::vector<ProcessIo>& out);

}  // namespace platform
