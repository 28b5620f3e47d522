// What a group's reader is handed: the seam, the request's options, where to
// note the sources that failed, and what the groups of one call share (the
// /proc/stat of the processor figures and the boot time). Every reader of the
// groups table (groups.h) is `Part read_<name>(Reading&)`.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"
#include "platform/stat.h"
#include "record.h"

namespace system_info_counters {

// The code of a source whose text is not in its format.
inline constexpr std::string_view kMalformed = "EPARSE";

// The sources of one group that gave no figures, noted as the group is
// read: each group of a concurrent gathering keeps its own.
class Failures {
 public:
  explicit Failures(std::string_view group) : group_(group) {}
  // Notes `path` (relative to the root, as the seam takes it; written
  // absolute) unless `source` says it was read.
  void note(std::string_view path, const platform::Source& source);
  // A system call that failed with `error`.
  void note_call(std::string_view call, int error);
  const std::vector<Failure>& list() const { return list_; }
  std::vector<Failure>& list() { return list_; }

 private:
  void add(std::string code, std::string path);
  std::string_view group_;
  std::vector<Failure> list_;
};

struct Options {
  // How long the statvfs of the mounts may take, all of them together.
  std::chrono::milliseconds filesystem_timeout{1000};
  // The directory the kernel's files are read under ("" or "/": the
  // machine's own), as a container reads its host's through a bind mount.
  std::string root;
  // What the caller will not report, so need not be read: mounts whose
  // statvfs is not asked (by mount point), interfaces whose state in
  // sys/class/net is not read, block devices whose udev record is not read.
  // Each is still listed, with those figures absent. Each list is sorted.
  std::vector<std::string> mounts_unasked, links_unread, devices_undescribed;
  // The directory of the textfile group's *.prom files ("": none).
  std::string textfile_directory;
};

// What the groups of one call share, each worked out once, on whichever
// job asks first.
class Shared {
 public:
  explicit Shared(const platform::Os& os) : os_(os) {}
  // /proc/stat, read once, and how the read went; the figures' views point
  // into text kept here.
  const platform::StatFigures& stat(platform::Source* source = nullptr);
  // Seconds since the epoch the machine booted: /proc/stat's btime, else a
  // second reading of it (the first may have failed for want of a
  // descriptor), else what the clocks say.
  double boot_time();
  // The process's descriptors, counted before any group was read.
  std::optional<double> open_fds;

 private:
  const platform::Os& os_;
  // A mutex and flags rather than std::call_once, whose pthread_once would
  // need a glibc newer than the modules' floor (glibc_floor.c).
  std::mutex mutex_;
  bool stat_read_ = false, boot_known_ = false;
  std::string stat_text_;
  platform::StatFigures stat_;
  platform::Source stat_source_;
  double boot_ = 0;
};

// Whether `name` is one of `sorted`.
bool listed_in(const std::vector<std::string>& sorted, std::string_view name);

struct Reading {
  const platform::Os& os;
  const Options& options;
  Failures& failures;
  Shared& shared;
};

}  // namespace system_info_counters
