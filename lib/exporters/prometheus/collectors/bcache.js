'use strict';

// node_bcache_*: each bcache cache set's figures by UUID, its backing
// devices' by backing_device and its cache devices' by cache_device.

const SET = [
  ['node_bcache_average_key_size_sectors', 'gauge', 'Average data per key in the btree (sectors).', 'averageKeySizeSectors'],
  ['node_bcache_btree_cache_size_bytes', 'gauge', 'Amount of memory currently used by the btree cache.', 'btreeCacheSizeBytes'],
  ['node_bcache_cache_available_percent', 'gauge', 'Percentage of cache device without dirty data, usable for writeback (may contain clean cached data).', 'cacheAvailablePercent'],
  ['node_bcache_congested', 'gauge', 'Congestion.', 'congested'],
  ['node_bcache_root_usage_percent', 'gauge', 'Percentage of the root btree node in use (tree depth increases if too high).', 'rootUsagePercent'],
  ['node_bcache_tree_depth', 'gauge', 'Depth of the btree.', 'treeDepth'],
  ['node_bcache_active_journal_entries', 'gauge', 'Number of journal entries that are newer than the index.', 'activeJournalEntries'],
  ['node_bcache_btree_nodes', 'gauge', 'Total nodes in the btree.', 'btreeNodes'],
  ['node_bcache_btree_read_average_duration_seconds', 'gauge', 'Average btree read duration.', 'btreeReadAverageSeconds'],
  ['node_bcache_cache_read_races_total', 'counter', 'Counts instances where while data was being read from the cache, the bucket was reused and invalidated - i.e. where the pointer was stale after the read completed.', 'cacheReadRaces'],
];

const BACKING = [
  ['node_bcache_dirty_data_bytes', 'gauge', 'Amount of dirty data for this backing device in the cache.', 'dirtyDataBytes'],
  ['node_bcache_dirty_target_bytes', 'gauge', 'Current dirty data target threshold for this backing device in bytes.', 'dirtyTargetBytes'],
  ['node_bcache_writeback_rate', 'gauge', 'Current writeback rate for this backing device in bytes.', 'writebackRateBytesPerSecond'],
  ['node_bcache_writeback_rate_proportional_term', 'gauge', 'Current result of proportional controller, part of writeback rate', 'writebackRateProportionalTerm'],
  ['node_bcache_writeback_rate_integral_term', 'gauge', 'Current result of integral controller, part of writeback rate', 'writebackRateIntegralTerm'],
  ['node_bcache_writeback_change', 'gauge', 'Last writeback rate change step for this backing device.', 'writebackChange'],
  ['node_bcache_bypassed_bytes_total', 'counter', 'Amount of IO (both reads and writes) that has bypassed the cache.', 'bypassedBytes'],
  ['node_bcache_cache_hits_total', 'counter', 'Hits counted per individual IO as bcache sees them.', 'cacheHits'],
  ['node_bcache_cache_misses_total', 'counter', 'Misses counted per individual IO as bcache sees them.', 'cacheMisses'],
  ['node_bcache_cache_bypass_hits_total', 'counter', 'Hits for IO intended to skip the cache.', 'cacheBypassHits'],
  ['node_bcache_cache_bypass_misses_total', 'counter', 'Misses for IO intended to skip the cache.', 'cacheBypassMisses'],
  ['node_bcache_cache_miss_collisions_total', 'counter', 'Instances where data insertion from cache miss raced with write (data already present).', 'cacheMissCollisions'],
  ['node_bcache_cache_readaheads_total', 'counter', 'Count of times readahead occurred.', 'cacheReadaheads'],
];

const CACHE = [
  ['node_bcache_io_errors', 'gauge', 'Number of errors that have occurred, decayed by io_error_halflife.', 'ioErrors'],
  ['node_bcache_metadata_written_bytes_total', 'counter', 'Sum of all non data writes (btree writes and all other metadata).', 'metadataWrittenBytes'],
  ['node_bcache_written_bytes_total', 'counter', 'Sum of all data that has been written to the cache.', 'writtenBytes'],
];

module.exports = {
  name: 'bcache',
  group: 'bcache',
  families: [...SET, ...BACKING, ...CACHE].map(([name, type, help]) => [name, type, help]),
  write(out, sets) {
    for (const [name, type, help, key] of SET) {
      out.family(name, type, help);
      for (const s of sets) if (s[key] !== undefined) out.sample(s[key], out.labels(['uuid', s.uuid]));
    }
    for (const [list, label, table] of [['backingDevices', 'backing_device', BACKING], ['cacheDevices', 'cache_device', CACHE]]) {
      for (const [name, type, help, key] of table) {
        out.family(name, type, help);
        for (const s of sets) {
          for (const d of s[list]) if (d[key] !== undefined) out.sample(d[key], out.labels([label, d.device, 'uuid', s.uuid]));
        }
      }
    }
  },
};
