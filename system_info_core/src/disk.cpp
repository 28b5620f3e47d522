#include "system_info_core/disk.h"

#include <cmath>
#include <optional>

#include "platform/text.h"

namespace system_info_core::disk {
namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

constexpr std::uint64_t gib(std::uint64_t bytes) { return bytes >> 30; }

// Bytes to KiB the way the sums are kept: the count rounded to single
// precision, then scaled in single precision.
float kib(std::uint64_t bytes) { return static_cast<float>(bytes) * 0.0009765625f; }

std::uint64_t growth(const std::optional<std::uint64_t>& before,
                     const std::optional<std::uint64_t>& now) {
  if (!now) return 0;
  return platform::saturating_sub(*now, before.value_or(0));
}

}  // namespace

IoKib io_between(std::span<const platform::ProcessIo> first,
                 std::span<const platform::ProcessIo> second) {
  IoKib sums;
  // Both samples are sorted by pid: one merge pairs them.
  std::size_t i = 0;
  for (const platform::ProcessIo& now : second) {
    while (i < first.size() && first[i].pid < now.pid) ++i;
    platform::IoCounters before;
    if (i < first.size() && first[i].pid == now.pid) before = first[i].counters;
    sums.read += kib(growth(before.read_bytes, now.counters.read_bytes));
    sums.written += kib(growth(before.write_bytes, now.counters.write_bytes));
  }
  sums.read = std::round(sums.read);
  sums.written = std::round(sums.written);
  return sums;
}

DiskDetail DiskDetail::from_disk(const platform::Disk& disk) {
  DiskDetail d;
  d.name = platform::to_valid_utf8(disk.device);
  d.mount = platform::to_valid_utf8(disk.mount_point);
  while (!d.mount.empty() && d.mount.back() == '\\') d.mount.pop_back();
  d.totalSpace = gib(disk.total);
  d.freeSpace = gib(disk.available);
  // From the truncated counts, so used + free is total. A file system that
  // claims more available than total space has nothing in use, not a
  // wrapped count.
  d.usedSpace = platform::saturating_sub(d.totalSpace, d.freeSpace);
  d.usage = disk.total < kGiB ? 0.0f
                              : static_cast<float>(std::round(static_cast<double>(d.usedSpace) /
                                                              static_cast<double>(d.totalSpace) * 100.0));
  return d;
}

DiskInfo DiskInfo::from_parts(const std::vector<platform::Disk>& disks, IoKib io) {
  DiskInfo info;
  info.readSpeed = io.read;
  info.writeSpeed = io.written;
  info.disks.reserve(disks.size());
  for (const platform::Disk& disk : disks) {
    const DiskDetail& d = info.disks.emplace_back(DiskDetail::from_disk(disk));
    info.totalSpace = platform::saturating_add(info.totalSpace, d.totalSpace);
    info.totalUsedSpace = platform::saturating_add(info.totalUsedSpace, d.usedSpace);
    info.totalFreeSpace = platform::saturating_add(info.totalFreeSpace, d.freeSpace);
  }
  if (info.totalSpace != 0) {
    info.totalUsage = static_cast<double>(info.totalUsedSpace) /
                      static_cast<double>(info.totalSpace) * 100.0;
  }
  return info;
}

DiskInfo DiskInfo::default_(const platform::Os& os) {
  // Two samples back to back, no pause: the figures are the bytes moved
  // while the call ran, not a rate. proc/ is opened once for both.
  std::vector<platform::ProcessIo> first, second;
  {
    platform::Dir proc = os.open_dir("proc");
    platform::read_process_io(os, proc, first);
    platform::read_process_io(os, proc, second);
  }
  IoKib io = io_between(first, second);
  return from_parts(platform::read_disks(os), io);
}

DiskInfo DiskInfo::default_() { return default_(platform::live_os()); }

}  // namespace system_info_core::disk
