// The filesystems group: every line of the mount table with the space
// statvfs gives for it.
#include <optional>
#include <vector>

#include "counters.h"
#include "mount_table.h"
#include "space.h"

namespace system_info_counters {
namespace {

void fill(FilesystemCounters& fs, const SpaceAnswer& answer) {
  switch (answer.kind) {
    case SpaceAnswer::Kind::timeout:
      fs.error = "timeout";
      return;
    case SpaceAnswer::Kind::failed:
      fs.error = errno_name(answer.error);
      return;
    case SpaceAnswer::Kind::figures:
      break;
  }
  const struct statvfs& v = answer.figures;
  // Block counts are in units of f_frsize; a file system that leaves it 0
  // means f_bsize.
  double unit = static_cast<double>(v.f_frsize != 0 ? v.f_frsize : v.f_bsize);
  fs.sizeBytes = static_cast<double>(v.f_blocks) * unit;
  fs.freeBytes = static_cast<double>(v.f_bfree) * unit;
  fs.availableBytes = static_cast<double>(v.f_bavail) * unit;
  fs.files = static_cast<double>(v.f_files);
  fs.filesFree = static_cast<double>(v.f_ffree);
}

}  // namespace

std::vector<FilesystemCounters> read_filesystems(const platform::Os& os, const Options& options) {
  std::vector<MountLine> mounts = read_mount_table(os);
  std::vector<FilesystemCounters> out;
  out.reserve(mounts.size());
  for (MountLine& m : mounts) {
    FilesystemCounters& fs = out.emplace_back();
    fs.device = std::move(m.device);
    fs.mountPoint = std::move(m.mount_point);
    fs.fsType = std::move(m.fs_type);
    fs.readOnly = m.read_only;
  }
  // Every question that may hang is started before any is awaited, so that
  // all of them share the one deadline.
  auto deadline = std::chrono::steady_clock::now() + options.filesystem_timeout;
  std::vector<std::optional<SpaceQuestion>> questions(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (may_hang(out[i].fsType)) {
      questions[i] = SpaceQuestion::begin(os, out[i].mountPoint, out[i].device);
    }
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!questions[i]) fill(out[i], ask_directly(os, out[i].mountPoint));
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (questions[i]) fill(out[i], questions[i]->await(deadline));
  }
  return out;
}

}  // namespace system_info_counters
