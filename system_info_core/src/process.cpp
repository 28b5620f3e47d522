/*
 * Builds the record of one process with its descendants nested inside it. A lookup by pid reads
 * the process table, then the machine's total memory, and hands the matching entry to a recursive
 * builder that takes its figures from that table and the wall clock. A pid the table does not hold
 * yields a placeholder record. The builder's marks of visited entries last for one tree.
 */
#include "system_info_core/process.h"

#include <time.h>

#include "platform/fatal.h"
#include "platform/meminfo.h"
#include "platform/text.h"
#include "system_info_core/units.h"

namespace system_info_core::process {
namespace {

using platform::ProcessEntry;
using platform::ProcessTable;

// Whole seconds of the wall clock. A clock that cannot be read counts as
// the epoch, which makes every run time 0.
std::uint64_t wall_seconds(const platform::Os& os) {
  struct timespec now {};
  if (os.clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  if (now.tv_sec < 0) platform::fatal("The wall clock is set before 1970");
  return static_cast<std::uint64_t>(now.tv_sec);
}

class TreeBuilder {
 public:
  // The flags run parallel to the table's entries, so one index addresses both.
  TreeBuilder(const platform::Os& os, const ProcessTable& table, std::uint64_t total_memory)
      : os_(os), table_(table), total_memory_(total_memory), seen_(table.entries().size(), false) {}

  ProcessInfo build(const ProcessEntry& entry) {
    // Marked before the children are walked, so a parent link leading back here ends the
    // recursion.
    seen_[table_.index_of(entry)] = true;
    ProcessInfo info;
    info.pid = entry.pid;
    std::uint64_t now = wall_seconds(os_);
    info.name = platform::to_valid_utf8(entry.name);
    for (std::uint32_t child : table_.children(entry)) {
      // Each entry once: an identifier reused while the table was read can
      // make the parent links loop back.
      if (seen_[child]) continue;
      // A process with no child left to add keeps subList absent rather than empty.
      if (!info.subList) info.subList.emplace();
      info.subList->push_back(build(table_.entries()[child]));
    }
    info.startTime = entry.start_time;
    // Without a total the share keeps its initial value instead of dividing by zero. 256 MiB of 16
    // GiB is 0.015625, stored as 1.56.
    if (total_memory_ != 0) {
      double share = static_cast<double>(entry.resident) / static_cast<double>(total_memory_);
      info.memoryUsage = static_cast<float>(units::two_decimals(share * 100.0));
    }
    // A start time later than the clock gives 0, not a wrapped count.
    info.runTime = platform::saturating_sub(now, entry.start_time);
    info.usedMemory = units::mib(entry.resident);
    return info;
  }

 private:
  const platform::Os& os_;
  const ProcessTable& table_;
  std::uint64_t total_memory_;
  std::vector<bool> seen_;
};

}  // namespace

ProcessInfo ProcessInfo::from_process(const platform::Os& os, const ProcessEntry& entry,
                                      const ProcessTable& table, std::uint64_t total_memory) {
  return TreeBuilder(os, table, total_memory).build(entry);
}

ProcessInfo ProcessInfo::placeholder(std::uint32_t pid) {
  ProcessInfo info;
  info.pid = pid;
  info.name = "Unknown";
  return info;
}

ProcessInfo ProcessInfo::new_(const platform::Os& os, std::uint32_t pid) {
  ProcessTable table = ProcessTable::read_tree(os, pid);
  std::string text;
  std::vector<platform::MeminfoLine> lines;
  platform::read_meminfo(os, text, lines);
  std::uint64_t total_memory =
      units::kib_to_bytes(platform::meminfo_value(lines, "MemTotal").value_or(0));
  const ProcessEntry* entry = table.find(pid);
  if (!entry) return placeholder(pid);
  return from_process(os, *entry, table, total_memory);
}

ProcessInfo ProcessInfo::new_(std::uint32_t pid) { return new_(platform::live_os(), pid); }

}  // namespace system_info_core::process
