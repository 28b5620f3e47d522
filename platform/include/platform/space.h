// The space of a mounted file system, from statvfs(3).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/os.h"

namespace platform {

// What statvfs says of one file system, the block counts in bytes.
struct FileSystemSpace {
  std::uint64_t total = 0;      // f_blocks
  std::uint64_t free = 0;       // f_bfree, the reserve for the superuser included
  std::uint64_t available = 0;  // f_bavail, free to unprivileged users
  std::uint64_t files = 0;      // f_files, inodes
  std::uint64_t files_free = 0;  // f_ffree
  // f_fsid: the file system's identity, the same for every mount of it (a
  // bind mount shows the file system it comes from).
  std::uint64_t fs_id = 0;
};

// statvfs of `mount_point` (an absolute path in this mount namespace, not
// resolved against the seam's root): the block counts in units of f_frsize
// (f_bsize where a file system leaves f_frsize 0), saturating. Nothing
// when the call fails.
std::optional<FileSystemSpace> read_space(const Os& os, const char* mount_point);

}  // namespace platform
