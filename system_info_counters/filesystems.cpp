// The filesystems group: every line of the mount table with the space
// statvfs gives for it.
#include <optional>
#include <vector>

#include "counters.h"
#include "platform/mounts.h"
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
  const platform::FileSystemSpace& v = answer.figures;
  fs.sizeBytes = static_cast<double>(v.total);
  fs.freeBytes = static_cast<double>(v.free);
  fs.availableBytes = static_cast<double>(v.available);
  fs.files = static_cast<double>(v.files);
  fs.filesFree = static_cast<double>(v.files_free);
}

}  // namespace

std::vector<FilesystemCounters> read_filesystems(const platform::Os& os, const Options& options,
                                                 Failures& failures) {
  platform::Source table;
  std::vector<platform::MountEntry> mounts = platform::read_mounts(os, table);
  failures.note("proc/mounts", table);
  std::vector<FilesystemCounters> out;
  out.reserve(mounts.size());
  for (platform::MountEntry& m : mounts) {
    FilesystemCounters& fs = out.emplace_back();
    fs.device = std::move(m.device);
    fs.mountPoint = std::move(m.mount_point);
    fs.fsType = std::move(m.type);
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
