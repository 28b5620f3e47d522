#include "platform/space.h"

#include "platform/text.h"

namespace platform {

std::optional<FileSystemSpace> read_space(const Os& os, const char* mount_point) {
  struct statvfs fs {};
  // The live seam retries a call cut short by a signal.
  if (os.statvfs(mount_point, &fs) != 0) return std::nullopt;
  std::uint64_t unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  FileSystemSpace space;
  space.total = saturating_mul(unit, fs.f_blocks);
  space.free = saturating_mul(unit, fs.f_bfree);
  space.available = saturating_mul(unit, fs.f_bavail);
  space.files = fs.f_files;
  space.files_free = fs.f_ffree;
  space.fs_id = fs.f_fsid;
  return space;
}

}  // namespace platform
