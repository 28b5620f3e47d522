'use strict';

// node_xfs_*: the counters XFS keeps for each mounted file system, by its
// block device. The vnodes in memory are a gauge, node_xfs_vnode_active;
// every other family is a counter.

const COUNTERS = [
  ['extent_allocation_extents_allocated_total', 'extentsAllocated', 'Number of extents allocated for a filesystem.'],
  ['extent_allocation_blocks_allocated_total', 'blocksAllocated', 'Number of blocks allocated for a filesystem.'],
  ['extent_allocation_extents_freed_total', 'extentsFreed', 'Number of extents freed for a filesystem.'],
  ['extent_allocation_blocks_freed_total', 'blocksFreed', 'Number of blocks freed for a filesystem.'],
  ['allocation_btree_lookups_total', 'allocationBtreeLookups', 'Number of allocation B-tree lookups for a filesystem.'],
  ['allocation_btree_compares_total', 'allocationBtreeCompares', 'Number of allocation B-tree compares for a filesystem.'],
  ['allocation_btree_records_inserted_total', 'allocationBtreeRecordsInserted', 'Number of allocation B-tree records inserted for a filesystem.'],
  ['allocation_btree_records_deleted_total', 'allocationBtreeRecordsDeleted', 'Number of allocation B-tree records deleted for a filesystem.'],
  ['block_mapping_reads_total', 'blockMapReads', 'Number of block map for read operations for a filesystem.'],
  ['block_mapping_writes_total', 'blockMapWrites', 'Number of block map for write operations for a filesystem.'],
  ['block_mapping_unmaps_total', 'blockUnmaps', 'Number of block unmaps (deletes) for a filesystem.'],
  ['block_mapping_extent_list_insertions_total', 'extentListInsertions', 'Number of extent list insertions for a filesystem.'],
  ['block_mapping_extent_list_deletions_total', 'extentListDeletions', 'Number of extent list deletions for a filesystem.'],
  ['block_mapping_extent_list_lookups_total', 'extentListLookups', 'Number of extent list lookups for a filesystem.'],
  ['block_mapping_extent_list_compares_total', 'extentListCompares', 'Number of extent list compares for a filesystem.'],
  ['block_map_btree_lookups_total', 'blockMapBtreeLookups', 'Number of block map B-tree lookups for a filesystem.'],
  ['block_map_btree_compares_total', 'blockMapBtreeCompares', 'Number of block map B-tree compares for a filesystem.'],
  ['block_map_btree_records_inserted_total', 'blockMapBtreeRecordsInserted', 'Number of block map B-tree records inserted for a filesystem.'],
  ['block_map_btree_records_deleted_total', 'blockMapBtreeRecordsDeleted', 'Number of block map B-tree records deleted for a filesystem.'],
  ['directory_operation_lookup_total', 'directoryLookups', 'Number of file name directory lookups which miss the operating systems directory name lookup cache.'],
  ['directory_operation_create_total', 'directoryCreates', 'Number of times a new directory entry was created for a filesystem.'],
  ['directory_operation_remove_total', 'directoryRemoves', 'Number of times an existing directory entry was removed for a filesystem.'],
  ['directory_operation_getdents_total', 'directoryGetdents', 'Number of times the directory getdents operation was performed for a filesystem.'],
  ['inode_operation_attempts_total', 'inodeAttempts', 'Number of times the OS looked for an XFS inode in the inode cache.'],
  ['inode_operation_found_total', 'inodeFound', 'Number of times the OS looked for and found an XFS inode in the inode cache.'],
  ['inode_operation_recycled_total', 'inodeRecycled', 'Number of times the OS found an XFS inode in the cache, but could not use it as it was being recycled.'],
  ['inode_operation_missed_total', 'inodeMissed', 'Number of times the OS looked for an XFS inode in the cache, but did not find it.'],
  ['inode_operation_duplicates_total', 'inodeDuplicates', 'Number of times the OS tried to add a missing XFS inode to the inode cache, but found it had already been added by another process.'],
  ['inode_operation_reclaims_total', 'inodeReclaims', 'Number of times the OS reclaimed an XFS inode from the inode cache to free memory for another purpose.'],
  ['inode_operation_attribute_changes_total', 'inodeAttributeChanges', 'Number of times the OS explicitly changed the attributes of an XFS inode.'],
  ['read_calls_total', 'readCalls', 'Number of read(2) system calls made to files in a filesystem.'],
  ['write_calls_total', 'writeCalls', 'Number of write(2) system calls made to files in a filesystem.'],
  ['vnode_allocate_total', 'vnodeAllocations', 'Number of times vn_alloc called for a filesystem.'],
  ['vnode_get_total', 'vnodeGets', 'Number of times vn_get called for a filesystem.'],
  ['vnode_hold_total', 'vnodeHolds', 'Number of times vn_hold called for a filesystem.'],
  ['vnode_release_total', 'vnodeReleases', 'Number of times vn_rele called for a filesystem.'],
  ['vnode_reclaim_total', 'vnodeReclaims', 'Number of times vn_reclaim called for a filesystem.'],
  ['vnode_remove_total', 'vnodeRemoves', 'Number of times vn_remove called for a filesystem.'],
];

const FIGURES = [
  ...COUNTERS.map(([name, key, help]) => [`node_xfs_${name}`, 'counter', help, key]),
  ['node_xfs_vnode_active', 'gauge', 'Number of vnodes not on free lists for a filesystem.', 'vnodesActive'],
];

module.exports = {
  name: 'xfs',
  group: 'xfs',
  families: FIGURES.map(([name, type, help]) => [name, type, help]),
  write(out, filesystems) {
    for (const [name, type, help, key] of FIGURES) {
      out.family(name, type, help);
      for (const f of filesystems) {
        if (f.stats[key] !== undefined) out.sample(f.stats[key], out.labels(['device', f.device]));
      }
    }
  },
};
