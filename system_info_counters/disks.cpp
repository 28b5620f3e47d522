// The disks group: /proc/diskstats in bytes and seconds.
#include "counters.h"
#include "figures.h"
#include "platform/diskstats.h"

namespace system_info_counters {
namespace {

// The kernel counts in 512-byte sectors whatever the device's sector size.
constexpr double kSectorBytes = 512;

// An absent count stays absent instead of turning into 0 bytes; 8 sectors give 4096. The discard
// figure comes through here, while the read and written sectors are multiplied in place in
// read_disks.
std::optional<double> bytes(const std::optional<std::uint64_t>& sectors) {
  if (!sectors) return std::nullopt;
  return number(*sectors) * kSectorBytes;
}

// Divisor that turns the millisecond counts into seconds through scaled(): 1500 ms becomes 1.5.
constexpr double kMsPerSecond = 1000;

}  // namespace

// Gives one record for each parsed line, in the same order, with no device filtered out or merged;
// when no line was parsed the result is empty.
std::vector<DiskCounters> read_disks(const platform::Os& os) {
  std::vector<platform::DiskStats> lines;
  platform::read_diskstats(os, lines);
  std::vector<DiskCounters> disks;
  disks.reserve(lines.size());
  for (platform::DiskStats& d : lines) {
    // The initializers must follow the order in which DiskCounters declares its members, as C++
    // requires of designated ones. The device name is moved out, which is why the loop takes each
    // line by non-const reference; `lines` is not used afterwards.
    disks.push_back(DiskCounters{
        .device = std::move(d.device),
        .major = number(d.major),
        .minor = number(d.minor),
        .readsCompleted = number(d.reads_completed),
        .readsMerged = number(d.reads_merged),
        .readBytes = number(d.sectors_read) * kSectorBytes,
        .readSeconds = scaled(d.read_ms, kMsPerSecond),
        .writesCompleted = number(d.writes_completed),
        .writesMerged = number(d.writes_merged),
        .writtenBytes = number(d.sectors_written) * kSectorBytes,
        .writeSeconds = scaled(d.write_ms, kMsPerSecond),
        .ioInProgress = number(d.in_progress),
        .ioSeconds = scaled(d.io_ms, kMsPerSecond),
        .ioWeightedSeconds = scaled(d.weighted_io_ms, kMsPerSecond),
        .discardsCompleted = number(d.discards_completed),
        .discardsMerged = number(d.discards_merged),
        .discardedBytes = bytes(d.sectors_discarded),
        .discardSeconds = scaled(d.discard_ms, kMsPerSecond),
        .flushesCompleted = number(d.flushes_completed),
        .flushSeconds = scaled(d.flush_ms, kMsPerSecond),
    });
  }
  return disks;
}

}  // namespace system_info_counters
