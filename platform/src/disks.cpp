/*
 * Lists the mounted file systems that count as disks, with their total and available space in
 * bytes. read_disks reads the mount table, parse_disks filters it by type, mount point and device
 * and drops repeats, and fill_space then queries each mount point that is left. An unreadable
 * mount table gives an empty list.
 */
#include "platform/disks.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/mounts.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::array<std::string_view, 18> kSkippedTypes = {
    "nfs",    "nfs4",   "cifs",    "proc",     "sysfs",    "tmpfs",
    "rootfs", "cgroup", "cgroup2", "pstore",   "devpts",   "mqueue",
    "autofs", "iso9660", "devtmpfs", "squashfs", "hugetlbfs", "rpc_pipefs",
};

bool skipped_mount_point(std::string_view path) {
  // /run/media is kept because desktops mount removable drives there.
  return path.starts_with("/sys") || path.starts_with("/proc") ||
         (path.starts_with("/run") && !path.starts_with("/run/media"));
}

// The next component of a path, empty ones ("//", a trailing '/') and "."
// skipped; empty at the end.
std::string_view next_component(std::string_view& path) {
  for (;;) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return {};
    std::string_view part = take_until(path, '/');
    if (part != ".") return part;
  }
}

// Compares by component, so /mnt//a/ equals /mnt/a. Nothing is resolved on disk: .. and symbolic
// links count as plain names.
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

std::vector<Disk> parse_disks(std::string_view mounts) {
  std::vector<Disk> disks;
  std::vector<std::string_view> types;  // of `disks`, for the duplicate rule
  while (!mounts.empty()) {
    std::optional<MountsEntry> m = parse_mounts_line(take_line(mounts));
    if (!m) continue;
    if (std::find(kSkippedTypes.begin(), kSkippedTypes.end(), m->type) != kSkippedTypes.end() ||
        skipped_mount_point(m->mount_point) || m->device.starts_with("sunrpc")) {
      continue;
    }
    bool seen = false;
    for (std::size_t i = 0; i < disks.size() && !seen; ++i) {
      // All three must agree, so one device mounted at / and /home gives two disks, and of true
      // repeats the first stays.
      seen = disks[i].device == m->device && types[i] == m->type &&
             same_path(disks[i].mount_point, m->mount_point);
    }
    if (seen) continue;
    disks.push_back(Disk{std::string(m->device), std::move(m->mount_point)});
    types.push_back(m->type);
  }
  return disks;
}

void fill_space(const Os& os, std::vector<Disk>& disks) {
  for (Disk& disk : disks) {
    // Zeroed first, so a disk whose query fails stays in the list with 0 for both.
    disk.total = disk.available = 0;
    struct statvfs fs {};
    // The live seam retries a call cut short by a signal.
    if (os.statvfs(disk.mount_point.c_str(), &fs) != 0) continue;
    // f_blocks and f_bavail count in f_frsize units; f_bsize stands in only when that is 0.
    std::uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    std::uint64_t total = saturating_mul(unit, fs.f_blocks);
    if (total == 0) continue;
    disk.total = total;
    // f_bavail leaves out blocks reserved for privileged users, so this can be less than the free
    // space.
    disk.available = saturating_mul(unit, fs.f_bavail);
  }
}

std::vector<Disk> read_disks(const Os& os) {
  std::string text;
  if (!os.read_file("proc/mounts", text)) return {};
  std::vector<Disk> disks = parse_disks(text);
  fill_space(os, disks);
  return disks;
}

}  // namespace platform
