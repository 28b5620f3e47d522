// The filesystems group: every line of the mount table with the space
// statvfs gives for it, every mount asked under the one deadline.
#include <vector>

#include "counters.h"
#include "errno_name.h"
#include "platform/mounts.h"
#include "platform/space_questions.h"

namespace system_info_counters {
namespace {

using platform::SpaceAnswer;

// Leaves a record with either an error or the five space figures, never both. The two failing
// kinds return early, so their figures keep the values the record was created with.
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

// A mount whose space cannot be had still appears in the result, with its error set, so the list
// has one record for each mount table entry in table order.
std::vector<FilesystemCounters> read_filesystems(const platform::Os& os, const Options& options,
                                                 Failures& failures) {
  platform::Source table;
  std::vector<platform::MountEntry> mounts = platform::read_mounts(os, table);
  // A failed read of the table is noted but does not end the function: the entries that were
  // returned, perhaps none, go through the same steps.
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
  // Built in a second pass from `out`, because the loop above has moved the names out of `mounts`,
  // and once `out` is complete no growth can relocate its strings.
  std::vector<platform::SpaceQuestion> questions;
  questions.reserve(out.size());
  for (const FilesystemCounters& fs : out) questions.push_back({fs.mountPoint, fs.device});
  // One slot for each question, at the same index; the last loop relies on this to pair answers
  // with records.
  std::vector<SpaceAnswer> answers(out.size());
  platform::ask_space(os, questions, options.filesystem_timeout, answers);
  for (std::size_t i = 0; i < out.size(); ++i) fill(out[i], answers[i]);
  return out;
}

}  // namespace system_info_counters
