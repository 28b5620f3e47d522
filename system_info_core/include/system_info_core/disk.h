// The mounted file systems with their space, and the bytes all processes
// read and wrote while the call ran.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/mounts.h"
#include "platform/os.h"
#include "platform/process_table.h"

namespace system_info_core::disk {

// A file system worth reporting, with its space.
struct Disk {
  std::string device;       // the mount table's device field, bytes as written
  std::string mount_point;  // escapes decoded, bytes
  std::uint64_t total = 0;      // bytes; 0 when statvfs fails
  std::uint64_t available = 0;  // bytes free to unprivileged users; 0 with `total`
  // The file system's identity from statvfs (f_fsid); absent when the call
  // failed.
  std::optional<std::uint64_t> fs_id;
};

// The file systems of the mount table worth reporting, in its order, space
// not yet filled. An entry is passed over when
//   - its type is a pseudo, memory-backed, network or read-only image file
//     system: nfs, nfs4, cifs, proc, sysfs, tmpfs, rootfs, cgroup, cgroup2,
//     pstore, devpts, mqueue, autofs, iso9660, devtmpfs, squashfs,
//     hugetlbfs, rpc_pipefs;
//   - its mount point begins with "/sys" or "/proc", or with "/run" but not
//     "/run/media" (prefixes of the text: /sysroot and /running too);
//   - its device begins with "sunrpc";
//   - an entry already taken has the same device, the same type and the same
//     mount point compared as a path, component by component ("/a//b/" is
//     "/a/b").
std::vector<Disk> listed_disks(std::span<const platform::MountEntry> mounts);

// Fills the space and identity of each disk from statvfs of its mount
// point, every mount asked under one deadline of 1000 ms. Both figures
// stay 0 when the call fails, does not answer in time, or gives a total of
// 0; a mount that did not answer is not asked again until its question
// returns.
void fill_space(const platform::Os& os, std::vector<Disk>& disks);

struct DiskDetail {
  std::string name;   // device of the mount entry, invalid UTF-8 as U+FFFD
  std::string mount;  // mount point, escapes decoded, trailing backslashes removed
  std::uint64_t totalSpace = 0;  // GiB, bytes >> 30
  std::uint64_t usedSpace = 0;   // GiB, totalSpace - freeSpace
  std::uint64_t freeSpace = 0;   // GiB, available bytes >> 30
  float usage = 0;               // percent, a whole number; 0 below 1 GiB

  static DiskDetail from_disk(const Disk& disk);
};

// Kibibytes read and written by all processes between two samples of
// their counters.
struct IoKib {
  float read = 0;
  float written = 0;
};

struct DiskInfo {
  // The sums over `disks`, each file system counted once: an entry with the
  // device and the file-system identity of an entry before it (a bind mount
  // of a file or a directory of it) is listed but adds nothing.
  std::uint64_t totalSpace = 0;      // GiB
  std::uint64_t totalUsedSpace = 0;  // GiB
  std::uint64_t totalFreeSpace = 0;  // GiB
  double totalUsage = 0;             // percent, not rounded; 0 without space
  float readSpeed = 0;   // KiB read between the two samples, a whole number
  float writeSpeed = 0;  // KiB written between the two samples
  std::vector<DiskDetail> disks;

  // Reads the live machine.
  static DiskInfo default_();
  static DiskInfo default_(const platform::Os& os);
  // The record for the disks and the io figures already gathered.
  static DiskInfo from_parts(const std::vector<Disk>& disks, IoKib io);
};

// The growth of every process's counters from the `first` sample to the
// `second` (both sorted by pid), each growth in single precision times
// 1/1024, summed in single precision and rounded to a whole number. A
// process missing from the first sample, or whose counter it lacks, grew
// from 0: it started between the samples. A process missing from the second
// sample has ended and adds nothing; so does a counter the second sample
// lacks (the file became unreadable), rather than its whole count. A
// counter that went down adds 0.
IoKib io_between(std::span<const platform::ProcessIo> first,
                 std::span<const platform::ProcessIo> second);

}  // namespace system_info_core::disk
