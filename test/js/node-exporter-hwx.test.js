'use strict';

// The dmi, tapestats and rapl collectors against Debian's node exporter 1.5,
// on fixture trees both read (this machine has none of these sources): the
// same family names, types, series and values; the differences we keep are
// asserted as such.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { prometheusBinaries, prometheusMissing, parseExposition, spawnServer, stopServer, stopAllServers, freePort, waitForOutput } =
  require('./exposition.js');
const prometheus = require('../../lib/exporters/prometheus');

const binaries = prometheusBinaries();
const skip = !binaries && prometheusMissing();

const SERVER = path.join(__dirname, '..', 'fixtures', 'server-storage');
const LAPTOP = path.join(__dirname, '..', 'fixtures', 'laptop-sensors');
// The families of the process and of the exporters themselves.
const OWN = /^(go_|process_|promhttp_|node_exporter_build_info|node_scrape_collector_)/;

test.after(() => stopAllServers());

// One scrape of the node exporter on a free loopback port, reading `tree`
// with `collectors`; stopped by its pid whatever happens.
async function reference(tree, collectors, extra = []) {
  const port = await freePort();
  const child = spawnServer(binaries.nodeExporter, [
    `--web.listen-address=127.0.0.1:${port}`,
    '--collector.disable-defaults',
    `--path.procfs=${tree}/proc`,
    `--path.sysfs=${tree}/sys`,
    `--path.rootfs=${tree}`,
    ...collectors.map((c) => `--collector.${c}`),
    ...extra,
  ]);
  try {
    await waitForOutput(child, /Listening on/);
    const res = await fetch(`http://127.0.0.1:${port}/metrics`);
    assert.equal(res.status, 200);
    return await res.text();
  } finally {
    await stopServer(child);
  }
}

// name -> { type, series: Map(labels in name order -> value) }, less the
// exporters' own families.
function families(text) {
  const out = new Map();
  for (const [name, f] of parseExposition(text).families) {
    if (OWN.test(name)) continue;
    const series = new Map();
    for (const s of f.samples) {
      const labels = Object.entries(s.labels).sort(([a], [b]) => (a < b ? -1 : 1));
      series.set(JSON.stringify(labels), s.value);
    }
    out.set(name, { type: f.type, series });
  }
  return out;
}

function successes(text) {
  const f = parseExposition(text).families.get('node_scrape_collector_success');
  return Object.fromEntries((f?.samples ?? []).map((s) => [s.labels.collector, s.value]));
}

function assertSameFamilies(ours, theirs) {
  assert.deepEqual([...ours.keys()].sort(), [...theirs.keys()].sort(), 'the same families');
  for (const [name, f] of theirs) {
    const mine = ours.get(name);
    assert.equal(mine.type, f.type, `${name}: type`);
    assert.deepEqual(new Map([...mine.series].sort()), new Map([...f.series].sort()), `${name}: series and values`);
  }
}

// A copy of `files` of `from` (paths under it) in a scratch tree, with
// `texts` written over them (null: the file removed).
function scratchTree(from, files, texts) {
  const tree = fs.mkdtempSync(path.join(os.tmpdir(), 'hwx-'));
  for (const f of files) fs.cpSync(path.join(from, f), path.join(tree, f), { recursive: true });
  for (const [f, text] of Object.entries(texts)) {
    if (text === null) fs.rmSync(path.join(tree, f));
    else fs.writeFileSync(path.join(tree, f), text);
  }
  return tree;
}

test('dmi: node_dmi_info of a server as the node exporter writes it', { skip, timeout: 60_000 }, async () => {
  const theirs = await reference(SERVER, ['dmi']);
  const ours = await prometheus.metrics({ root: SERVER, collect: ['dmi'] });
  const expected = families(theirs);
  assertSameFamilies(families(ours), expected);
  const [labels] = [...expected.get('node_dmi_info').series.keys()].map((k) => Object.fromEntries(JSON.parse(k)));
  assert.equal(labels.system_vendor, 'Supermicro');
  assert.equal(labels.product_serial, 'S391234X1234567');
  assert.equal('chassis_type' in labels, false);
  assert.deepEqual(successes(ours), { dmi: 1 });
  assert.deepEqual(successes(theirs), { dmi: 1 });
});

test('dmi: a blank attribute is an empty label, a missing one no label', { skip, timeout: 60_000 }, async (t) => {
  const tree = scratchTree(SERVER, ['sys/class/dmi'], {
    'sys/class/dmi/id/board_asset_tag': ' \n',
    'sys/class/dmi/id/product_serial': null,
    'sys/class/dmi/id/product_uuid': null,
  });
  t.after(() => fs.rmSync(tree, { recursive: true, force: true }));
  const theirs = families(await reference(tree, ['dmi']));
  const ours = families(await prometheus.metrics({ root: tree, collect: ['dmi'] }));
  assertSameFamilies(ours, theirs);
  const labels = Object.fromEntries(JSON.parse([...ours.get('node_dmi_info').series.keys()][0]));
  assert.equal(labels.board_asset_tag, '');
  assert.equal('product_serial' in labels || 'product_uuid' in labels, false);
});

test('tapestats: each st<N> drive, not its other modes, as the node exporter writes them', { skip, timeout: 60_000 }, async () => {
  // [our options, the node exporter's flags, the drives written].
  const cases = [
    [{}, [], ['st0', 'st1']],
    [{ tapestatsIgnoredDevices: /^st1$/ }, ['--collector.tapestats.ignored-devices=^st1$'], ['st0']],
  ];
  for (const [options, flags, drives] of cases) {
    const theirs = families(await reference(SERVER, ['tapestats'], flags));
    const ours = families(await prometheus.metrics({ root: SERVER, collect: ['tapestats'], ...options }));
    assertSameFamilies(ours, theirs);
    assert.equal(ours.size, 10);
    const written = [...ours.get('node_tape_io_now').series.keys()].map((k) => Object.fromEntries(JSON.parse(k)).device);
    assert.deepEqual(written.sort(), drives);
  }
});

test('rapl: the zones of a laptop, by name and with the zone label, as the node exporter writes them', { skip, timeout: 60_000 }, async () => {
  // [our options, the node exporter's flags, the families written].
  const cases = [
    [{}, [], ['node_rapl_core_joules_total', 'node_rapl_dram_joules_total', 'node_rapl_package_joules_total', 'node_rapl_psys_joules_total', 'node_rapl_uncore_joules_total']],
    [{ raplEnableZoneLabel: true }, ['--collector.rapl.enable-zone-label'], ['node_rapl_joules_total']],
  ];
  for (const [options, flags, names] of cases) {
    const theirs = families(await reference(LAPTOP, ['rapl'], flags));
    const ours = families(await prometheus.metrics({ root: LAPTOP, collect: ['rapl'], ...options }));
    assertSameFamilies(ours, theirs);
    assert.deepEqual([...ours.keys()].sort(), names);
  }
});

test('rapl: two packages, each zone name indexed in turn', { skip, timeout: 60_000 }, async (t) => {
  const tree = fs.mkdtempSync(path.join(os.tmpdir(), 'hwx-'));
  t.after(() => fs.rmSync(tree, { recursive: true, force: true }));
  // [directory, name, energy_uj].
  const zones = [
    ['intel-rapl:0', 'package-0', '1000'], ['intel-rapl:0:0', 'core', '2000'], ['intel-rapl:1', 'package-1', '3000'],
    ['intel-rapl:1:0', 'core', '4000'], ['intel-rapl:1:1', 'dram', '5000'],
  ];
  for (const [dir, name, uj] of zones) {
    const zone = path.join(tree, 'sys/class/powercap', dir);
    fs.mkdirSync(zone, { recursive: true });
    fs.writeFileSync(path.join(zone, 'name'), `${name}\n`);
    fs.writeFileSync(path.join(zone, 'energy_uj'), `${uj}\n`);
    // The node exporter fails the collector without it.
    fs.writeFileSync(path.join(zone, 'max_energy_range_uj'), '262143328850\n');
  }
  const theirs = families(await reference(tree, ['rapl']));
  const ours = families(await prometheus.metrics({ root: tree, collect: ['rapl'] }));
  assertSameFamilies(ours, theirs);
  const core = [...ours.get('node_rapl_core_joules_total').series].map(([k, v]) => [Object.fromEntries(JSON.parse(k)).index, v]);
  assert.deepEqual(core.sort(), [['0', 0.002], ['1', 0.004]]);
});

// [collector, its source].
const SOURCES = [['dmi', '/sys/class/dmi/id'], ['tapestats', '/sys/class/scsi_tape'], ['rapl', '/sys/class/powercap']];

test('on this machine, without their sources, the collectors succeed with no family', { skip, timeout: 60_000 }, async (t) => {
  if (SOURCES.some(([, p]) => fs.existsSync(p))) {
    t.skip('this machine has one of the sources; the fixture tests cover the families');
    return;
  }
  const names = SOURCES.map(([c]) => c);
  const port = await freePort();
  const child = spawnServer(binaries.nodeExporter, [
    `--web.listen-address=127.0.0.1:${port}`, '--collector.disable-defaults', ...names.map((c) => `--collector.${c}`),
  ]);
  let theirs;
  try {
    await waitForOutput(child, /Listening on/);
    theirs = await (await fetch(`http://127.0.0.1:${port}/metrics`)).text();
  } finally {
    await stopServer(child);
  }
  const ours = await prometheus.metrics({ collect: names });
  assert.equal(families(ours).size, 0);
  assertSameFamilies(families(ours), families(theirs));
  // Nothing to report is no failure here; the node exporter reports it as
  // a failed scrape.
  assert.deepEqual(successes(ours), Object.fromEntries(names.map((c) => [c, 1])));
  assert.deepEqual(successes(theirs), Object.fromEntries(names.map((c) => [c, 0])));
});
