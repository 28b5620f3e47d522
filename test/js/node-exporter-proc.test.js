'use strict';

// The node exporter's /proc collectors (vmstat, netstat, sockstat, filefd,
// entropy, conntrack, softnet, udp_queues, arp, pressure) against Debian's
// node exporter 1.5 restricted to them, on loopback: on this machine, the
// same families, types and series, constants equal and the rest within two
// readings of the reference; on fixture trees read by both, every value
// equal.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const { prometheusBinaries, prometheusMissing, parseExposition, spawnServer, stopServer, stopAllServers, freePort, waitForOutput } = require('./exposition.js');
const prometheus = require('../../lib/exporters/prometheus');

const binaries = prometheusBinaries();
const skip = !binaries && prometheusMissing();

const COLLECTORS = ['vmstat', 'netstat', 'sockstat', 'filefd', 'entropy', 'conntrack', 'softnet', 'udp_queues', 'arp', 'pressure'];
const FIXTURES = path.join(__dirname, '..', 'fixtures');

test.after(stopAllServers);

// The families of our collectors in an exposition: the node exporter's own
// (build info, Go runtime, process, the scrape's handler) left out.
function ownFamilies(text) {
  const { families } = parseExposition(text);
  const kept = new Map();
  for (const [name, family] of families) {
    if (/^(go_|process_|promhttp_|node_exporter_build_info)/.test(name)) continue;
    kept.set(name, family);
  }
  return kept;
}

const seriesKey = (name, labels) =>
  `${name}{${Object.keys(labels)
    .sort()
    .map((k) => `${k}="${labels[k]}"`)
    .join(',')}}`;

function seriesOf(families) {
  const out = new Map();
  for (const [name, family] of families) {
    for (const s of family.samples) out.set(seriesKey(name, s.labels), s.value);
  }
  return out;
}

const typesOf = (families) => Object.fromEntries([...families].map(([name, f]) => [name, f.type]).sort());

// Scrapes the node exporter started with `args` on a free loopback port,
// `times` times in turn around `between` (called after the first scrape),
// and stops it by its pid whatever happens.
async function withNodeExporter(args, scrapes) {
  const port = await freePort();
  const child = spawnServer(binaries.nodeExporter, [
    `--web.listen-address=127.0.0.1:${port}`,
    '--collector.disable-defaults',
    ...COLLECTORS.map((c) => `--collector.${c}`),
    ...args,
  ]);
  try {
    await waitForOutput(child, /Listening on/);
    const scrape = async () => (await fetch(`http://127.0.0.1:${port}/metrics`)).text();
    return await scrapes(scrape);
  } finally {
    await stopServer(child);
  }
}

// Figures that do not move while the machine runs.
const CONSTANT = /^node_(filefd_maximum|entropy_pool_size_bits|nf_conntrack_entries_limit|netstat_Ip_Forwarding)\{/;
// Gauges of what exists at the moment (sockets, queued bytes, entries, the
// pool's fill): they move both ways between readings, so they are held to
// the range of the two readings widened by a quarter and 64.
const LEVEL = /^node_(sockstat_|filefd_allocated|entropy_available_bits|nf_conntrack_entries\{|udp_queues|arp_entries|netstat_Tcp_CurrEstab)/;

// The pressure totals are microseconds. The node exporter divides them by
// 1000 twice, which can miss the nearest double by one step
// (546007542 µs: 546.0075420000001); ours are divided once, by 1e6, and are
// the nearest. Both are compared as the microseconds they stand for.
const PRESSURE = /^(node|container)_pressure_/;
const microseconds = (seconds) => Math.round(seconds * 1e6);

test('on this machine: the same families and series as the node exporter, values within two of its readings', { skip, timeout: 60_000 }, async () => {
  const [before, ours, after] = await withNodeExporter([], async (scrape) => {
    const first = await scrape();
    const own = await prometheus.metrics({ collect: COLLECTORS });
    return [first, own, await scrape()];
  });
  const [ref1, mine, ref2] = [before, ours, after].map(ownFamilies);
  assert.deepEqual(typesOf(mine), typesOf(ref1));
  const [s1, m, s2] = [ref1, mine, ref2].map(seriesOf);
  assert.deepEqual([...m.keys()].sort(), [...s1.keys()].sort());
  assert.ok(m.size > 60, `${m.size} series`);
  let counters = 0;
  for (let [key, value] of m) {
    if (key.startsWith('node_scrape_collector_duration_seconds')) continue;
    let [a, b] = [s1.get(key), s2.get(key)];
    if (PRESSURE.test(key)) {
      [a, b, value] = [a, b, value].map(microseconds);
    }
    if (key.startsWith('node_scrape_collector_success') || CONSTANT.test(key)) {
      assert.equal(value, a, key);
      assert.equal(value, b, key);
    } else if (LEVEL.test(key)) {
      const slack = 64 + 0.25 * Math.max(a, b);
      assert.ok(value >= Math.min(a, b) - slack && value <= Math.max(a, b) + slack, `${key}: ${value}, readings ${a} and ${b}`);
    } else {
      // A counter: it only grows.
      assert.ok(a <= value && value <= b, `${key}: ${value} not within ${a} and ${b}`);
      counters++;
    }
  }
  assert.ok(counters > 30, `${counters} counters compared`);
});

// The tree's figures by both: every series and value equal, with the
// default field filters and with filters that keep every field. Where the
// tree lacks a source, the node exporter marks the collector failed
// ("no data") where we write it as read with nothing to report: those
// success series are given here.
const TREES = [
  { tree: 'proc-counter-families', differences: {} },
  {
    tree: 'proc-counter-families-old-kernel',
    differences: { 'node_scrape_collector_success{collector="pressure"}': [0, 1] },
  },
];

for (const { tree, differences } of TREES) {
  for (const [what, flags, options] of [
    ['the default fields', [], {}],
    ['every field', ['--collector.vmstat.fields=.*', '--collector.netstat.fields=.*'], { vmstatFields: /.*/, netstatFields: /.*/ }],
  ]) {
    test(`${tree}, ${what}: every series and value of the node exporter`, { skip, timeout: 60_000 }, async () => {
      const root = path.join(FIXTURES, tree);
      const theirs = await withNodeExporter(
        [`--path.procfs=${root}/proc`, `--path.sysfs=${root}/sys`, `--path.rootfs=${root}`, ...flags],
        (scrape) => scrape(),
      );
      const ours = await prometheus.metrics({ root, collect: COLLECTORS, ...options });
      const [t, o] = [theirs, ours].map(ownFamilies);
      assert.deepEqual(typesOf(o), typesOf(t));
      const [ts, os] = [t, o].map(seriesOf);
      for (const key of [...ts.keys()].filter((k) => k.startsWith('node_scrape_collector_duration_seconds'))) {
        ts.delete(key);
        os.delete(key);
      }
      for (const [key, [theirValue, ourValue]] of Object.entries(differences)) {
        assert.equal(ts.get(key), theirValue, key);
        assert.equal(os.get(key), ourValue, key);
        ts.delete(key);
        os.delete(key);
      }
      for (const key of [...os.keys()].filter((k) => PRESSURE.test(k))) {
        const us = microseconds(os.get(key));
        assert.equal(os.get(key), us / 1e6, key);
        assert.equal(ts.get(key), us / 1000 / 1000, key);
        ts.delete(key);
        os.delete(key);
      }
      assert.deepEqual(Object.fromEntries([...os].sort()), Object.fromEntries([...ts].sort()));
    });
  }
}

// The control group's pressure under cAdvisor's names, labelled with the
// group as the other container_* series: from version 2's files, and none
// where the group has no such file (version 1).
test('the control group pressure families, from fixture trees', { timeout: 30_000 }, async () => {
  const cases = [
    {
      tree: 'cgroup-v2-limits',
      series: {
        container_pressure_cpu_waiting_seconds_total: 1.500001,
        container_pressure_cpu_stalled_seconds_total: 0.500002,
        container_pressure_memory_waiting_seconds_total: 2.500003,
        container_pressure_memory_stalled_seconds_total: 1.250004,
        container_pressure_io_waiting_seconds_total: 7.000005,
        container_pressure_io_stalled_seconds_total: 6.000006,
      },
      id: '/system.slice/app.service',
    },
    // A cpu.pressure with its "some" line only: no stalled series.
    {
      tree: 'cgroup-v2-unlimited',
      series: { container_pressure_cpu_waiting_seconds_total: 0.000042 },
      id: '/user.slice/user-1000.slice/session-2.scope',
    },
    { tree: 'cgroup-v1-limits', series: {}, id: '/docker/4f2a9c' },
  ];
  for (const { tree, series, id } of cases) {
    const text = await prometheus.metrics({ root: path.join(FIXTURES, tree), collect: ['container'] });
    const families = ownFamilies(text);
    const pressure = [...families].filter(([name]) => name.startsWith('container_pressure_'));
    assert.deepEqual(Object.fromEntries(pressure.map(([name, f]) => [name, f.type])), Object.fromEntries(Object.keys(series).map((n) => [n, 'counter'])), tree);
    for (const [name, family] of pressure) {
      assert.deepEqual(family.samples, [{ labels: { id }, value: series[name] }], `${tree} ${name}`);
    }
  }
});
