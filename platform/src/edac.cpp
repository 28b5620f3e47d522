/*
 * Collects memory error counts from the kernel's EDAC tree, which holds numbered controllers and,
 * inside them, numbered rows. Both levels use the same two helpers, one to list the numbered
 * directories and one to read the count files. Once the top directory is open, a failure does not
 * stop the walk: it is noted in one shared FirstFailure, whose source becomes the result, so the
 * output can be partly filled when the result is an error.
 */
#include "platform/edac.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {
namespace {

// Reads the count files `names` of `dir` into `slots`, noting the first
// failure.
template <std::size_t N>
void read_counts(const Os& os, const Dir& dir, const std::array<std::string_view, N>& names,
                 const std::array<std::uint64_t*, N>& slots, std::string& text,
                 FirstFailure& failure) {
  // names and slots belong together by index. A count that fails leaves its slot as it was.
  for (std::size_t i = 0; i < N; ++i) {
    if (!os.read_file_at(dir, names[i], text)) {
      failure.unreadable();
      continue;
    }
    if (std::optional<std::uint64_t> count = parse_edac_count(text)) {
      *slots[i] = *count;
    } else {
      failure.malformed();
    }
  }
}

// The entries of `dir` named <prefix><N>, with their numbers, by number.
std::vector<std::pair<std::uint64_t, std::string>> numbered_entries(
    const Os& os, const Dir& dir, std::string_view prefix, FirstFailure& failure) {
  std::vector<DirEntry> entries;
  std::vector<std::pair<std::uint64_t, std::string>> out;
  if (!os.list_dir(dir, entries)) {
    failure.unreadable();
    return out;
  }
  for (DirEntry& e : entries) {
    if (std::optional<std::uint64_t> n = numbered_name(e.name, prefix)) {
      out.emplace_back(*n, std::move(e.name));
    }
  }
  // Pairs compare by number first, so mc2 comes before mc10, which text order would reverse.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::optional<std::uint64_t> parse_edac_count(std::string_view text) {
  return parse_u64(trim(text));
}

Source read_edac(const Os& os, std::vector<EdacController>& out) {
  out.clear();
  FirstFailure failure;
  Dir mc = os.open_dir("sys/devices/system/edac/mc");
  // errno must be looked at right after the failed open. An absent directory is a good result with
  // no controllers.
  if (!mc.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  std::string text;
  for (auto& [index, name] : numbered_entries(os, mc, "mc", failure)) {
    Dir dir = os.open_dir_at(mc, name);
    if (!dir.is_open()) {
      failure.unreadable();
      continue;
    }
    EdacController c;
    c.index = index;
    // The size is spelled out because it cannot be deduced from braced lists.
    read_counts<4>(os, dir, {"ce_count", "ue_count", "ce_noinfo_count", "ue_noinfo_count"},
                   {&c.correctable, &c.uncorrectable, &c.correctable_unplaced,
                    &c.uncorrectable_unplaced},
                   text, failure);
    for (auto& [row_index, row_name] : numbered_entries(os, dir, "csrow", failure)) {
      Dir row_dir = os.open_dir_at(dir, row_name);
      if (!row_dir.is_open()) {
        failure.unreadable();
        continue;
      }
      EdacCsrow row;
      row.index = row_index;
      read_counts<2>(os, row_dir, {"ce_count", "ue_count"}, {&row.correctable, &row.uncorrectable},
                     text, failure);
      c.csrows.push_back(row);
    }
    out.push_back(std::move(c));
  }
  return failure.source;
}

}  // namespace platform
