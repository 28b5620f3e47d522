/*
 * Walks sys/fs/bcache and turns each cache set into a BcacheSet with its own figures, its caches
 * and its backing devices. read_bcache opens the directories level by level and hands them to
 * read_values, which parses one file per figure; parse_writeback_rate_debug applies the same value
 * parser to a file of named lines. One text buffer serves all reads, so a value is parsed before
 * the next read replaces it. Failures are noted in a single FirstFailure while the walk goes on,
 * so a set can come out with some figures absent.
 */
#include "platform/bcache.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <utility>

#include "platform/sysfs_attribute.h"
#include "platform/text.h"

namespace platform {
namespace {

// The slot points into a record still being filled, so that record must not move until read_values
// returns.
struct Attribute {
  std::string_view file;
  std::optional<double>* slot;
};

// Reads each attribute of `dir` into its slot; a file the kernel does not
// write (an older one) stays absent and is no failure.
template <std::size_t N>
void read_values(const Os& os, const Dir& dir, const std::array<Attribute, N>& attributes, std::string& text,
                 FirstFailure& failure) {
  for (const Attribute& a : attributes) {
    if (!os.read_file_at(dir, a.file, text)) {
      if (errno != ENOENT) failure.unreadable();
      continue;
    }
    *a.slot = parse_bcache_value(text);
    // Text that does not parse leaves the slot empty, just as a missing file does, but is noted as
    // malformed.
    if (!*a.slot) failure.malformed();
  }
}

}  // namespace

// Takes the rate suffix, sign, unit and fraction off in turn, so that parse_u64 gets the whole
// part alone: "-1.5M/sec" gives -1.5 * 1048576 = -1572864.
std::optional<double> parse_bcache_value(std::string_view text) {
  text = trim(text);
  // The suffix has to go first, since the unit letter is looked for in the last character.
  if (text.ends_with("/sec")) text.remove_suffix(4);
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  double scale = 1;
  static constexpr std::string_view kUnits = "kMGTPEZY";
  if (!text.empty()) {
    std::size_t unit = kUnits.find(text.back());
    if (unit != std::string_view::npos) {
      // The index in kUnits is one less than the power of 1024: k at 0 multiplies once, M at 1
      // twice, for 1048576.
      for (std::size_t i = 0; i <= unit; ++i) scale *= 1024;
      text.remove_suffix(1);
    }
  }
  std::string_view whole = text, fraction;
  if (std::size_t point = text.find('.'); point != std::string_view::npos) {
    whole = text.substr(0, point);
    fraction = text.substr(point + 1);
    // Exactly one digit may follow the point, so "1." and "1.25" are refused.
    if (fraction.size() != 1 || fraction[0] < '0' || fraction[0] > '9') return std::nullopt;
  }
  // Gives nothing for empty text, a bare minus, ".5" and "+5".
  if (whole.empty() || whole.front() == '+') return std::nullopt;
  std::optional<std::uint64_t> n = parse_u64(whole);
  if (!n) return std::nullopt;
  // One division of the figure in tenths, so that "1.2" is the double
  // nearest 1.2, as a reader of the text would take it.
  double value = static_cast<double>(*n);
  if (!fraction.empty()) value = (value * 10 + (fraction[0] - '0')) / 10;
  value *= scale;
  return negative ? -value : value;
}

// A figure that does not parse is left empty and makes the result false, but the lines after it
// are still read. Lines without a colon and names not listed below have no effect on the result.
bool parse_writeback_rate_debug(std::string_view text, BcacheBacking& out) {
  bool whole = true;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = trim(line.substr(0, colon));
    std::optional<double>* slot = nullptr;
    if (name == "rate") slot = &out.rate;
    else if (name == "target") slot = &out.target;
    else if (name == "proportional") slot = &out.proportional;
    else if (name == "integral") slot = &out.integral;
    else if (name == "change") slot = &out.change;
    if (!slot) continue;
    *slot = parse_bcache_value(line.substr(colon + 1));
    if (!*slot) whole = false;
  }
  return whole;
}

Source read_bcache(const Os& os, std::vector<BcacheSet>& out) {
  out.clear();
  Dir bcache = os.open_dir("sys/fs/bcache");
  // A missing directory means there are no cache sets, which is a good, empty result.
  if (!bcache.is_open()) return errno == ENOENT ? Source::read_ok() : Source::unreadable_now();
  FirstFailure failure;
  std::string text;
  for (std::string& uuid : sorted_names(os, bcache, failure)) {
    Dir dir = os.open_dir_at(bcache, uuid);
    if (!dir.is_open()) {
      if (errno != ENOTDIR) failure.unreadable();
      continue;  // register, register_quiet, ...
    }
    BcacheSet s;
    s.uuid = std::move(uuid);
    read_values<6>(os, dir,
                   {{{"average_key_size", &s.average_key_size},
                     {"btree_cache_size", &s.btree_cache_size},
                     {"cache_available_percent", &s.cache_available_percent},
                     {"congested", &s.congested},
                     {"root_usage_percent", &s.root_usage_percent},
                     {"tree_depth", &s.tree_depth}}},
                   text, failure);
    // A set without this directory is accepted, and the four figures stay absent.
    if (Dir internal = os.open_dir_at(dir, "internal"); internal.is_open()) {
      read_values<4>(os, internal,
                     {{{"active_journal_entries", &s.active_journal_entries},
                       {"btree_nodes", &s.btree_nodes},
                       {"btree_read_average_duration_us", &s.btree_read_average_us},
                       {"cache_read_races", &s.cache_read_races}}},
                     text, failure);
    } else if (errno != ENOENT) {
      failure.unreadable();
    }
    for (std::string& name : sorted_names(os, dir, failure)) {
      // Both tests come before the name is moved into its record. Entries that are neither kind
      // are skipped without being opened.
      const bool backing = numbered_name(name, "bdev").has_value();
      const bool cache = numbered_name(name, "cache").has_value();
      if (!backing && !cache) continue;
      Dir device = os.open_dir_at(dir, name);
      if (!device.is_open()) {
        // The name was just listed, so here even ENOENT counts as a failure, and the device is
        // left out of its set.
        failure.unreadable();
        continue;
      }
      if (cache) {
        BcacheCache c;
        c.name = std::move(name);
        read_values<3>(os, device,
                       {{{"io_errors", &c.io_errors}, {"metadata_written", &c.metadata_written}, {"written", &c.written}}},
                       text, failure);
        s.caches.push_back(std::move(c));
        continue;
      }
      BcacheBacking b;
      b.name = std::move(name);
      read_values<1>(os, device, {{{"dirty_data", &b.dirty_data}}}, text, failure);
      // The figures that did parse stay in b even when the file as a whole is malformed.
      if (os.read_file_at(device, "writeback_rate_debug", text)) {
        if (!parse_writeback_rate_debug(text, b)) failure.malformed();
      } else if (errno != ENOENT) {
        failure.unreadable();
      }
      if (Dir stats = os.open_dir_at(device, "stats_total"); stats.is_open()) {
        read_values<7>(os, stats,
                       {{{"bypassed", &b.bypassed},
                         {"cache_hits", &b.hits},
                         {"cache_misses", &b.misses},
                         {"cache_bypass_hits", &b.bypass_hits},
                         {"cache_bypass_misses", &b.bypass_misses},
                         {"cache_miss_collisions", &b.miss_collisions},
                         {"cache_readaheads", &b.readaheads}}},
                       text, failure);
      } else if (errno != ENOENT) {
        failure.unreadable();
      }
      s.backing.push_back(std::move(b));
    }
    out.push_back(std::move(s));
  }
  return failure.source;
}

}  // namespace platform
