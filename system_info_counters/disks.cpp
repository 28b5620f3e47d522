// The disks group: /proc/diskstats in bytes and seconds.
#include "counters.h"
#include "platform/diskstats.h"

namespace system_info_counters {
namespace {

// The kernel counts in 512-byte sectors whatever the device's sector size.
constexpr double kSectorBytes = 512;

double seconds(std::uint64_t ms) { return static_cast<double>(ms) / 1000; }
double count(std::uint64_t n) { return static_cast<double>(n); }

std::optional<double> count(const std::optional<std::uint64_t>& n) {
  if (!n) return std::nullopt;
  return count(*n);
}

std::optional<double> bytes(const std::optional<std::uint64_t>& sectors) {
  if (!sectors) return std::nullopt;
  return count(*sectors) * kSectorBytes;
}

std::optional<double> seconds(const std::optional<std::uint64_t>& ms) {
  if (!ms) return std::nullopt;
  return seconds(*ms);
}

}  // namespace

std::vector<DiskCounters> read_disks(const platform::Os& os) {
  std::vector<platform::DiskStats> lines;
  platform::read_diskstats(os, lines);
  std::vector<DiskCounters> disks;
  disks.reserve(lines.size());
  for (platform::DiskStats& d : lines) {
    disks.push_back(DiskCounters{
        .device = std::move(d.device),
        .major = count(d.major),
        .minor = count(d.minor),
        .readsCompleted = count(d.reads_completed),
        .readsMerged = count(d.reads_merged),
        .readBytes = count(d.sectors_read) * kSectorBytes,
        .readSeconds = seconds(d.read_ms),
        .writesCompleted = count(d.writes_completed),
        .writesMerged = count(d.writes_merged),
        .writtenBytes = count(d.sectors_written) * kSectorBytes,
        .writeSeconds = seconds(d.write_ms),
        .ioInProgress = count(d.in_progress),
        .ioSeconds = seconds(d.io_ms),
        .ioWeightedSeconds = seconds(d.weighted_io_ms),
        .discardsCompleted = count(d.discards_completed),
        .discardsMerged = count(d.discards_merged),
        .discardedBytes = bytes(d.sectors_discarded),
        .discardSeconds = seconds(d.discard_ms),
        .flushesCompleted = count(d.flushes_completed),
        .flushSeconds = seconds(d.flush_ms),
    });
  }
  return disks;
}

}  // namespace system_info_counters
