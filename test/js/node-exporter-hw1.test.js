'use strict';

// The hwmon, thermal_zone, cpufreq, powersupplyclass and schedstat
// collectors against Debian's node exporter 1.5: both read the same sysfs
// and procfs trees (fixtures made as a laptop has them, and this machine's
// own), and must write the same families, types, series and values, but
// for the differences listed in DIFFERENCES.

const test = require('node:test');
const assert = require('node:assert/strict');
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
const COLLECTORS = ['hwmon', 'thermal_zone', 'cpufreq', 'powersupplyclass', 'schedstat'];
const FIXTURES = path.join(__dirname, '..', 'fixtures');

test.after(stopAllServers);

// The node exporter's exposition of `collectors` over the tree `root`
// (the machine's own when null), with `flags`; stopped before this returns.
async function nodeExporter(root, collectors, flags = []) {
  const port = await freePort();
  const paths = root === null ? [] : [`--path.sysfs=${root}/sys`, `--path.procfs=${root}/proc`, `--path.rootfs=${root}`];
  const child = spawnServer(binaries.nodeExporter, [
    `--web.listen-address=127.0.0.1:${port}`,
    '--collector.disable-defaults',
    ...collectors.map((c) => `--collector.${c}`),
    ...paths,
    ...flags,
  ]);
  try {
    await waitForOutput(child, /Listening on/);
    const response = await fetch(`http://127.0.0.1:${port}/metrics`);
    return await response.text();
  } finally {
    await stopServer(child);
  }
}

// Families (name -> type) and series (text -> value) of an exposition, but
// for the exporter's own families and the durations, which differ by nature.
function comparable(text) {
  const { families, series } = parseExposition(text);
  const own = (name) => /^(go_|process_|promhttp_|node_exporter_build_info|node_scrape_collector_duration_seconds)/.test(name);
  return {
    families: new Map([...families].filter(([name, f]) => !own(name) && f.samples.length > 0).map(([name, f]) => [name, f.type])),
    series: new Map([...series].filter(([key]) => !own(key))),
  };
}

// Where the node exporter 1.5 is wrong, what it writes made what we write
// (docs/API.md lists these):
// - an alarm other than "alarm" itself (temp1_crit_alarm, in0_max_alarm)
//   is a flag, 0 or 1; it writes node_hwmon_temp_crit_alarm_celsius, the
//   flag multiplied by 0.001 as if it were millidegrees;
// - humidity*_input is in milli-percent; it multiplies by 1e-6, which is
//   neither percent nor a ratio; we write the ratio (x 1e-5);
// - a collector whose source the machine lacks (no sys/class/hwmon, a kernel
//   without /proc/schedstat) has nothing to report, which it marks as a
//   failure.
function corrected(reference, { absent = [] } = {}) {
  const families = new Map();
  for (const [name, type] of reference.families) {
    const alarm = /^(node_hwmon_\w+_alarm)_(celsius|volts|amps|watt)$/.exec(name);
    families.set(alarm ? alarm[1] : name, type);
  }
  const series = new Map();
  for (const [key, value] of reference.series) {
    const alarm = /^(node_hwmon_\w+_alarm)_(celsius|volts|amps|watt)(\{.*)$/.exec(key);
    if (alarm) series.set(alarm[1] + alarm[3], Math.round(value * 1000));
    else if (key.startsWith('node_hwmon_humidity{')) series.set(key, value * 10);
    else series.set(key, value);
  }
  for (const collector of absent) {
    const key = `node_scrape_collector_success{collector="${collector}"}`;
    assert.equal(series.get(key), 0, `the node exporter marks ${collector} failed`);
    series.set(key, 1);
  }
  return { families, series };
}

function assertSame(ours, reference) {
  assert.deepEqual([...ours.families].sort(), [...reference.families].sort(), 'families and types');
  assert.deepEqual([...ours.series.keys()].sort(), [...reference.series.keys()].sort(), 'series');
  for (const [key, value] of reference.series) {
    // Values agree to the last bit but for the ×10 of humidity.
    if (key.startsWith('node_hwmon_humidity{')) assert.ok(Math.abs(ours.series.get(key) - value) < 1e-12, key);
    else assert.equal(ours.series.get(key), value, key);
  }
}

const TREES = [
  // Every collector's source, as a laptop with a graphics card has it.
  { tree: 'laptop-sensors', collectors: COLLECTORS },
  // A driver that keeps its sensor files beside the device, a chip with
  // neither a device nor a name.
  { tree: 'hwmon-older-driver', collectors: ['hwmon'] },
];

for (const { tree, collectors } of TREES) {
  test(`${tree}: the same families and series as the node exporter`, { skip, timeout: 30_000 }, async () => {
    const root = path.join(FIXTURES, tree);
    const reference = comparable(await nodeExporter(root, collectors));
    const ours = comparable(await prometheus.metrics({ root, collect: collectors }));
    assert.ok(ours.series.size > 20 || tree !== 'laptop-sensors', 'the fixture gives figures');
    assertSame(ours, corrected(reference));
  });
}

test('the differences from the node exporter are the listed ones, no more', { skip, timeout: 30_000 }, async () => {
  const root = path.join(FIXTURES, 'laptop-sensors');
  const reference = comparable(await nodeExporter(root, ['hwmon'])).series;
  const ours = comparable(await prometheus.metrics({ root, collect: ['hwmon'] })).series;
  const chip = '{chip="platform_coretemp_0",sensor="temp2"}';
  assert.equal(reference.get(`node_hwmon_temp_crit_alarm_celsius${chip}`), 0.001);
  assert.equal(ours.get(`node_hwmon_temp_crit_alarm${chip}`), 1);
  assert.equal(ours.has(`node_hwmon_temp_crit_alarm_celsius${chip}`), false);
  const humidity = 'node_hwmon_humidity{chip="0000:00:01_0_0000:01:00_0",sensor="humidity1"}';
  assert.equal(reference.get(humidity), 0.045);  // humidity1_input 45000: 45 %
  assert.equal(ours.get(humidity), 0.45);
});

test('powersupply.ignored-supplies: the same supplies left out', { skip, timeout: 30_000 }, async () => {
  const root = path.join(FIXTURES, 'laptop-sensors');
  const reference = comparable(await nodeExporter(root, ['powersupplyclass'], ['--collector.powersupply.ignored-supplies=^(BAT|ucsi)']));
  const ours = comparable(await prometheus.metrics({ root, collect: ['powersupplyclass'], powerSupplyIgnored: /^(BAT|ucsi)/ }));
  assert.deepEqual([...ours.series.keys()].filter((k) => k.startsWith('node_power')).sort(), [
    'node_power_supply_info{power_supply="AC",type="Mains"}',
    'node_power_supply_online{power_supply="AC"}',
  ]);
  assertSame(ours, corrected(reference));
});

test("this machine: the same series as the node exporter's", { skip, timeout: 30_000 }, async () => {
  const fs = require('node:fs');
  // Collectors whose source the machine lacks: the node exporter fails them.
  const absent = [];
  if (!fs.existsSync('/sys/class/hwmon')) absent.push('hwmon');
  if (!fs.existsSync('/proc/schedstat')) absent.push('schedstat');
  const reference = comparable(await nodeExporter(null, COLLECTORS));
  const ours = comparable(await prometheus.metrics({ collect: COLLECTORS }));
  // schedstat's counters move between the two readings; the rest are
  // constants of the hardware or change too slowly to matter here.
  const moving = (key) => key.startsWith('node_schedstat_') || /^node_(hwmon|thermal_zone|cpu_scaling_frequency|cpu_frequency|power_supply)_/.test(key);
  const fixed = (m) => ({ families: m.families, series: new Map([...m.series].filter(([k]) => !moving(k))) });
  assertSame(fixed(ours), fixed(corrected(reference, { absent })));
  assert.deepEqual([...ours.series.keys()].sort(), [...corrected(reference, { absent }).series.keys()].sort());
});

test('a file that cannot be read fails the node exporter\'s whole collector, ours leaves out only its figure', { skip, timeout: 30_000 }, async (t) => {
  const fs = require('node:fs');
  const os = require('node:os');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'hw1-unreadable-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const write = (file, text) => {
    fs.mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
    fs.writeFileSync(path.join(root, file), text);
  };
  write('sys/class/thermal/thermal_zone0/type', 'acpitz\n');
  write('sys/class/thermal/thermal_zone0/temp', '27800\n');
  write('sys/class/thermal/thermal_zone0/policy', 'step_wise\n');
  write('sys/class/thermal/thermal_zone1/type', 'pch_skylake\n');
  write('sys/class/thermal/thermal_zone1/policy', 'step_wise\n');
  fs.mkdirSync(path.join(root, 'sys/class/thermal/thermal_zone1/temp'));  // a read fails
  // A policy without scaling_setspeed (drivers that set the clock themselves).
  for (const [file, text] of [['scaling_cur_freq', '800000'], ['scaling_max_freq', '3000000'], ['scaling_min_freq', '800000'],
    ['cpuinfo_max_freq', '3000000'], ['cpuinfo_min_freq', '800000'], ['scaling_governor', 'schedutil']]) {
    write(`sys/devices/system/cpu/cpu0/cpufreq/${file}`, `${text}\n`);
  }
  const reference = comparable(await nodeExporter(root, ['thermal_zone', 'cpufreq'])).series;
  const ours = comparable(await prometheus.metrics({ root, collect: ['thermal_zone', 'cpufreq'] })).series;
  assert.deepEqual([...reference.keys()].sort(), [
    'node_scrape_collector_success{collector="cpufreq"}',
    'node_scrape_collector_success{collector="thermal_zone"}',
  ]);
  assert.equal(reference.get('node_scrape_collector_success{collector="thermal_zone"}'), 0);
  assert.equal(reference.get('node_scrape_collector_success{collector="cpufreq"}'), 0);
  assert.equal(ours.get('node_scrape_collector_success{collector="thermal_zone"}'), 1);
  assert.equal(ours.get('node_scrape_collector_success{collector="cpufreq"}'), 1);
  assert.equal(ours.get('node_thermal_zone_temp{type="acpitz",zone="0"}'), 27.8);
  assert.equal([...ours.keys()].some((k) => k.includes('zone="1"')), false);
  assert.equal(ours.get('node_cpu_scaling_frequency_hertz{cpu="0"}'), 800000000);
  assert.equal(ours.get('node_cpu_frequency_max_hertz{cpu="0"}'), 3000000000);
});
