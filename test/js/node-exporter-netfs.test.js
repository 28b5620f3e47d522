'use strict';

// The NFS client and server, IPVS and Fibre Channel collectors against
// Debian's node exporter 1.5 restricted to them, on loopback, on fixture
// trees read by both: the same families, types, series and values, but for
// the differences listed with each tree, each asserted.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const { prometheusBinaries, prometheusMissing, parseExposition, spawnServer, stopServer, stopAllServers, freePort, waitForOutput } = require('./exposition.js');
const prometheus = require('../../lib/exporters/prometheus');

const binaries = prometheusBinaries();
const skip = !binaries && prometheusMissing();

const COLLECTORS = ['nfs', 'nfsd', 'ipvs', 'fibrechannel'];
const FIXTURES = path.join(__dirname, '..', 'fixtures');

test.after(stopAllServers);

// The series of our collectors in an exposition, by name and sorted labels,
// and the type of each family; the node exporter's own families and the
// scrape durations left out.
function seriesAndTypes(text) {
  const { families } = parseExposition(text);
  const series = new Map();
  const types = {};
  for (const [name, family] of families) {
    if (/^(go_|process_|promhttp_|node_exporter_build_info|node_scrape_collector_duration_seconds)/.test(name)) continue;
    types[name] = family.type;
    for (const s of family.samples) {
      const labels = Object.keys(s.labels)
        .sort()
        .map((k) => `${k}="${s.labels[k]}"`)
        .join(',');
      series.set(`${name}{${labels}}`, s.value);
    }
  }
  return { series, types };
}

async function nodeExporterOn(root, args = []) {
  const port = await freePort();
  const child = spawnServer(binaries.nodeExporter, [
    `--web.listen-address=127.0.0.1:${port}`,
    '--collector.disable-defaults',
    ...COLLECTORS.map((c) => `--collector.${c}`),
    `--path.procfs=${root}/proc`,
    `--path.sysfs=${root}/sys`,
    `--path.rootfs=${root}`,
    ...args,
  ]);
  try {
    await waitForOutput(child, /Listening on/);
    return await (await fetch(`http://127.0.0.1:${port}/metrics`)).text();
  } finally {
    await stopServer(child);
  }
}

const requests = (method, proto, family = 'node_nfs_requests_total') => `${family}{method="${method}",proto="${proto}"}`;
const NFS_V2 = ['Null', 'GetAttr', 'SetAttr', 'Root', 'Lookup', 'ReadLink', 'Read', 'WrCache', 'Write', 'Create',
  'Remove', 'Rename', 'Link', 'SymLink', 'MkDir', 'RmDir', 'ReadDir', 'FsStat'];

// The fixtures count NFSv4 operation n 9000 + 5n times. The node exporter
// 1.5 takes Verify, Write and RelLockOwner from operations 35, 36 and 37
// (SETCLIENTID, SETCLIENTID_CONFIRM, VERIFY); they are 37, 38 and 39.
const NFSD_V4_SHIFTED = Object.fromEntries(
  [['Verify', 35, 37], ['Write', 36, 38], ['RelLockOwner', 37, 39]].map(([m, theirs, ours]) => [
    requests(m, '4', 'node_nfsd_requests_total'),
    [9000 + 5 * theirs, 9000 + 5 * ours],
  ]),
);

// A real server's series under the default labels, of a service at 10.0.0.1.
const backend = (family, proto, localPort, remote, remotePort) =>
  `${family}{local_address="10.0.0.1",local_mark="",local_port="${localPort}",proto="${proto}",remote_address="${remote}",remote_port="${remotePort}"}`;

// host1 of the file server counts three of the statistics; the node
// exporter writes the rest as 0.
const FC_UNCOUNTED = ['dumped_frames', 'invalid_crc', 'rx_words', 'tx_words', 'seconds_since_last_reset', 'invalid_tx_words',
  'link_failure', 'loss_of_sync', 'loss_of_signal', 'nos', 'fcp_packet_aborts'].map((c) => `node_fibrechannel_${c}_total{fc_host="host1"}`);

// Per tree: `zeroThere`, series the node exporter writes as 0 for figures
// the kernel does not write (a version it does not count, procedures an
// older kernel lacks), which we leave out; `differences`, series both write
// with other values, [theirs, ours].
const TREES = [
  {
    tree: 'file-server',
    zeroThere: [
      ...NFS_V2.map((m) => requests(m, '2')),
      ...NFS_V2.slice(1).map((m) => requests(m, '2', 'node_nfsd_requests_total')),
      'node_nfsd_read_ahead_cache_size_blocks{}',
      'node_nfsd_read_ahead_cache_not_found_total{}',
      ...FC_UNCOUNTED,
    ],
    differences: NFSD_V4_SHIFTED,
  },
  {
    tree: 'file-server-old-kernel',
    // 48 NFSv4 procedures: the eleven after them are not counted.
    // No IPVS: the node exporter marks its collector failed ("no data").
    differences: {
      ...NFSD_V4_SHIFTED,
      'node_scrape_collector_success{collector="ipvs"}': [0, 1],
      'node_scrape_collector_success{collector="fibrechannel"}': [0, 1],
    },
    zeroThere: ['SecinfoNoName', 'TestStateID', 'FreeStateID', 'GetDeviceList', 'BindConnToSession', 'DestroyClientID',
      'Seek', 'Allocate', 'DeAllocate', 'LayoutStats', 'Clone'].map((m) => requests(m, '4')),
  },
  // Real servers alike in the labels kept are added up (the six TCP ones of
  // port 3306, the two of port 80, one TCP and one firewall-marked).
  {
    tree: 'file-server',
    flags: ['--collector.ipvs.backend-labels=proto,local_port'],
    options: { ipvsBackendLabels: 'proto,local_port' },
    zeroThere: [
      ...NFS_V2.map((m) => requests(m, '2')),
      ...NFS_V2.slice(1).map((m) => requests(m, '2', 'node_nfsd_requests_total')),
      'node_nfsd_read_ahead_cache_size_blocks{}',
      'node_nfsd_read_ahead_cache_not_found_total{}',
      ...FC_UNCOUNTED,
    ],
    differences: NFSD_V4_SHIFTED,
  },
  // An SCTP service (10.0.0.1:2905): the node exporter 1.5 reads no SCTP
  // line and counts its real servers under the TCP service before it
  // (10.0.0.1:80).
  {
    tree: 'ipvs-sctp',
    zeroThere: [],
    differences: {
      'node_scrape_collector_success{collector="nfs"}': [0, 1],
      'node_scrape_collector_success{collector="nfsd"}': [0, 1],
      'node_scrape_collector_success{collector="fibrechannel"}': [0, 1],
      ...Object.fromEntries(
        [
          ['node_ipvs_backend_connections_active', 9, 3],
          ['node_ipvs_backend_connections_inactive', 1, 0],
          ['node_ipvs_backend_weight', 1, 2],
        ].flatMap(([family, first, second]) => [
          [backend(family, 'TCP', '80', '10.0.1.2', '2905'), [first, undefined]],
          [backend(family, 'TCP', '80', '10.0.1.3', '2905'), [second, undefined]],
          [backend(family, 'SCTP', '2905', '10.0.1.2', '2905'), [undefined, first]],
          [backend(family, 'SCTP', '2905', '10.0.1.3', '2905'), [undefined, second]],
        ]),
      ),
    },
  },
  // A driver without symbolic_name: the node exporter fails the whole
  // collector; the host is written here with an empty label.
  {
    tree: 'fc-host-partial',
    zeroThere: [],
    differences: {
      'node_scrape_collector_success{collector="nfs"}': [0, 1],
      'node_scrape_collector_success{collector="nfsd"}': [0, 1],
      'node_scrape_collector_success{collector="ipvs"}': [0, 1],
      'node_scrape_collector_success{collector="fibrechannel"}': [0, 1],
      'node_fibrechannel_info{dev_loss_tmo="30",fabric_name="100000051e0b1a2c",fc_host="host3",port_id="010200",port_name="21000024ff4b6a2e",port_state="Online",port_type="NPort (fabric via point-to-point)",speed="32 Gbit",supported_classes="Class 3",supported_speeds="8 Gbit, 16 Gbit, 32 Gbit",symbolic_name=""}':
        [undefined, 1],
      'node_fibrechannel_rx_frames_total{fc_host="host3"}': [undefined, 0],
      'node_fibrechannel_tx_frames_total{fc_host="host3"}': [undefined, 10],
    },
  },
];

for (const { tree, flags = [], options = {}, zeroThere, differences } of TREES) {
  test(`${tree} ${flags.join(' ')}: the node exporter's families, types, series and values`, { skip, timeout: 60_000 }, async () => {
    const root = path.join(FIXTURES, tree);
    const theirs = seriesAndTypes(await nodeExporterOn(root, flags));
    const ours = seriesAndTypes(await prometheus.metrics({ root, collect: COLLECTORS, ...options }));
    for (const key of zeroThere) {
      assert.equal(theirs.series.get(key), 0, key);
      assert.equal(ours.series.has(key), false, key);
      theirs.series.delete(key);
    }
    for (const [key, [theirValue, ourValue]] of Object.entries(differences)) {
      assert.equal(theirs.series.get(key), theirValue, key);
      assert.equal(ours.series.get(key), ourValue, key);
      theirs.series.delete(key);
      ours.series.delete(key);
    }
    assert.deepEqual(Object.fromEntries([...ours.series].sort()), Object.fromEntries([...theirs.series].sort()));
    // The families left with a series after those removed: of the same types.
    const named = new Set([...theirs.series.keys()].map((key) => key.slice(0, key.indexOf('{'))));
    const kept = (types) => Object.fromEntries(Object.entries(types).filter(([name]) => named.has(name)));
    assert.deepEqual(kept(ours.types), kept(theirs.types));
    assert.equal(Object.keys(kept(ours.types)).length, named.size);
    assert.ok(ours.series.size + Object.keys(differences).length > 5, `${ours.series.size} series`);
  });
}

// A machine without the sources: our collectors succeed with no family,
// where the node exporter marks them failed ("no data").
test('a machine without the sources: success, and no family', { skip, timeout: 60_000 }, async () => {
  const root = path.join(FIXTURES, 'no-file-server');
  const theirs = seriesAndTypes(await nodeExporterOn(root));
  const ours = seriesAndTypes(await prometheus.metrics({ root, collect: COLLECTORS }));
  assert.deepEqual(Object.keys(ours.types), ['node_scrape_collector_success']);
  for (const c of COLLECTORS) {
    const key = `node_scrape_collector_success{collector="${c}"}`;
    assert.equal(ours.series.get(key), 1, c);
    assert.equal(theirs.series.get(key), 0, c);
  }
});

// The backend labels: the sums by the labels kept, in the fixed order
// whatever the list's; an unknown label refused, as the node exporter
// refuses to start with one.
test('ipvs backend labels: sums by the labels kept, an unknown label refused', { timeout: 30_000 }, async () => {
  const root = path.join(FIXTURES, 'file-server');
  const active = async (ipvsBackendLabels) => {
    const { series } = seriesAndTypes(await prometheus.metrics({ root, collect: ['ipvs'], ipvsBackendLabels }));
    return Object.fromEntries([...series].filter(([key]) => key.startsWith('node_ipvs_backend_connections_active')));
  };
  assert.deepEqual(await active('local_port,proto'), {
    'node_ipvs_backend_connections_active{local_port="0",proto="FWM"}': 5,
    'node_ipvs_backend_connections_active{local_port="3306",proto="TCP"}': 744,
    'node_ipvs_backend_connections_active{local_port="53",proto="UDP"}': 0,
    'node_ipvs_backend_connections_active{local_port="80",proto="TCP"}': 7,
  });
  assert.deepEqual(await active(''), { 'node_ipvs_backend_connections_active{}': 756 });
  await assert.rejects(async () => prometheus.metrics({ root, collect: ['ipvs'], ipvsBackendLabels: 'proto,pod' }), {
    name: 'TypeError',
    message: 'options.ipvsBackendLabels: unknown IPVS backend labels: pod',
  });
});
