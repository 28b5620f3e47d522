// The bcache group: sys/fs/bcache/<uuid>/.
#include "bcache.h"

#include "platform/bcache.h"

namespace system_info_counters {

std::vector<BcacheCounters> read_bcache(Reading& r) {
  std::vector<platform::BcacheSet> sets;
  // A failure is noted and the sets gathered so far, if there are any, are still converted.
  r.failures.note("sys/fs/bcache", platform::read_bcache(r.os, sets));
  std::vector<BcacheCounters> out;
  out.reserve(sets.size());
  for (platform::BcacheSet& s : sets) {
    BcacheCounters c;
    c.uuid = std::move(s.uuid);
    c.averageKeySizeSectors = s.average_key_size;
    c.btreeCacheSizeBytes = s.btree_cache_size;
    c.cacheAvailablePercent = s.cache_available_percent;
    c.congested = s.congested;
    c.rootUsagePercent = s.root_usage_percent;
    c.treeDepth = s.tree_depth;
    c.activeJournalEntries = s.active_journal_entries;
    c.btreeNodes = s.btree_nodes;
    // Microseconds to seconds: 250 becomes 0.00025. The test is needed because an absent average
    // cannot be divided and has to stay absent.
    if (s.btree_read_average_us) c.btreeReadAverageSeconds = *s.btree_read_average_us / 1e6;
    c.cacheReadRaces = s.cache_read_races;
    for (platform::BcacheBacking& b : s.backing) {
      // Filled by position, so this order must match the member order of BcacheBackingCounters.
      // Swapping two of the figures would still compile and would report them under each other's
      // names.
      c.backingDevices.push_back(BcacheBackingCounters{
          std::move(b.name), b.dirty_data, b.target, b.rate, b.proportional, b.integral, b.change, b.bypassed,
          b.hits, b.misses, b.bypass_hits, b.bypass_misses, b.miss_collisions, b.readaheads});
    }
    for (platform::BcacheCache& k : s.caches) {
      // By position too: errors, metadata, then all written.
      c.cacheDevices.push_back(BcacheCacheCounters{std::move(k.name), k.io_errors, k.metadata_written, k.written});
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace system_info_counters
