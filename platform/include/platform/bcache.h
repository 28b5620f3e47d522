// sys/fs/bcache/<uuid>/: each bcache cache set's figures, those of each of
// its backing devices (bdev<N>, a link to the device's bcache directory)
// and of each of its cache devices (cache<N>).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct BcacheBacking {
  std::string name;  // "bdev0"
  std::optional<double> dirty_data;  // bytes
  // writeback_rate_debug: bytes, bytes a second.
  std::optional<double> rate, target, proportional, integral, change;
  // stats_total/
  std::optional<double> bypassed;  // bytes
  std::optional<double> hits, misses, bypass_hits, bypass_misses, miss_collisions, readaheads;
};

struct BcacheCache {
  std::string name;  // "cache0"
  std::optional<double> io_errors;
  std::optional<double> metadata_written, written;  // bytes
};

struct BcacheSet {
  std::string uuid;
  std::optional<double> average_key_size;  // sectors
  std::optional<double> btree_cache_size;  // bytes
  std::optional<double> cache_available_percent, congested, root_usage_percent, tree_depth;
  // internal/
  std::optional<double> active_journal_entries, btree_nodes, cache_read_races;
  std::optional<double> btree_read_average_us;
  std::vector<BcacheBacking> backing;  // by name
  std::vector<BcacheCache> caches;     // by name
};

// A figure as bcache writes it: a decimal, negative or not, with at most one
// digit after the point, then optionally one of the binary units k, M, G,
// T, P, E, Z, Y (1024, 1024^2, ...) and "/sec"; blanks around it. "19.5k"
// is 19.5 x 1024. Nothing for anything else.
std::optional<double> parse_bcache_value(std::string_view text);

// writeback_rate_debug's "name: value" lines into the backing device's
// rate, dirty (ignored: dirty_data has it), target, proportional, integral
// and change; other lines are left alone. False when one of those lines
// holds no such value.
bool parse_writeback_rate_debug(std::string_view text, BcacheBacking& out);

// Reads every cache set of sys/fs/bcache into `out` (replaced), by UUID;
// the files "register" and "register_quiet" are not sets. A kernel without
// bcache (no such directory) reads as no sets. Unreadable when a directory
// or file cannot be read, malformed when one holds no figure; that figure is
// then absent, the others stay.
Source read_bcache(const Os& os, std::vector<BcacheSet>& out);

}  // namespace platform
