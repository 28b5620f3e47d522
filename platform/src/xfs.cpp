/*
 * Reads the statistics of each XFS file system from sysfs, in name order. Each line becomes a name
 * with its list of numbers, and a device is kept only if all its lines parse. Failures are noted
 * while the loop goes on, so `out` can hold devices even when the returned source is a failure.
 */
#include "platform/xfs.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {

bool parse_xfs_stats(std::string_view text, std::vector<XfsStatsLine>& out) {
  out.clear();
  bool whole = true;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::string_view name = take_word(line);
    if (name.empty()) continue;
    XfsStatsLine parsed{std::string(name), {}};
    bool good = true;
    for (std::string_view word = take_word(line); !word.empty(); word = take_word(line)) {
      std::optional<std::uint64_t> value = parse_u64(word);
      if (!value) {
        good = false;
        break;
      }
      parsed.values.push_back(*value);
    }
    // A name without numbers is as bad as a number that does not parse.
    if (!good || parsed.values.empty()) {
      whole = false;
      continue;
    }
    out.push_back(std::move(parsed));
  }
  return whole;
}

Source read_xfs(const Os& os, std::vector<XfsDevice>& out) {
  out.clear();
  Dir xfs = os.open_dir("sys/fs/xfs");
  // A missing directory is a successful read with no devices; other open failures are reported.
  if (!xfs.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  FirstFailure failure;
  std::vector<DirEntry> entries;
  if (!os.list_dir(xfs, entries)) {
    failure.unreadable();
    return failure.source;
  }
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  std::string text;
  for (DirEntry& e : entries) {
    // This entry sits beside the devices and is not one itself.
    if (e.name == "stats") continue;
    std::string path = e.name + "/stats/stats";
    if (!os.read_file_at(xfs, path, text)) {
      // An entry that is no file system's directory has no such file.
      if (errno != ENOENT && errno != ENOTDIR) failure.unreadable();
      continue;
    }
    // The name can be moved out now because `path` was already built from it.
    XfsDevice device{std::move(e.name), {}};
    if (!parse_xfs_stats(text, device.lines) || device.lines.empty()) {
      failure.malformed();
      continue;
    }
    out.push_back(std::move(device));
  }
  return failure.source;
}

}  // namespace platform
