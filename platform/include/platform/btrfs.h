// sys/fs/btrfs/<uuid>/: each mounted Btrfs file system's label, the space
// of its global reserve, of each kind of block group (data, metadata,
// system) and of each profile (single, dup, raid1, ...) within one, and the
// size of each of its devices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct BtrfsProfile {
  std::string name;  // "raid1"
  std::uint64_t total_bytes = 0;
  std::uint64_t used_bytes = 0;
};

struct BtrfsBlockGroup {
  std::string type;                            // "data", "metadata", "system"
  std::optional<std::uint64_t> reserved_bytes;  // bytes_reserved
  std::vector<BtrfsProfile> profiles;           // by name
};

struct BtrfsDevice {
  std::string name;  // "sdb"
  std::uint64_t size_bytes = 0;  // its size, in 512-byte sectors, times 512
};

struct BtrfsFilesystem {
  std::string uuid;
  std::string label;  // "" when the file system has none
  std::optional<std::uint64_t> global_reserve_bytes;  // allocation/global_rsv_size
  std::vector<BtrfsBlockGroup> block_groups;  // by type
  std::vector<BtrfsDevice> devices;           // by name
};

// The text of a number attribute: one unsigned decimal, with the line feed
// and blanks around it; nothing for anything else.
std::optional<std::uint64_t> parse_btrfs_number(std::string_view text);

// Reads every file system's directory of sys/fs/btrfs into `out`
// (replaced), by UUID; the kernel's list of features it supports
// (sys/fs/btrfs/features) is no file system. A kernel without Btrfs (no such
// directory) reads as none. Unreadable when a directory or attribute cannot
// be read, malformed when a number attribute holds no number; the figure is
// then absent (a profile or device left out), the rest stay in `out`.
Source read_btrfs(const Os& os, std::vector<BtrfsFilesystem>& out);

}  // namespace platform
