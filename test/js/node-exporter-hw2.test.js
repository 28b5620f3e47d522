'use strict';

// The edac, mdadm, nvme, infiniband, bonding and textfile collectors against
// Debian's node exporter 1.5: on a fixture tree of a storage server that
// both read (this machine has none of these sources), on this machine, and
// on a directory of good and bad text files. The same family names, types,
// series and values; the differences we keep are asserted as such.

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

const TREE = path.join(__dirname, '..', 'fixtures', 'server-storage');
const HARDWARE = ['edac', 'mdadm', 'nvme', 'infiniband', 'bonding'];
// The families of the process and of the exporters themselves.
const OWN = /^(go_|process_|promhttp_|node_exporter_build_info|node_scrape_collector_)/;

test.after(() => stopAllServers());

// The node exporter on a free loopback port with `args`; the text of one
// scrape, the exporter stopped by its pid whatever happens.
async function reference(args) {
  const port = await freePort();
  const child = spawnServer(binaries.nodeExporter, [`--web.listen-address=127.0.0.1:${port}`, '--collector.disable-defaults', ...args]);
  try {
    await waitForOutput(child, /Listening on/);
    const res = await fetch(`http://127.0.0.1:${port}/metrics`);
    assert.equal(res.status, 200);
    return await res.text();
  } finally {
    await stopServer(child);
  }
}

// An exposition's families less the exporters' own: name -> { type, help,
// series: Map(key -> value) }, a series' key its name and labels in order of
// label name, whatever order they were written in.
function families(text) {
  const out = new Map();
  for (const [name, f] of parseExposition(text).families) {
    if (OWN.test(name)) continue;
    const series = new Map();
    for (const s of f.samples) {
      const labels = Object.entries(s.labels).sort(([a], [b]) => (a < b ? -1 : 1));
      series.set(JSON.stringify(labels), s.value);
    }
    out.set(name, { type: f.type, help: f.help, series });
  }
  return out;
}

// The node_scrape_collector_success of each collector.
function successes(text) {
  const f = parseExposition(text).families.get('node_scrape_collector_success');
  return Object.fromEntries((f?.samples ?? []).map((s) => [s.labels.collector, s.value]));
}

function assertSameFamilies(ours, theirs, { help = false } = {}) {
  assert.deepEqual([...ours.keys()].sort(), [...theirs.keys()].sort(), 'the same families');
  for (const [name, f] of theirs) {
    const mine = ours.get(name);
    assert.equal(mine.type, f.type, `${name}: type`);
    if (help) assert.equal(mine.help, f.help, `${name}: help`);
    assert.deepEqual(new Map([...mine.series].sort()), new Map([...f.series].sort()), `${name}: series and values`);
  }
}

test('the hardware collectors on a storage server fixture write what the node exporter writes', { skip, timeout: 60_000 }, async () => {
  const theirs = await reference([
    `--path.procfs=${TREE}/proc`,
    `--path.sysfs=${TREE}/sys`,
    `--path.rootfs=${TREE}`,
    ...HARDWARE.map((c) => `--collector.${c}`),
  ]);
  const ours = await prometheus.metrics({ root: TREE, collect: HARDWARE });
  const expected = families(theirs);
  assertSameFamilies(families(ours), expected);
  // Each collector wrote something, so none of them passes by being empty.
  for (const prefix of ['node_edac_', 'node_md_', 'node_nvme_', 'node_infiniband_', 'node_bonding_']) {
    assert.ok([...expected.keys()].some((n) => n.startsWith(prefix)), `${prefix}* in the reference`);
  }
  assert.deepEqual(successes(ours), successes(theirs));
  assert.deepEqual(Object.values(successes(ours)), [1, 1, 1, 1, 1]);
});

test('on this machine, without any of their sources, the collectors write no family and succeed', { skip, timeout: 60_000 }, async (t) => {
  const present = ['/sys/devices/system/edac/mc', '/proc/mdstat', '/sys/class/nvme', '/sys/class/infiniband', '/sys/class/net/bonding_masters'];
  if (present.some((p) => fs.existsSync(p))) {
    t.skip('this machine has one of the sources; the fixture test covers the families');
    return;
  }
  const theirs = await reference(HARDWARE.map((c) => `--collector.${c}`));
  const ours = await prometheus.metrics({ collect: HARDWARE });
  assertSameFamilies(families(ours), families(theirs));
  assert.equal(families(ours).size, 0);
  // A source the machine does not have is no failure here; the node
  // exporter reports "no data" as a failed scrape of all but edac.
  assert.deepEqual(successes(ours), { edac: 1, mdadm: 1, nvme: 1, infiniband: 1, bonding: 1 });
  assert.deepEqual(successes(theirs), { edac: 1, mdadm: 0, nvme: 0, infiniband: 0, bonding: 0 });
});

// Text files, each showing one rule of the format or of the collector:
// [file name, text, accepted by both].
const TEXT_FILES = [
  ['counter.prom', '# HELP jobs_total Jobs run.\n# TYPE jobs_total counter\njobs_total{queue="a"} 3\njobs_total{queue="b",prio="high"} 4\n', true],
  ['no-help.prom', 'plain 1\n# TYPE typed gauge\ntyped 2\n', true],
  ['escapes.prom', '# HELP esc Help with \\\\ and \\n.\nesc{v="a\\"b\\\\c\\nd"} NaN\nesc{v="p"} +Inf\nesc{v="n"} -inf\n', true],
  ['histogram.prom', '# TYPE h histogram\nh_bucket{le="0.50"} 1\nh_bucket{le="0.1"} 0\nh_sum 4.5\nh_count 3\nh_bucket{le="1e6",x="y"} 2\n', true],
  ['summary.prom', '# TYPE s summary\ns{quantile="0.9"} 5\ns{quantile="0.5"} 2\ns_sum 10\ns_count 5.7\n', true],
  ['duplicate.prom', 'dup 1\ndup 2\n', true],
  ['same-family-a.prom', 'shared 1\n', true],
  ['same-family-b.prom', 'shared{a="b"} 2\n', true],
  ['type-clash-a.prom', '# TYPE clash counter\nclash 1\n', true],
  ['type-clash-b.prom', 'clash{a="2"} 2\n', true],
  ['split.prom', 'split 1\nother 2\nsplit{a="b"} 3\n', true],
  ['values.prom', 'v{c="1"} 1e3\nv{c="2"} .5\nv{c="3"} 5.\nv{c="4"} +1\nv{c="5"} Infinity\nv{c="6"} nan\n', true],
  ['spacing.prom', 'trail{a="1",} 1\n  lead 1\nsp   {  a = "1" }\t  2\n\n', true],
  ['comments.prom', '# a comment\n#HELP nospace x\n# HELP\n# TYPE\nc_ok 1\n', true],
  ['help-after-sample.prom', 't2 1\n# HELP t2 help after the sample\n', true],
  ['empty.prom', '', true],
  ['.hidden.prom', 'hidden 1\n', true],
  ['timestamp.prom', 'stamped 1 1700000000000\n', false],
  ['hex.prom', 'hex 0x10\n', false],
  ['underscore.prom', 'us 1_000\n', false],
  ['type-twice.prom', '# TYPE late gauge\nlate 1\n# TYPE late counter\n', false],
  ['help-twice.prom', '# HELP h2 x\nh2 1\n# HELP h2 y\n', false],
  ['duplicate-label.prom', 'lbl{a="1",a="2"} 1\n', false],
  ['no-line-feed.prom', 'noeol 1', false],
  ['crlf.prom', 'crlf 1\r\n', false],
  ['bad-escape.prom', 'e{v="a\\tb"} 1\n', false],
  ['bad-help-escape.prom', '# HELP h3 a \\" quote\nh3 1\n', false],
  ['bad-type.prom', '# TYPE bogus weird\nbogus 1\n', false],
  ['bad-name.prom', '9bad 3\n', false],
  ['trailing-blank.prom', 'tb 1 \n', false],
  ['float-timestamp.prom', 'ft 1 1.5\n', false],
  ['unclosed.prom', 'u{a="1" 1\n', false],
];

function textDirectory(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'textfile-'));
  for (const [name, text] of files) fs.writeFileSync(path.join(dir, name), text);
  // Neither a *.prom file nor readable as one.
  fs.writeFileSync(path.join(dir, 'notes.txt'), 'not_read 1\n');
  return dir;
}

test('the textfile collector reads a directory of good and bad files as the node exporter does', { skip, timeout: 60_000 }, async (t) => {
  const dir = textDirectory(TEXT_FILES);
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const theirs = await reference(['--collector.textfile', `--collector.textfile.directory=${dir}`]);
  const ours = await prometheus.metrics({ collect: ['textfile'], textfileDirectory: dir });
  // Which files each accepted: those with a modification time.
  const accepted = (text) =>
    [...(families(text).get('node_textfile_mtime_seconds')?.series.keys() ?? [])].map((k) => path.basename(JSON.parse(k)[0][1]));
  const expected = TEXT_FILES.filter(([, , ok]) => ok).map(([name]) => name).sort();
  assert.deepEqual(accepted(theirs).sort(), expected, 'the reference accepts the good files only');
  assert.deepEqual(accepted(ours).sort(), expected);
  // The families of the files (help texts too: they are the files' own, or
  // name the files), the mtimes and the error flag.
  const mine = families(ours);
  const reference_ = families(theirs);
  for (const own of ['node_textfile_mtime_seconds', 'node_textfile_scrape_error']) {
    assert.equal(mine.get(own).type, reference_.get(own).type);
    assert.deepEqual(mine.get(own).series, reference_.get(own).series, own);
    mine.get(own).help = reference_.get(own).help;
  }
  assertSameFamilies(mine, reference_, { help: true });
  assert.deepEqual([...mine.get('node_textfile_scrape_error').series.values()], [1]);
});

test('the textfile collector without a directory, with one missing, and with only good files', { skip, timeout: 60_000 }, async (t) => {
  const good = textDirectory(TEXT_FILES.filter(([, , ok]) => ok));
  fs.rmSync(path.join(good, 'notes.txt'));
  t.after(() => fs.rmSync(good, { recursive: true, force: true }));
  const cases = [
    ['no directory', '', 0],
    ['a directory that does not exist', path.join(good, 'nonexistent'), 1],
    ['only good files', good, 0],
  ];
  for (const [what, dir, error] of cases) {
    const theirs = await reference(['--collector.textfile', `--collector.textfile.directory=${dir}`]);
    const ours = await prometheus.metrics({ collect: ['textfile'], textfileDirectory: dir });
    const mine = families(ours);
    const reference_ = families(theirs);
    for (const own of ['node_textfile_mtime_seconds', 'node_textfile_scrape_error']) {
      if (mine.has(own)) mine.get(own).help = reference_.get(own)?.help;
    }
    assertSameFamilies(mine, reference_, { help: true });
    assert.deepEqual([...mine.get('node_textfile_scrape_error').series.values()], [error], what);
  }
});

test('a text file\'s family that a collector writes gives way to the collector', { timeout: 30_000 }, async (t) => {
  // The node exporter keeps whichever of the two its registry meets first,
  // which changes from scrape to scrape; the collector's is kept here.
  const dir = textDirectory([
    ['clash.prom', 'node_edac_correctable_errors_total{controller="9"} 1\n'],
    ['fine.prom', 'fine 1\n'],
  ]);
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const order of [['edac', 'textfile'], ['textfile', 'edac']]) {
    const text = await prometheus.metrics({ root: TREE, collect: order, textfileDirectory: dir });
    const f = families(text);
    assert.deepEqual([...f.get('node_edac_correctable_errors_total').series.keys()], ['[["controller","0"]]', '[["controller","1"]]']);
    assert.equal(f.get('node_edac_correctable_errors_total').type, 'counter');
    assert.deepEqual([...f.get('fine').series.values()], [1]);
    assert.deepEqual([...f.get('node_textfile_scrape_error').series.values()], [0]);
  }
  // prom-client's objects alike.
  const { JsonSink } = require('../../lib/exporters/prometheus/text-format.js');
  const sink = new JsonSink();
  sink.family('x', 'untyped', 'From a file.', { yields: true });
  sink.sample(1, sink.NO_LABELS);
  sink.family('x', 'gauge', 'A collector\'s.');
  sink.sample(2, sink.NO_LABELS);
  sink.family('x', 'untyped', 'From a file.', { yields: true });
  sink.sample(3, sink.NO_LABELS);
  assert.deepEqual([...sink.families.values()], [{ name: 'x', help: 'A collector\'s.', type: 'gauge', values: [{ value: 2, labels: {} }] }]);
});

test('text files the node exporter mishandles are refused whole', { timeout: 30_000 }, async (t) => {
  // A label name beginning "__" is kept for the server's own use, and the
  // node exporter 1.5 panics on one; a histogram bucket without `le` it
  // turns into an empty +Inf bucket. Both are malformed here.
  const cases = [
    ['reserved-label.prom', 'lb{__a="1"} 1\n'],
    ['metric-name-label.prom', 'lb{__name__="x"} 1\n'],
    ['bucket-without-le.prom', '# TYPE hb histogram\nhb_bucket 1\n'],
    ['quantile-not-a-number.prom', '# TYPE sq summary\nsq{quantile="half"} 1\n'],
  ];
  for (const [name, text] of cases) {
    const dir = textDirectory([[name, text], ['good.prom', 'good 1\n']]);
    t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
    const f = families(await prometheus.metrics({ collect: ['textfile'], textfileDirectory: dir }));
    assert.deepEqual([...f.keys()].sort(), ['good', 'node_textfile_mtime_seconds', 'node_textfile_scrape_error'], name);
    assert.deepEqual([...f.get('node_textfile_scrape_error').series.values()], [1], name);
    assert.deepEqual([...f.get('node_textfile_mtime_seconds').series.keys()], [JSON.stringify([['file', path.join(dir, 'good.prom')]])]);
  }
});
