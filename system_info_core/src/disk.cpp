#include "system_info_core/disk.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/space_questions.h"
#include "platform/text.h"
#include "system_info_core/units.h"

namespace system_info_core::disk {
namespace {

using units::kGiB;
using units::whole_gib;

// The sums are kept in single precision.
constexpr auto kib = units::kib_single;

std::uint64_t growth(const std::optional<std::uint64_t>& before,
                     const std::optional<std::uint64_t>& now) {
  if (!now) return 0;
  return platform::saturating_sub(*now, before.value_or(0));
}

constexpr std::array<std::string_view, 18> kSkippedTypes = {
    "nfs",    "nfs4",   "cifs",    "proc",     "sysfs",    "tmpfs",
    "rootfs", "cgroup", "cgroup2", "pstore",   "devpts",   "mqueue",
    "autofs", "iso9660", "devtmpfs", "squashfs", "hugetlbfs", "rpc_pipefs",
};

// How long a mount's statvfs may take before the call lists it as one whose
// statvfs failed: any file system can stop answering (a FUSE daemon
// stopped, a server gone), and the call must return all the same.
constexpr std::chrono::milliseconds kSpaceTimeout{1000};

bool skipped_mount_point(std::string_view path) {
  return path.starts_with("/sys") || path.starts_with("/proc") ||
         (path.starts_with("/run") && !path.starts_with("/run/media"));
}

// The next component of a path, empty ones ("//", a trailing '/') and "."
// skipped; empty at the end.
std::string_view next_component(std::string_view& path) {
  for (;;) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return {};
    std::string_view part = platform::take_until(path, '/');
    if (part != ".") return part;
  }
}

bool same_path(std::string_view a, std::string_view b) {
  if (a.starts_with('/') != b.starts_with('/')) return false;
  for (;;) {
    std::string_view x = next_component(a);
    std::string_view y = next_component(b);
    if (x != y) return false;
    if (x.empty()) return true;
  }
}

}  // namespace

std::vector<Disk> listed_disks(std::span<const platform::MountEntry> mounts) {
  std::vector<Disk> disks;
  std::vector<const platform::MountEntry*> taken;  // of `disks`, for the duplicate rule
  for (const platform::MountEntry& m : mounts) {
    if (std::find(kSkippedTypes.begin(), kSkippedTypes.end(), m.type) != kSkippedTypes.end() ||
        skipped_mount_point(m.mount_point) || m.device.starts_with("sunrpc")) {
      continue;
    }
    bool seen = false;
    for (std::size_t i = 0; i < taken.size() && !seen; ++i) {
      seen = taken[i]->device == m.device && taken[i]->type == m.type &&
             same_path(taken[i]->mount_point, m.mount_point);
    }
    if (seen) continue;
    // The record names the device as the mount table writes it, escapes
    // and all; the kernel escapes every field alike, so encoding the
    // decoded field gives that text back.
    disks.push_back(Disk{platform::encode_mount_escapes(m.device), m.mount_point, 0, 0, std::nullopt});
    taken.push_back(&m);
  }
  return disks;
}

namespace {

std::vector<platform::SpaceQuestion> space_questions(const std::vector<Disk>& disks) {
  std::vector<platform::SpaceQuestion> questions;
  questions.reserve(disks.size());
  for (const Disk& disk : disks) questions.push_back({disk.mount_point, disk.device});
  return questions;
}

void fill_from(std::vector<Disk>& disks, std::span<const platform::SpaceAnswer> answers) {
  for (std::size_t i = 0; i < disks.size(); ++i) {
    Disk& disk = disks[i];
    disk.total = disk.available = 0;
    disk.fs_id.reset();
    // A mount that failed or did not answer in time keeps no space.
    if (answers[i].kind != platform::SpaceAnswer::Kind::figures) continue;
    const platform::FileSystemSpace& space = answers[i].figures;
    disk.fs_id = space.fs_id;
    if (space.total == 0) continue;
    disk.total = space.total;
    disk.available = space.available;
  }
}

}  // namespace

void fill_space(const platform::Os& os, std::vector<Disk>& disks) {
  std::vector<platform::SpaceQuestion> questions = space_questions(disks);
  std::vector<platform::SpaceAnswer> answers(disks.size());
  platform::ask_space(os, questions, kSpaceTimeout, answers);
  fill_from(disks, answers);
}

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

DiskDetail DiskDetail::from_disk(const Disk& disk) {
  DiskDetail d;
  d.name = platform::to_valid_utf8(disk.device);
  d.mount = platform::to_valid_utf8(disk.mount_point);
  while (!d.mount.empty() && d.mount.back() == '\\') d.mount.pop_back();
  d.totalSpace = whole_gib(disk.total);
  d.freeSpace = whole_gib(disk.available);
  // From the truncated counts, so used + free is total. A file system that
  // claims more available than total space has nothing in use, not a
  // wrapped count.
  d.usedSpace = platform::saturating_sub(d.totalSpace, d.freeSpace);
  d.usage = disk.total < kGiB ? 0.0f
                              : static_cast<float>(std::round(static_cast<double>(d.usedSpace) /
                                                              static_cast<double>(d.totalSpace) * 100.0));
  return d;
}

DiskInfo DiskInfo::from_parts(const std::vector<Disk>& disks, IoKib io) {
  DiskInfo info;
  info.readSpeed = io.read;
  info.writeSpeed = io.written;
  info.disks.reserve(disks.size());
  // The file systems already counted, by device and identity.
  std::vector<const Disk*> counted;
  for (const Disk& disk : disks) {
    const DiskDetail& d = info.disks.emplace_back(DiskDetail::from_disk(disk));
    bool again = disk.fs_id && std::any_of(counted.begin(), counted.end(), [&](const Disk* c) {
                   return c->fs_id == disk.fs_id && c->device == disk.device;
                 });
    if (again) continue;
    counted.push_back(&disk);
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
  std::vector<Disk> disks = listed_disks(platform::read_mounts(os));
  // The space is asked on a helper thread while this one samples the
  // processes' io, so the hop to the helper costs the call nothing.
  std::vector<platform::SpaceQuestion> questions = space_questions(disks);
  platform::SpaceQuestions space(os, questions, kSpaceTimeout);
  // Two samples back to back, no pause: the figures are the bytes moved
  // while the call ran, not a rate. proc/ is opened once for both.
  std::vector<platform::ProcessIo> first, second;
  {
    platform::Dir proc = os.open_dir("proc");
    platform::read_process_io(os, proc, first);
    platform::read_process_io(os, proc, second);
  }
  IoKib io = io_between(first, second);
  std::vector<platform::SpaceAnswer> answers(disks.size());
  space.answers(answers);
  fill_from(disks, answers);
  return from_parts(disks, io);
}

DiskInfo DiskInfo::default_() { return default_(platform::live_os()); }

}  // namespace system_info_core::disk
