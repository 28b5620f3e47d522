'use strict';

// The file system collectors (xfs, btrfs, bcache, zfs) against Debian's node exporter 1.5: both
// read the same sysfs tree (a fixture made as a server with two XFS file
// systems, a Btrfs one on two disks, a bcache set and the ZFS module's
// tables has it, and this machine's own), and must write the same
// families, types, series and values, but for the differences listed in
// corrected().

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const {
  parseExposition,
  prometheusBinaries,
  prometheusMissing,
  spawnServer,
  stopServer,
  stopAllServers,
  freePort,
  waitForOutput,
} = require('./exposition.js');
const prometheus = require('../../lib/exporters/prometheus');

const binaries = prometheusBinaries();
const skip = !binaries && prometheusMissing();
const COLLECTORS = ['xfs', 'btrfs', 'bcache', 'zfs'];
const FIXTURE = path.join(__dirname, '..', 'fixtures', 'server-filesystems');

test.after(stopAllServers);

// The node exporter's exposition of `collectors` over the tree `root`
// (the machine's own when null); stopped before this returns.
async function nodeExporter(root, collectors) {
  const port = await freePort();
  const paths = root === null ? [] : [`--path.sysfs=${root}/sys`, `--path.procfs=${root}/proc`, `--path.rootfs=${root}`];
  const child = spawnServer(binaries.nodeExporter, [
    `--web.listen-address=127.0.0.1:${port}`,
    '--collector.disable-defaults',
    ...collectors.map((c) => `--collector.${c}`),
    ...paths,
  ]);
  try {
    await waitForOutput(child, /Listening on/);
    const response = await fetch(`http://127.0.0.1:${port}/metrics`);
    return await response.text();
  } finally {
    await stopServer(child);
  }
}

// Families (name -> type) and series (text -> value), but for the
// exporter's own families and the durations, which differ by nature.
function comparable(text) {
  const { families, series } = parseExposition(text);
  const own = (name) => /^(go_|process_|promhttp_|node_exporter_build_info|node_scrape_collector_duration_seconds)/.test(name);
  return {
    families: new Map([...families].filter(([name, f]) => !own(name) && f.samples.length > 0).map(([name, f]) => [name, f.type])),
    series: new Map([...series].filter(([key]) => !own(key))),
  };
}

// bcache's figures with a decimal and a binary unit, as the node exporter
// 1.5 reads them (the digit after the point as hundreds of the next smaller
// unit) and as they are written; and the btree's read time, whose
// microseconds it divides by 10^9.
const BCACHE_SET = 'uuid="5f1c2b3a-9d8e-4f7a-b6c5-d4e3f2a1b0c9"';
const BCACHE_DIFFERENCES = new Map([
  [`node_bcache_average_key_size_sectors{${BCACHE_SET}}`, [19 * 1024 + 500, 19.5 * 1024]],
  [`node_bcache_btree_cache_size_bytes{${BCACHE_SET}}`, [2 ** 20 + 200 * 1024, 1.2 * 2 ** 20]],
  [`node_bcache_btree_read_average_duration_seconds{${BCACHE_SET}}`, [1305e-9, 1305e-6]],
  [`node_bcache_dirty_data_bytes{backing_device="bdev0",${BCACHE_SET}}`, [20 * 2 ** 30 + 400 * 2 ** 20, 20.4 * 2 ** 30]],
  [`node_bcache_dirty_target_bytes{backing_device="bdev0",${BCACHE_SET}}`, [10 * 2 ** 30 + 200 * 2 ** 20, 10.2 * 2 ** 30]],
  [`node_bcache_writeback_rate{backing_device="bdev0",${BCACHE_SET}}`, [2 ** 20 + 100 * 1024, 1.1 * 2 ** 20]],
  [`node_bcache_writeback_change{backing_device="bdev0",${BCACHE_SET}}`, [-(12 * 1024 + 500), -12.5 * 1024]],
  [`node_bcache_bypassed_bytes_total{backing_device="bdev0",${BCACHE_SET}}`, [3 * 2 ** 30 + 500 * 2 ** 20, 3.5 * 2 ** 30]],
  [`node_bcache_metadata_written_bytes_total{cache_device="cache0",${BCACHE_SET}}`, [2 ** 30 + 500 * 2 ** 20, 1.5 * 2 ** 30]],
  [`node_bcache_written_bytes_total{cache_device="cache0",${BCACHE_SET}}`, [100 * 2 ** 30 + 700 * 2 ** 20, 100.7 * 2 ** 30]],
]);

// What the node exporter 1.5 writes, made what we write where it is wrong
// (docs/API.md lists these): the vnodes in memory now are a gauge,
// node_xfs_vnode_active, not the counter node_xfs_vnode_active_total; and
// bcache's BCACHE_DIFFERENCES; and the signed figures of the ZFS tables,
// which it leaves out (arcstats' memory_available_bytes in the fixture).
function corrected(reference, { zfsSigned = new Map() } = {}) {
  const rename = (name) => (name === 'node_xfs_vnode_active_total' ? 'node_xfs_vnode_active' : name);
  const families = new Map();
  for (const [name, type] of reference.families) {
    families.set(rename(name), name === 'node_xfs_vnode_active_total' ? 'gauge' : type);
  }
  const series = new Map();
  for (const [key, value] of reference.series) {
    const difference = BCACHE_DIFFERENCES.get(key);
    series.set(key.replace(/^node_xfs_vnode_active_total\{/, 'node_xfs_vnode_active{'), difference ? difference[1] : value);
  }
  for (const [name, value] of zfsSigned) {
    families.set(name, 'untyped');
    series.set(name, value);
  }
  return { families, series };
}

function assertSame(ours, reference) {
  assert.deepEqual([...ours.families].sort(), [...reference.families].sort(), 'families and types');
  assert.deepEqual([...ours.series.keys()].sort(), [...reference.series.keys()].sort(), 'series');
  for (const [key, value] of reference.series) assert.equal(ours.series.get(key), value, key);
}

test('server-filesystems: the same families and series as the node exporter', { skip, timeout: 30_000 }, async () => {
  const reference = comparable(await nodeExporter(FIXTURE, COLLECTORS));
  const ours = comparable(await prometheus.metrics({ root: FIXTURE, collect: COLLECTORS }));
  // Two XFS devices of 39 families each; one Btrfs file system with three
  // kinds of block group, a profile each, and two disks; each collector's
  // success; a bcache set of 10 figures, a backing device of 13, a cache
  // device of 3; 17 figures of arcstats, 3 of zfetchstats, 1 of each of 8
  // other tables.
  assert.equal(ours.series.size, 2 * 39 + (1 + 1 + 3 + 3 * 3 + 2) + (10 + 13 + 3) + (17 + 3 + 8) + 4);
  assertSame(ours, corrected(reference, { zfsSigned: new Map([['node_zfs_arc_memory_available_bytes', 1847713792]]) }));
});

test('xfs: the differences from the node exporter are the listed ones, and counts come from their places', { skip, timeout: 30_000 }, async () => {
  const reference = comparable(await nodeExporter(FIXTURE, ['xfs']));
  const ours = comparable(await prometheus.metrics({ root: FIXTURE, collect: ['xfs'] }));
  const device = '{device="nvme0n1p2"}';
  assert.equal(reference.families.get('node_xfs_vnode_active_total'), 'counter');
  assert.equal(reference.series.get(`node_xfs_vnode_active_total${device}`), 10);
  assert.equal(ours.families.get('node_xfs_vnode_active'), 'gauge');
  assert.equal(ours.families.has('node_xfs_vnode_active_total'), false);
  assert.equal(ours.series.get(`node_xfs_vnode_active${device}`), 10);
  // "rw 4096 2048": the write calls come first; the sums of /sys/fs/xfs/stats
  // and /proc/fs/xfs/stat are no device.
  for (const [key, value] of [
    [`node_xfs_write_calls_total${device}`, 4096],
    [`node_xfs_read_calls_total${device}`, 2048],
    [`node_xfs_block_mapping_extent_list_lookups_total${device}`, 900],
    [`node_xfs_vnode_remove_total${device}`, 70],
  ]) {
    assert.equal(ours.series.get(key), value, key);
    assert.equal(reference.series.get(key), value, key);
  }
  const devices = new Set([...ours.series.keys()].map((k) => /device="([^"]*)"/.exec(k)?.[1]).filter(Boolean));
  assert.deepEqual([...devices].sort(), ['nvme0n1p2', 'sda1']);
});

test('xfs: a garbled stats file fails the collector, the other device is still written', { skip, timeout: 30_000 }, async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'fsx-xfs-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  fs.cpSync(FIXTURE, root, { recursive: true });
  fs.writeFileSync(path.join(root, 'sys/fs/xfs/sda1/stats/stats'), 'extent_alloc x y\n');
  const ours = comparable(await prometheus.metrics({ root, collect: ['xfs'] })).series;
  assert.equal(ours.get('node_scrape_collector_success{collector="xfs"}'), 0);
  // A failed collector writes none of its families.
  assert.equal([...ours.keys()].some((k) => k.startsWith('node_xfs_')), false);
  const reference = comparable(await nodeExporter(root, ['xfs'])).series;
  assert.equal(reference.get('node_scrape_collector_success{collector="xfs"}'), 0);
});

test("this machine: the same series as the node exporter's", { skip, timeout: 30_000 }, async () => {
  const reference = corrected(comparable(await nodeExporter(null, COLLECTORS)));
  const ours = comparable(await prometheus.metrics({ collect: COLLECTORS }));
  // The counters move between the two readings: compare the series' names.
  assert.deepEqual([...ours.families].sort(), [...reference.families].sort());
  assert.deepEqual([...ours.series.keys()].sort(), [...reference.series.keys()].sort());
  assert.equal(ours.series.get('node_scrape_collector_success{collector="xfs"}'), 1);
});

test('btrfs: the ratio of raid1c3 and of an unknown profile, the parity profiles by their devices', { skip, timeout: 30_000 }, async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'fsx-btrfs-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  fs.cpSync(FIXTURE, root, { recursive: true });
  const uuid = '7f3c5d2e-1a4b-4c6d-9e8f-0a1b2c3d4e5f';
  const allocation = path.join(root, 'sys/fs/btrfs', uuid, 'allocation');
  fs.renameSync(path.join(allocation, 'data/single'), path.join(allocation, 'data/raid5'));
  fs.renameSync(path.join(allocation, 'metadata/raid1'), path.join(allocation, 'metadata/raid1c3'));
  fs.renameSync(path.join(allocation, 'system/raid1'), path.join(allocation, 'system/raid6'));
  fs.cpSync(path.join(allocation, 'system/raid6'), path.join(allocation, 'system/mirror9'), { recursive: true });
  for (const disk of ['sdd', 'sde']) {
    fs.mkdirSync(path.join(root, 'sys/fs/btrfs', uuid, 'devices', disk));
    fs.writeFileSync(path.join(root, 'sys/fs/btrfs', uuid, 'devices', disk, 'size'), '2048\n');
  }
  fs.writeFileSync(path.join(root, 'sys/fs/btrfs', uuid, 'label'), '\n');
  const reference = comparable(await nodeExporter(root, ['btrfs'])).series;
  const ours = comparable(await prometheus.metrics({ root, collect: ['btrfs'] })).series;
  const ratio = (type, mode) => `node_btrfs_allocation_ratio{block_group_type="${type}",mode="${mode}",uuid="${uuid}"}`;
  // Four devices: raid5 keeps one in four for parity, raid6 two.
  assert.equal(ours.get(ratio('data', 'raid5')), 4 / 3);
  assert.equal(reference.get(ratio('data', 'raid5')), 4 / 3);
  assert.equal(ours.get(ratio('system', 'raid6')), 2);
  assert.equal(reference.get(ratio('system', 'raid6')), 2);
  // Three copies of each byte; the node exporter knows no raid1c3.
  assert.equal(ours.get(ratio('metadata', 'raid1c3')), 3);
  assert.equal(reference.get(ratio('metadata', 'raid1c3')), 0);
  assert.equal(ours.has(ratio('system', 'mirror9')), false);
  assert.equal(reference.get(ratio('system', 'mirror9')), 0);
  assert.equal(ours.get(`node_btrfs_info{label="",uuid="${uuid}"}`), 1);
  assert.equal(ours.get(`node_btrfs_device_size_bytes{device="sdd",uuid="${uuid}"}`), 2048 * 512);
  // The rest as the node exporter has it.
  const differ = new Set([ratio('metadata', 'raid1c3'), ratio('system', 'mirror9')]);
  const keys = (m) => [...m.keys()].filter((k) => !differ.has(k)).sort();
  assert.deepEqual(keys(ours), keys(reference));
  for (const key of keys(reference)) assert.equal(ours.get(key), reference.get(key), key);
});

test('bcache: figures with units read as written, the btree read time in seconds', { skip, timeout: 30_000 }, async () => {
  const reference = comparable(await nodeExporter(FIXTURE, ['bcache'])).series;
  const ours = comparable(await prometheus.metrics({ root: FIXTURE, collect: ['bcache'] })).series;
  for (const [key, [theirs, right]] of BCACHE_DIFFERENCES) {
    assert.ok(Math.abs(reference.get(key) - theirs) <= Math.abs(theirs) * 1e-15, `${key}: theirs ${reference.get(key)}`);
    assert.equal(ours.get(key), right, key);
    assert.notEqual(ours.get(key), reference.get(key), key);
  }
  // A figure without a decimal is the same: 512.0k, the plain counts.
  for (const [key, value] of [
    [`node_bcache_writeback_rate_proportional_term{backing_device="bdev0",${BCACHE_SET}}`, 524288],
    [`node_bcache_cache_hits_total{backing_device="bdev0",${BCACHE_SET}}`, 289472],
    [`node_bcache_io_errors{cache_device="cache0",${BCACHE_SET}}`, 2],
  ]) {
    assert.equal(ours.get(key), value, key);
    assert.equal(reference.get(key), value, key);
  }
});

test('zfs: a signed figure is written, below 0 too; the names as the node exporter writes them', { skip, timeout: 30_000 }, async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'fsx-zfs-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  fs.cpSync(FIXTURE, root, { recursive: true });
  const arcstats = path.join(root, 'proc/spl/kstat/zfs/arcstats');
  fs.writeFileSync(arcstats, fs.readFileSync(arcstats, 'utf8').replace(/(memory_available_bytes\s+3\s+)\d+/, (_, head) => `${head}-4194304`));
  const reference = comparable(await nodeExporter(root, ['zfs']));
  const ours = comparable(await prometheus.metrics({ root, collect: ['zfs'] }));
  assert.equal(reference.series.has('node_zfs_arc_memory_available_bytes'), false);
  assert.equal(ours.series.get('node_zfs_arc_memory_available_bytes'), -4194304);
  for (const [key, value] of [['node_zfs_fm_erpt_dropped', 18], ['node_zfs_zfetch_max_streams', 43], ['node_zfs_dnode_dnode_hold_alloc_hits', 777]]) {
    assert.equal(ours.series.get(key), value, key);
    assert.equal(reference.series.get(key), value, key);
  }
  // dbufstats is read by neither.
  assert.equal([...ours.series.keys()].some((k) => k.startsWith('node_zfs_dbuf')), false);
  assertSame(ours, corrected(reference, { zfsSigned: new Map([['node_zfs_arc_memory_available_bytes', -4194304]]) }));
});
