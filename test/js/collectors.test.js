'use strict';

// The Prometheus collectors are the files of
// lib/exporters/prometheus/collectors/: a file added there is a collector of
// render(), collect[] and the command lines, with its options and flags,
// and the counters groups are those of the native module's layout.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { sampleRecord, parseExposition } = require('./exposition.js');

const ROOT = path.join(__dirname, '..', '..');

// A collector of the host group, with one option of each kind that is not
// an exclusion.
const EXTRA = `'use strict';
module.exports = {
  name: 'zzextra',
  group: 'host',
  sources: ['uname'],
  options: {
    extraSetting: { flag: '--collector.zzextra.setting', kind: 'string', default: 'plain' },
    extraSwitch: { flag: '--collector.zzextra.switch', kind: 'boolean', default: false },
  },
  families: [['node_zzextra_later', 'gauge', 'A family with no sample yet.']],
  write(out, host, o) {
    out.family('node_aaextra_info', 'gauge', 'The options, in labels.');
    out.sample(1, out.labels(['nodename', host.nodename, 'setting', o.extraSetting, 'switch', String(o.extraSwitch)]));
  },
};
`;

// A copy of lib/ and bin/ with the extra collector file.
function withExtraCollector(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'system-info-collectors-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const entry of ['package.json', 'index.js', 'lib', 'bin']) fs.cpSync(path.join(ROOT, entry), path.join(dir, entry), { recursive: true });
  fs.symlinkSync(path.join(ROOT, 'node_modules'), path.join(dir, 'node_modules'));
  fs.writeFileSync(path.join(dir, 'lib/exporters/prometheus/collectors/zzextra.js'), EXTRA);
  return dir;
}

test('a file added to the collectors folder is a collector: written, chosen by name, with options, flags and usage', (t) => {
  const dir = withExtraCollector(t);
  const prometheus = require(path.join(dir, 'lib/exporters/prometheus/index.js'));
  const record = sampleRecord();
  const nodename = record.host.nodename;
  const cases = [
    // options, the extra collector's series (undefined: none), whether uname is written
    [{}, `node_aaextra_info{nodename="${nodename}",setting="plain",switch="false"}`, true],
    [{ extraSetting: 'x"y', extraSwitch: true }, `node_aaextra_info{nodename="${nodename}",setting="x\\"y",switch="true"}`, true],
    [{ collect: ['zzextra'] }, `node_aaextra_info{nodename="${nodename}",setting="plain",switch="false"}`, false],
    // Its group's name chooses it beside the group's other collectors.
    [{ collect: ['host'] }, `node_aaextra_info{nodename="${nodename}",setting="plain",switch="false"}`, true],
    [{ collect: ['uname'] }, undefined, true],
  ];
  for (const [options, extra, uname] of cases) {
    const text = prometheus.render(record, options);
    const { series } = parseExposition(text);
    const label = JSON.stringify(options);
    if (extra === undefined) assert.equal([...series.keys()].some((k) => k.startsWith('node_aaextra_info')), false, label);
    else assert.equal(series.get(extra), 1, label);
    assert.equal(series.get('node_scrape_collector_success{collector="zzextra"}'), extra === undefined ? undefined : 1, label);
    assert.equal([...series.keys()].some((k) => k.startsWith('node_uname_info')), uname, label);
    // In order of its name, though written after every other collector's.
    if (extra !== undefined) assert.ok(text.indexOf('# HELP node_aaextra_info ') < text.indexOf('# HELP node_scrape_collector_success '), label);
  }
  for (const [bad, message] of [
    [{ extraSetting: 1 }, /options\.extraSetting must be a string/],
    [{ extraSwitch: 'yes' }, /options\.extraSwitch must be a boolean/],
    [{ netDevicesExclude: '^lo$' }, /options\.netDevicesExclude must be a RegExp, or null for no exclusion/],
  ]) {
    assert.throws(() => prometheus.render(record, bad), { name: 'TypeError', message }, JSON.stringify(bad));
  }

  // The command lines take its flags, by kind.
  const { readingFlag, eachFlag, collectorFlagsUsage } = require(path.join(dir, 'bin/daemon.js'));
  const parse = (argv) => {
    const options = {};
    eachFlag(argv, (flag, value, argument) => assert.ok(readingFlag(flag, value, options, argument), argument));
    return options;
  };
  const flags = [
    [['--collector.zzextra.setting', 'a b'], { extraSetting: 'a b' }],
    [['--collector.zzextra.setting='], { extraSetting: '' }],
    [['--collector.zzextra.switch'], { extraSwitch: true }],
    [['--collector.zzextra.switch=false'], { extraSwitch: false }],
    [['--collector.zzextra.switch', '--no-collector.zzextra.switch'], { extraSwitch: false }],
    [['--collector.netdev.device-exclude', '^eth'], { netDevicesExclude: /^eth/ }],
    [['--collector.netclass.ignored-devices='], { netClassDevicesExclude: null }],
    [['--collector.filesystem.fs-types-exclude=^x$', '--collector.diskstats.device-exclude=^y$', '--collector.filesystem.mount-points-exclude=^/z'],
      { fsTypesExclude: /^x$/, diskDevicesExclude: /^y$/, mountPointsExclude: /^\/z/ }],
  ];
  for (const [argv, options] of flags) assert.deepEqual(parse(argv), options, argv.join(' '));
  assert.throws(() => parse(['--collector.zzextra.switch=maybe']), /--collector\.zzextra\.switch takes true or false, not "maybe"/);
  assert.throws(() => parse(['--collector.netdev.device-exclude=(']), /--collector\.netdev\.device-exclude: Invalid regular expression/);
  assert.equal(readingFlag('--no-collector.netdev.device-exclude', () => '', {}), false);
  const usage = collectorFlagsUsage();
  for (const flag of ['--collector.zzextra.setting', '--collector.zzextra.switch', '--collector.netdev.device-exclude', '--collector.filesystem.mount-points-exclude']) {
    assert.ok(usage.includes(flag), flag);
  }
});

test('register() declares the families a collector names for later beside those of the record read now', (t) => {
  const dir = withExtraCollector(t);
  // The copy loads the native modules the checkout has: its build, or the
  // prebuilt binaries (what the tests of other runtimes and processors use).
  for (const entry of ['build', 'prebuilds']) {
    if (fs.existsSync(path.join(ROOT, entry))) fs.symlinkSync(path.join(ROOT, entry), path.join(dir, entry));
  }
  const prometheus = require(path.join(dir, 'lib/exporters/prometheus/index.js'));
  const { Registry } = require('prom-client');
  const names = prometheus.register(new Registry(), { collect: ['zzextra', 'uname'] });
  assert.deepEqual(names, ['node_aaextra_info', 'node_scrape_collector_duration_seconds', 'node_scrape_collector_success', 'node_uname_info', 'node_zzextra_later']);
});

test('the counters groups are the native layout\'s, and the default ones those readCounters() reads when given none', () => {
  const { NAMES, DEFAULTS } = require('../../lib/counters/groups.js');
  const { readCounters } = require('../../lib/counters/index.js');
  const groupsOf = (record) => Object.keys(record).filter((k) => k !== 'failures' && k !== 'durations');
  assert.deepEqual(groupsOf(readCounters(NAMES)), NAMES);
  assert.deepEqual(groupsOf(readCounters()), DEFAULTS);
  assert.ok(NAMES.includes('processes') && !DEFAULTS.includes('processes'));
  for (const name of NAMES) assert.deepEqual(groupsOf(readCounters([name])), [name], name);
  // Every collector writes from one of them.
  const { COLLECTORS } = require('../../lib/exporters/prometheus/collector-list.js');
  for (const c of COLLECTORS) assert.ok(NAMES.includes(c.group), `${c.name}: ${c.group}`);
  assert.deepEqual(COLLECTORS.map((c) => c.name), fs.readdirSync(path.join(ROOT, 'lib/exporters/prometheus/collectors')).map((f) => f.replace(/\.js$/, '')).sort());
});

test('what the chosen collectors will not report of one reading is not read by the next', (t) => {
  const counters = require('../../lib/counters/index.js');
  const real = counters.readCounters;
  const asked = [];
  const record = {
    filesystems: [
      { device: '/dev/sda1', mountPoint: '/', fsType: 'ext4', readOnly: false },
      { device: 'proc', mountPoint: '/proc', fsType: 'proc', readOnly: false },
      { device: 'overlay', mountPoint: '/srv', fsType: 'overlay', readOnly: false },
      // Mounted over by a kept file system: its statvfs is the kept one's.
      { device: 'overlay', mountPoint: '/data', fsType: 'overlay', readOnly: false },
      { device: '/dev/sdb1', mountPoint: '/data', fsType: 'xfs', readOnly: false },
    ],
    network: [{ device: 'lo' }, { device: 'eth0' }],
    disks: [{ device: 'sda' }, { device: 'loop0' }],
  };
  counters.readCounters = (groups, options) => {
    asked.push(options);
    const read = { failures: [], durations: {} };
    for (const g of groups) if (record[g] !== undefined) read[g] = record[g];
    return read;
  };
  t.after(() => (counters.readCounters = real));
  const { scraper } = require('../../lib/exporters/prometheus/index.js');
  const cases = [
    // the scrape's choice, what the second reading is told not to read
    [[], { unaskedMounts: ['/proc', '/srv'], unreadInterfaces: [], undescribedDevices: ['loop0'] }],
    [['netdev'], { unreadInterfaces: ['lo', 'eth0'] }],
    [['netclass', 'filesystem'], { unaskedMounts: ['/proc', '/srv'], unreadInterfaces: [] }],
  ];
  for (const [choice, second] of cases) {
    asked.length = 0;
    const s = scraper({ netClassDevicesExclude: null }).choose(choice);
    s.read();
    s.read();
    assert.equal(asked[0].unaskedMounts, undefined, `${choice}: the first reading reads everything`);
    assert.deepEqual({ ...asked[1] }, second, `${choice}`);
  }
  // An option of the caller's changes what is read.
  asked.length = 0;
  const s = scraper({ netClassDevicesExclude: /^lo$/, mountPointsExclude: null, fsTypesExclude: null });
  s.read();
  s.read();
  assert.deepEqual(asked[1], { unaskedMounts: [], unreadInterfaces: ['lo'], undescribedDevices: ['loop0'] });
});

test('the root option reads the kernel files under a directory, as the node exporter\'s --path flags do', async () => {
  const { metrics } = require('../../lib/exporters/prometheus/index.js');
  const tree = path.join(__dirname, '..', 'fixtures', 'counters-host');
  for (const synchronous of [true, false]) {
    const { families } = parseExposition(await metrics({ root: tree, collect: ['stat', 'netdev'], synchronous }));
    assert.deepEqual(families.get('node_context_switches_total').samples, [{ labels: {}, value: 777777 }]);
    assert.deepEqual(
      families.get('node_network_receive_bytes_total').samples.map((s) => [s.labels.device, s.value]),
      [['eth0', 201]],
    );
  }
  await assert.rejects(metrics({ root: 'relative/dir' }), /options.root must be an absolute path/);
});
