// The filesystems group: every line of the mount table with the space
// statvfs gives for it, every mount asked under the one deadline.
#include <utility>
#include <vector>

#include "counters.h"
#include "errno_name.h"
#include "platform/mounts.h"
#include "platform/space_questions.h"

namespace system_info_counters {
namespace {

using platform::SpaceAnswer;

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

FilesystemsReading::FilesystemsReading(const platform::Os& os, const Options& options,
                                       Failures& failures) {
  platform::Source table;
  std::vector<platform::MountEntry> mounts = platform::read_mounts(os, table);
  failures.note("proc/mounts", table);
  out_.reserve(mounts.size());
  for (platform::MountEntry& m : mounts) {
    FilesystemCounters& fs = out_.emplace_back();
    fs.device = std::move(m.device);
    fs.mountPoint = std::move(m.mount_point);
    fs.fsType = std::move(m.type);
    fs.readOnly = m.read_only;
  }
  // Views into out_'s texts, which stay where they are until finish(). A
  // mount the caller will not report is listed but never asked.
  questions_.reserve(out_.size());
  asked_index_.reserve(out_.size());
  for (std::size_t i = 0; i < out_.size(); ++i) {
    if (listed_in(options.mounts_unasked, out_[i].mountPoint)) continue;
    questions_.push_back({out_[i].mountPoint, out_[i].device});
    asked_index_.push_back(i);
  }
  asked_.emplace(os, questions_, options.filesystem_timeout);
}

std::vector<FilesystemCounters> FilesystemsReading::finish() {
  std::vector<SpaceAnswer> answers(questions_.size());
  asked_->answers(answers);
  for (std::size_t k = 0; k < answers.size(); ++k) fill(out_[asked_index_[k]], answers[k]);
  return std::move(out_);
}

std::vector<FilesystemCounters> read_filesystems(const platform::Os& os, const Options& options,
                                                 Failures& failures) {
  return FilesystemsReading(os, options, failures).finish();
}

FilesystemsReading read_filesystems(Reading& r) { return FilesystemsReading(r.os, r.options, r.failures); }

}  // namespace system_info_counters
