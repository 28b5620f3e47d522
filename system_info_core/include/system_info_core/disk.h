// The mounted file systems with their space, and the bytes all processes
// read and wrote while the call ran.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/disks.h"
#include "platform/os.h"
#include "platform/process_table.h"

namespace system_info_core::disk {

struct DiskDetail {
  std::string name;   // device of the mount entry, invalid UTF-8 as U+FFFD
  std::string mount;  // mount point, escapes decoded, trailing backslashes removed
  std::uint64_t totalSpace = 0;  // GiB, bytes >> 30
  std::uint64_t usedSpace = 0;   // GiB, totalSpace - freeSpace
  std::uint64_t freeSpace = 0;   // GiB, available bytes >> 30
  float usage = 0;               // percent, a whole number; 0 below 1 GiB

  static DiskDetail from_disk(const platform::Disk& disk);
};

// Kibibytes read and written by all processes between two samples of
// their counters.
struct IoKib {
  float read = 0;
  float written = 0;
};

struct DiskInfo {
  std::uint64_t totalSpace = 0;      // GiB, sum over `disks`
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
  static DiskInfo from_parts(const std::vector<platform::Disk>& disks, IoKib io);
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
