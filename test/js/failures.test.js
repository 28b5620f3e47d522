'use strict';

// A source that fails or holds garbled text is never silent: the record
// names it, the exposition writes node_scrape_collector_success 0 for its
// collectors and none of their families, the rest of the scrape is whole and
// answers 200. A figure the text does not hold as a number is absent.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const prometheus = require('../../lib/exporters/prometheus/index.js');
const { sampleRecord, parseExposition, spawnServer, stopAllServers, waitForOutput } = require('./exposition.js');

const ROOT = path.join(__dirname, '..', '..');
const CLI = path.join(ROOT, 'bin', 'system-info.js');
const isRoot = process.getuid?.() === 0;
const hasUnshare = spawnSync('unshare', ['--version']).status === 0;
const hasPrlimit = spawnSync('prlimit', ['--version']).status === 0;

test.after(() => stopAllServers());

function collectors(families) {
  const out = {};
  for (const s of families.get('node_scrape_collector_success')?.samples ?? []) out[s.labels.collector] = s.value;
  return out;
}

test('a failed source makes its collectors 0 and leaves out their families, and only theirs', () => {
  const cases = [
    {
      failures: [{ group: 'cpu', code: 'EMFILE', path: '/proc/stat' }],
      failed: ['cpu', 'stat'],
      gone: ['node_cpu_seconds_total', 'node_cpu_guest_seconds_total', 'node_context_switches_total', 'node_boot_time_seconds', 'node_forks_total', 'node_intr_total', 'node_procs_running', 'node_procs_blocked'],
      kept: ['node_load1', 'node_memory_MemTotal_bytes'],
    },
    {
      failures: [{ group: 'cpu', code: 'EPARSE', path: '/proc/loadavg' }],
      failed: ['loadavg'],
      gone: ['node_load1', 'node_load5', 'node_load15'],
      kept: ['node_cpu_seconds_total', 'node_context_switches_total'],
    },
    {
      failures: [{ group: 'network', code: 'EACCES', path: '/sys/class/net' }],
      failed: ['netclass'],
      gone: ['node_network_up', 'node_network_info', 'node_network_mtu_bytes', 'node_network_carrier'],
      kept: ['node_network_receive_bytes_total', 'node_network_transmit_bytes_total'],
    },
    {
      failures: [{ group: 'network', code: 'EPARSE', path: '/proc/net/dev' }],
      failed: ['netdev', 'netclass'],
      gone: ['node_network_receive_bytes_total', 'node_network_up'],
      kept: ['node_disk_read_bytes_total'],
    },
    {
      failures: [
        { group: 'memory', code: 'ENOENT', path: '/proc/meminfo' },
        { group: 'disks', code: 'EIO', path: '/proc/diskstats' },
        { group: 'filesystems', code: 'EPARSE', path: '/proc/mounts' },
        { group: 'process', code: 'EMFILE', path: '/proc/self/stat' },
        { group: 'host', code: 'EPERM', path: 'uname' },
      ],
      failed: ['meminfo', 'diskstats', 'filesystem', 'process', 'uname'],
      gone: ['node_memory_MemTotal_bytes', 'node_disk_read_bytes_total', 'node_disk_info', 'node_filesystem_size_bytes', 'process_open_fds', 'node_uname_info'],
      kept: ['node_time_seconds', 'node_cpu_seconds_total', 'container_memory_usage_bytes'],
    },
    // A figure that is only absent on this machine (the uptime) fails nothing.
    { failures: [{ group: 'host', code: 'ENOENT', path: '/proc/uptime' }], failed: [], gone: [], kept: ['node_time_seconds', 'node_uname_info'] },
  ];
  const every = ['container', 'cpu', 'diskstats', 'filesystem', 'loadavg', 'meminfo', 'netclass', 'netdev', 'process', 'stat', 'time', 'uname'];
  for (const c of cases) {
    const record = sampleRecord();
    record.failures = c.failures;
    record.durations = { cpu: 0.001, memory: 0.002, cgroup: 0.003, filesystems: 0.004, disks: 0.005, network: 0.006, host: 0.007, process: 0.008 };
    const { families, series } = parseExposition(prometheus.render(record));
    const what = JSON.stringify(c.failures);
    assert.deepEqual(collectors(families), Object.fromEntries(every.map((name) => [name, c.failed.includes(name) ? 0 : 1])), what);
    for (const name of c.gone) assert.equal(families.has(name), false, `${what}: ${name}`);
    for (const name of c.kept) assert.equal(families.has(name), true, `${what}: ${name}`);
    // Each collector's duration is its group's.
    assert.equal(series.get('node_scrape_collector_duration_seconds{collector="netdev"}'), 0.006);
    assert.equal(series.get('node_scrape_collector_duration_seconds{collector="stat"}'), 0.001);
    assert.equal(families.get('node_scrape_collector_success').help, 'node_exporter: Whether a collector succeeded.');
    assert.equal(families.get('node_scrape_collector_duration_seconds').help, 'node_exporter: Duration of a collector scrape.');
  }
});

// Crafted files bound over the kernel's in a private mount namespace, then
// sh becomes `system-info serve`: its pid is the server's, and the mounts go
// with the namespace.
const realStat = fs.readFileSync('/proc/stat', 'utf8');
const SITUATIONS = [
  {
    // (A file bound over /proc/net/dev does not hold: the kernel drops the
    // cached entries of /proc/net, and the mount with them.)
    what: '/proc/stat saying ctxt -1 and a btime beyond 64 bits, /proc/diskstats and /proc/meminfo garbled',
    files: {
      '/proc/stat': realStat.replace(/^ctxt .*$/m, 'ctxt -1').replace(/^btime .*$/m, 'btime 77662796314522420000000'),
      '/proc/diskstats': '   8       0 sda lots of reads\n',
      '/proc/meminfo': 'MemTotal: plenty\n',
    },
    check(families, c) {
      assert.equal(c.diskstats, 0);
      assert.equal(c.meminfo, 0);
      assert.equal(c.stat, 1);
      assert.equal(c.cpu, 1);
      assert.equal(c.netdev, 1);
      for (const name of ['node_context_switches_total', 'node_boot_time_seconds', 'node_disk_io_now', 'node_disk_info']) {
        assert.equal(families.has(name), false, name);
      }
      assert.equal([...families.keys()].some((n) => n.startsWith('node_memory_')), false);
      for (const name of ['node_cpu_seconds_total', 'node_forks_total', 'node_network_receive_bytes_total', 'node_filesystem_size_bytes', 'node_load1', 'node_uname_info']) {
        assert.equal(families.has(name), true, name);
      }
    },
  },
  {
    what: 'an empty /sys/class/net: no interface state is known',
    tmpfs: ['/sys/class/net'],
    check(families, c) {
      assert.equal(c.netdev, 1);
      assert.equal(families.has('node_network_up'), false);
      assert.equal(families.has('node_network_receive_bytes_total'), true);
    },
  },
];

const SCRIPT = `
set -e
dir=$(mktemp -d "\${TMPDIR:-/tmp}/system-info-garbled-XXXXXX")
i=0
while [ $# -gt 2 ]; do
  case "$1" in
    tmpfs) mount -t tmpfs -o size=1m tmpfs "$2" ;;
    *) printf '%s' "$2" > "$dir/$i"; mount --bind "$dir/$i" "$1" ;;
  esac
  i=$((i + 1)); shift 2
done
exec "$1" "$2" serve --listen 127.0.0.1:0
`;

for (const s of SITUATIONS) {
  test(`a scrape with ${s.what} answers 200, naming what failed`, { skip: (!isRoot || !hasUnshare) && 'needs root and unshare for a mount namespace', timeout: 60_000 }, async () => {
    // Pairs for the script: a kernel path and the text bound over it, or
    // "tmpfs" and the point an empty file system is mounted on.
    const args = [...Object.entries(s.files ?? {}).flat(), ...(s.tmpfs ?? []).flatMap((p) => ['tmpfs', p])];
    const child = spawnServer('unshare', ['-m', '--propagation', 'private', 'sh', '-c', SCRIPT, 'sh', ...args, process.execPath, CLI]);
    const [, port] = await waitForOutput(child, /metrics at http:\/\/127\.0\.0\.1:(\d+)\/metrics/);
    const res = await fetch(`http://127.0.0.1:${port}/metrics`);
    assert.equal(res.status, 200);
    const { families } = parseExposition(await res.text());
    s.check(families, collectors(families));
  });
}

// Every descriptor taken before the reading: each file read fails with
// EMFILE, and the record says so instead of coming back empty.
const EXHAUSTED = `
const fs = require('node:fs');
const { readCounters } = require(${JSON.stringify(path.join(ROOT, 'lib', 'counters', 'index.js'))});
const prometheus = require(${JSON.stringify(path.join(ROOT, 'lib', 'exporters', 'prometheus', 'index.js'))});
readCounters(['host']); // the module loaded and its threads started
const held = [];
for (;;) {
  try { held.push(fs.openSync('/dev/null', 'r')); } catch (err) { if (err.code !== 'EMFILE') throw err; break; }
}
const record = readCounters(['cpu', 'memory', 'disks', 'network', 'host', 'process', 'time']);
for (const fd of held) fs.closeSync(fd);
process.stdout.write(JSON.stringify({ failures: record.failures, text: prometheus.render(record) }));
`;

test('descriptors exhausted: every file read is named EMFILE and its collectors are 0', { skip: !hasPrlimit && 'needs prlimit', timeout: 60_000 }, () => {
  const run = spawnSync('prlimit', ['--nofile=256:256', process.execPath, '-e', EXHAUSTED], { encoding: 'utf8', timeout: 30_000 });
  assert.equal(run.status, 0, run.stderr);
  const { failures, text } = JSON.parse(run.stdout);
  const named = failures.map((f) => `${f.group} ${f.code} ${f.path}`);
  for (const expected of ['cpu EMFILE /proc/stat', 'cpu EMFILE /proc/loadavg', 'memory EMFILE /proc/meminfo', 'disks EMFILE /proc/diskstats', 'network EMFILE /proc/net/dev', 'host EMFILE /proc/uptime', 'process EMFILE /proc/self/stat', 'time EMFILE /sys/devices/system/clocksource']) {
    assert.ok(named.includes(expected), `${expected} in ${named.join(', ')}`);
  }
  const { families } = parseExposition(text);
  const c = collectors(families);
  for (const name of ['cpu', 'stat', 'loadavg', 'meminfo', 'diskstats', 'netdev', 'netclass', 'process', 'time']) assert.equal(c[name], 0, name);
  // The system calls need no descriptor: uname answers, and the time group's
  // clock and zone are read though its clock sources are not.
  assert.equal(c.uname, 1);
  assert.ok(!named.some((n) => /clock_gettime|localtime_r/.test(n)), named.join(', '));
  assert.equal(families.has('node_uname_info'), true);
  assert.equal(families.has('node_cpu_seconds_total'), false);
});
