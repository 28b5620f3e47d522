'use strict';

// The netclass, netdev, time, timex, os, selinux and stat collectors against
// Debian's node exporter 1.5 restricted to them: on this machine, and on
// fixture trees both read (`root` against --path.*). The same family names
// and types, the same series; constants equal, counters between two readings
// of the reference taken before and after ours.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const { parseExposition, prometheusBinaries, prometheusMissing, spawnServer, stopServer, freePort } = require('./exposition.js');
const { metrics } = require('../../lib/exporters/prometheus');

const binaries = prometheusBinaries();
const skip = !binaries && prometheusMissing();
const FIXTURES = path.join(__dirname, '..', 'fixtures');

// The node exporter's own families and those every scrape has: not ours to compare.
const THEIRS = /^(go_|process_|promhttp_|node_exporter_build_info$|node_scrape_collector_)/;

function families(text) {
  const { families: all } = parseExposition(text);
  for (const name of [...all.keys()]) if (THEIRS.test(name)) all.delete(name);
  return all;
}

const seriesKey = (name, labels) =>
  `${name}{${Object.keys(labels).sort().map((k) => `${k}=${JSON.stringify(labels[k])}`).join(',')}}`;

function series(fams) {
  const out = new Map();
  for (const [name, f] of fams) for (const s of f.samples) out.set(seriesKey(name, s.labels), { type: f.type, value: s.value });
  return out;
}

// Starts the node exporter with `args`, reads it, calls `ours()` and reads
// it again; stopped by its pid on every path.
async function sideBySide(args, ours) {
  const port = await freePort();
  const child = spawnServer(binaries.nodeExporter, [`--web.listen-address=127.0.0.1:${port}`, '--collector.disable-defaults', ...args]);
  try {
    const url = `http://127.0.0.1:${port}/metrics`;
    let before;
    for (let i = 0; ; i++) {
      try {
        before = await (await fetch(url)).text();
        break;
      } catch (err) {
        if (i >= 100 || child.exitCode !== null) throw new Error(`the node exporter did not answer: ${child.output}`);
        await new Promise((r) => setTimeout(r, 50));
      }
    }
    const mine = await ours();
    const after = await (await fetch(url)).text();
    return { before: families(before), mine: families(mine), after: families(after) };
  } finally {
    await stopServer(child);
  }
}

// The comparison: `moving` names the gauges that may change between
// readings (checked to lie between the reference's two readings, or only
// present when null), counters always lie between; every other value is
// equal. `differ` lists deliberate differences: series key -> our value.
function compare({ before, mine, after }, { moving = {}, differ = {} } = {}) {
  const names = (f) => [...f.keys()].sort();
  assert.deepEqual(names(mine), names(before), 'the same families');
  for (const [name, f] of mine) assert.equal(f.type, before.get(name).type, `${name}: the same type`);
  const a = series(before);
  const b = series(mine);
  const c = series(after);
  assert.deepEqual([...b.keys()].sort(), [...a.keys()].sort(), 'the same series');
  for (const [key, { type, value }] of b) {
    const name = key.slice(0, key.indexOf('{'));
    if (key in differ) {
      assert.equal(value, differ[key], `${key}: ours`);
      continue;
    }
    const lo = Math.min(a.get(key).value, c.get(key)?.value ?? Infinity);
    const hi = Math.max(a.get(key).value, c.get(key)?.value ?? -Infinity);
    if (type === 'counter' || name in moving) {
      if (moving[name] === null) continue;
      const slack = moving[name] ?? 0;
      assert.ok(value >= lo - slack && value <= hi + slack, `${key}: ${value} between ${lo} and ${hi}`);
    } else {
      assert.equal(value, a.get(key).value, `${key}: equal`);
    }
  }
}

const ours = (options) => () => metrics(options);

test('netclass and netdev on this machine, the invalid speed written and ignored', { skip, timeout: 60_000 }, async (t) => {
  await t.test('by default', async () => {
    const run = await sideBySide(['--collector.netclass', '--collector.netdev'], ours({ collect: ['netclass', 'netdev'] }));
    // The families this machine's interfaces have.
    for (const name of ['node_network_info', 'node_network_flags', 'node_network_iface_id', 'node_network_receive_nohandler_total']) {
      assert.ok(run.mine.has(name), name);
    }
    compare(run);
  });
  await t.test('--collector.netclass.ignore-invalid-speed', async () => {
    const run = await sideBySide(
      ['--collector.netclass', '--collector.netclass.ignore-invalid-speed'],
      ours({ collect: ['netclass'], netClassIgnoreInvalidSpeed: true }),
    );
    compare(run);
  });
});

test('time, timex, os, selinux and stat with softirqs on this machine', { skip, timeout: 60_000 }, async () => {
  const run = await sideBySide(
    ['--collector.time', '--collector.timex', '--collector.os', '--collector.selinux', '--collector.stat', '--collector.stat.softirq'],
    ours({ collect: ['time', 'timex', 'os', 'selinux', 'stat'], statSoftirq: true }),
  );
  for (const name of ['node_softirqs_total', 'node_timex_tick_seconds', 'node_os_info', 'node_selinux_enabled', 'node_time_zone_offset_seconds']) {
    assert.ok(run.mine.has(name), name);
  }
  compare(run, {
    moving: {
      node_time_seconds: 0,
      node_procs_running: null,
      node_procs_blocked: null,
      // The clock's error bounds grow between adjustments; the offset moves.
      node_timex_maxerror_seconds: 0,
      node_timex_estimated_error_seconds: 0,
      node_timex_offset_seconds: 0,
      node_timex_frequency_adjustment_ratio: 0,
    },
  });
});

test('netclass from a tree: each kind of interface, every attribute', { skip, timeout: 60_000 }, async () => {
  const root = path.join(FIXTURES, 'netclass-ethernet-loopback-down-and-virtual');
  const run = await sideBySide(
    ['--collector.netclass', `--path.sysfs=${root}/sys`, `--path.procfs=${root}/proc`, `--path.rootfs=${root}`],
    ours({ root, collect: ['netclass'] }),
  );
  const s = series(run.mine);
  assert.equal(s.get('node_network_speed_bytes{device="veth0"}').value, -125000);
  assert.equal(s.get('node_network_flags{device="veth0"}').value, 0x11003);
  assert.equal(s.has('node_network_carrier{device="ifb0"}'), false);
  compare(run);
});

test('time from a tree: two clock source devices', { skip, timeout: 60_000 }, async () => {
  const root = path.join(FIXTURES, 'clocksource-tsc-and-hpet');
  const run = await sideBySide(['--collector.time', `--path.sysfs=${root}/sys`], ours({ root, collect: ['time'] }));
  const s = series(run.mine);
  assert.ok(s.has('node_time_clocksource_available_info{clocksource="acpi_pm",device="0"}'));
  assert.ok(s.has('node_time_clocksource_current_info{clocksource="hpet",device="1"}'));
  compare(run, { moving: { node_time_seconds: 0 } });
});

// A bare value's backslashes escape the next character, as the shell reads
// the file (os-release(5)); the node exporter 1.5 keeps them. Ours reads
// BUILD_ID=2023\-04\-11 as "2023-04-11".
test('os from trees: os-release in /etc, only in /usr/lib, and without a version', { skip, timeout: 60_000 }, async (t) => {
  for (const fixture of ['ubuntu-22.04', 'os-release-in-usr-lib', 'rolling-release']) {
    await t.test(fixture, async () => {
      const root = path.join(FIXTURES, fixture);
      const run = await sideBySide(['--collector.os', `--path.rootfs=${root}`], ours({ root, collect: ['os'] }));
      assert.ok(run.mine.has('node_os_info'));
      if (fixture === 'os-release-in-usr-lib') {
        const theirs = [...series(run.before).keys()].find((k) => k.startsWith('node_os_info'));
        assert.match(theirs, /build_id="2023\\\\-04\\\\-11"/);
        const info = run.mine.get('node_os_info').samples[0];
        assert.equal(info.labels.build_id, '2023-04-11');
        // The rest alike, the build identifier aside.
        info.labels.build_id = '2023\\-04\\-11';
        run.before.get('node_os_info').samples[0].labels.build_id = '2023\\-04\\-11';
        run.after.get('node_os_info').samples[0].labels.build_id = '2023\\-04\\-11';
      }
      compare(run);
    });
  }
});

// SELinux as a tree shows it: the node exporter reads the running system's
// whatever --path.* says, so these families are checked on their own.
test('selinux from a tree: enforcing now, permissive at boot; timex and os without a source write nothing', { timeout: 30_000 }, async () => {
  const root = path.join(FIXTURES, 'selinux-enforcing-configured-permissive');
  const { series: s } = parseExposition(await metrics({ root, collect: ['selinux', 'os'] }));
  assert.equal(s.get('node_selinux_enabled'), 1);
  assert.equal(s.get('node_selinux_current_mode'), 1);
  assert.equal(s.get('node_selinux_config_mode'), 0);
  // The tree has no os-release: no family, and no failure.
  assert.equal([...s.keys()].some((k) => k.startsWith('node_os_')), false);
  assert.equal(s.get('node_scrape_collector_success{collector="os"}'), 1);

  const { render } = require('../../lib/exporters/prometheus');
  const text = render({ timex: null, failures: [{ group: 'timex', code: 'EPERM', path: 'adjtimex' }] }, { process: false });
  const { series: r } = parseExposition(text);
  assert.equal([...r.keys()].some((k) => k.startsWith('node_timex_')), false);
  assert.equal(r.get('node_scrape_collector_success{collector="timex"}'), 0);
});
