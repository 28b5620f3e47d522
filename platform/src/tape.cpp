/*
 * Lists tape drives in numeric order with the statistics each one offers. A problem with one drive
 * or statistic is recorded and the walk goes on, so the output can hold usable drives even when
 * the returned source reports a failure.
 */
#include "platform/tape.h"

#include <algorithm>
#include <cerrno>

#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {

std::optional<std::uint64_t> parse_tape_count(std::string_view text) {
  text = trim(text);
  // parse_u64 would take a '+'.
  if (text.empty() || text.front() == '+') return std::nullopt;
  return parse_u64(text);
}

Source read_tape_stats(const Os& os, std::vector<TapeDrive>& out) {
  out.clear();
  Dir tapes = os.open_dir("sys/class/scsi_tape");
  // A missing directory counts as a good read with no drives.
  if (!tapes.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  std::vector<DirEntry> entries;
  if (!os.list_dir(tapes, entries)) return Source::unreadable_now();
  std::vector<std::pair<std::uint64_t, std::string>> drives;
  for (DirEntry& e : entries) {
    // Names such as "nst0" or "st0a" yield no number and are left out.
    if (std::optional<std::uint64_t> n = numbered_name(e.name, "st")) drives.emplace_back(*n, std::move(e.name));
  }
  // Pairs compare by number first, which puts st2 before st10.
  std::sort(drives.begin(), drives.end());
  FirstFailure failure;
  std::string text;
  for (auto& [number, name] : drives) {
    Dir stats = os.open_dir_at(tapes, name + "/stats");
    if (!stats.is_open()) {
      // A drive of a kernel before 4.19 has no stats.
      if (errno != ENOENT) failure.unreadable();
      continue;
    }
    TapeDrive drive;
    drive.name = std::move(name);
    for (std::size_t i = 0; i < kTapeStats.size(); ++i) {
      if (!os.read_file_at(stats, kTapeStats[i], text)) {
        // A missing statistic stays unset without counting as a failure.
        if (errno != ENOENT) failure.unreadable();
        continue;
      }
      drive.stats[i] = parse_tape_count(text);
      if (!drive.stats[i]) failure.malformed();
    }
    out.push_back(std::move(drive));
  }
  return failure.source;
}

}  // namespace platform
