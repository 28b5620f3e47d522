// The mounted file systems worth reporting, from /proc/mounts, with their
// space from statvfs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace platform {

struct Disk {
  std::string device;       // the mount table's device field, bytes as written
  std::string mount_point;  // escapes decoded, bytes
  std::uint64_t total = 0;      // bytes; 0 when statvfs fails
  std::uint64_t available = 0;  // bytes free to unprivileged users; 0 with `total`
};

// The file systems of the text of /proc/mounts, in its order, space not yet
// filled. A line is passed over when
//   - it has no mount point (parse_mounts_line);
//   - its type is a pseudo, memory-backed, network or read-only image file
//     system: nfs, nfs4, cifs, proc, sysfs, tmpfs, rootfs, cgroup, cgroup2,
//     pstore, devpts, mqueue, autofs, iso9660, devtmpfs, squashfs,
//     hugetlbfs, rpc_pipefs (network mounts are never asked for space, so a
//     dead server cannot hang the call);
//   - its mount point begins with "/sys" or "/proc", or with "/run" but not
//     "/run/media" (prefixes of the text: /sysroot and /running too);
//   - its device begins with "sunrpc";
//   - an entry already taken has the same device, the same type and the same
//     mount point compared as a path, component by component ("/a//b/" is
//     "/a/b").
std::vector<Disk> parse_disks(std::string_view mounts);

// Fills the space of each disk from statvfs of its mount point: total =
// f_blocks and available = f_bavail, both in units of f_frsize (f_bsize
// where a file system leaves f_frsize 0), saturating. Both stay 0 when the
// call fails or the total is 0.
void fill_space(const Os& os, std::vector<Disk>& disks);

// The disks of proc/mounts with their space; none when the file cannot be
// read.
std::vector<Disk> read_disks(const Os& os);

}  // namespace platform
