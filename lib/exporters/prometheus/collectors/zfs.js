'use strict';

// node_zfs_<table>_<name>: every figure of the ZFS module's kstat tables,
// untyped as the kernel gives no kind, each table under the node exporter's
// short name of it; a '-' of a figure's name becomes '_'.

const PREFIXES = {
  abdstats: 'abd',
  arcstats: 'arc',
  dmu_tx: 'dmu_tx',
  dnodestats: 'dnode',
  fm: 'fm',
  vdev_cache_stats: 'vdev_cache',
  vdev_mirror_stats: 'vdev_mirror',
  xuio_stats: 'xuio',
  zfetchstats: 'zfetch',
  zil: 'zil',
};

module.exports = {
  name: 'zfs',
  group: 'zfs',
  families: [],
  write(out, tables) {
    for (const t of tables) {
      const prefix = PREFIXES[t.table];
      if (prefix === undefined) continue;
      for (const [name, value] of Object.entries(t.stats)) {
        out.family(`node_zfs_${prefix}_${name.replace(/[^a-zA-Z0-9_]/g, '_')}`, 'untyped', `kstat.zfs.misc.${t.table}.${name}`);
        out.sample(value, out.NO_LABELS);
      }
    }
  },
};
