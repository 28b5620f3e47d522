// One process of the machine with its memory share, times and the tree of
// its children and threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/process_table.h"

namespace system_info_core::process {

struct ProcessInfo {
  std::uint32_t pid = 0;
  std::string name;  // the `stat` name, invalid UTF-8 as U+FFFD
  std::uint64_t startTime = 0;  // seconds since the Unix epoch
  std::uint64_t runTime = 0;    // seconds from startTime to when the record was built
  // Percent of one processor. Absent from every record: the table is read
  // once, and a share of processor time needs two readings apart.
  std::optional<float> cpuUsage;
  // Resident memory in percent of total memory, two decimals; absent when
  // total memory is unknown.
  std::optional<float> memoryUsage;
  double usedMemory = 0;  // resident memory, MiB, not rounded
  // The entries whose parent this one is: child processes and the
  // process's threads other than its main thread. Absent, not empty, when
  // there are none.
  std::optional<std::vector<ProcessInfo>> subList;

  // The process or thread `pid` of the live machine, or the placeholder.
  static ProcessInfo new_(std::uint32_t pid);
  static ProcessInfo new_(const platform::Os& os, std::uint32_t pid);
  // The record of `entry` of `table`, with the records of its children to
  // any depth, each entry once even where the parent links loop.
  // `total_memory` is in bytes. Run times are taken from the wall clock of
  // `os`; a wall clock before 1970 ends the process.
  static ProcessInfo from_process(const platform::Os& os, const platform::ProcessEntry& entry,
                                  const platform::ProcessTable& table,
                                  std::uint64_t total_memory);
  // For a pid that names nothing: name "Unknown", zero figures.
  static ProcessInfo placeholder(std::uint32_t pid);

  friend bool operator==(const ProcessInfo&, const ProcessInfo&) = default;
};

}  // namespace system_info_core::process
