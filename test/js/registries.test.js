'use strict';

// The host's families in the registries prom-client offers beyond the plain
// one: the AggregatorRegistry of a cluster, across real workers, and a
// registry set to OpenMetrics.

const test = require('node:test');
const assert = require('node:assert/strict');
const cluster = require('node:cluster');
const path = require('node:path');
const client = require('prom-client');

const prometheus = require('../../lib/exporters/prometheus/index.js');
const { parseExposition } = require('./exposition.js');
const { unlessEmulated, EMULATOR_PROC_SELF } = require('./helpers.js');

const WORKERS = 2;

// Asks a worker for its own exposition.
function single(worker) {
  return new Promise((resolve) => {
    const listen = (message) => {
      if (message && typeof message.single === 'string') {
        worker.off('message', listen);
        resolve(parseExposition(message.single));
      }
    };
    worker.on('message', listen);
    worker.send('single');
  });
}

test('an AggregatorRegistry across cluster workers keeps one copy of the host and sums the processes', { timeout: 60_000, ...unlessEmulated(EMULATOR_PROC_SELF) }, async () => {
  cluster.setupPrimary({ exec: path.join(__dirname, 'fixtures', 'cluster-worker.js'), silent: false });
  const aggregator = new client.AggregatorRegistry();
  const workers = [];
  // Every worker is killed by its pid, at the end of the test or, should
  // the test be cut short, when this process exits.
  const killAll = () => {
    for (const worker of workers) {
      if (worker.process.exitCode === null && worker.process.signalCode === null) process.kill(worker.process.pid, 'SIGKILL');
    }
  };
  process.once('exit', killAll);
  try {
    const ready = [];
    for (let i = 0; i < WORKERS; i++) {
      const worker = cluster.fork();
      workers.push(worker);
      ready.push(
        new Promise((resolve, reject) => {
          worker.once('exit', (code, signal) => reject(new Error(`worker exited early (${code ?? signal})`)));
          const listen = (message) => {
            if (message && message.ready) {
              worker.off('message', listen);
              resolve();
            }
          };
          worker.on('message', listen);
        }),
      );
    }
    await Promise.all(ready);

    // Each worker's own figures before and after the cluster's: a counter
    // the cluster keeps once lies between them, one it doubles does not.
    const before = await Promise.all(workers.map(single));
    const merged = parseExposition(await aggregator.clusterMetrics());
    const after = await Promise.all(workers.map(single));

    // Every family of one worker, gauges included, is there, but the start
    // time, which prom-client leaves out of a cluster as its own default
    // metrics do.
    const names = (e) => [...e.families.keys()].sort();
    assert.deepEqual(names(merged), names(before[0]).filter((n) => n !== 'process_start_time_seconds'));
    assert.ok(merged.families.get('node_load1').samples.length === 1);

    const cpu = [...merged.series.keys()].filter((k) => k.startsWith('node_cpu_seconds_total{'));
    assert.ok(cpu.length >= 8);
    for (const key of [...cpu, 'node_context_switches_total', 'node_intr_total']) {
      const got = merged.series.get(key);
      assert.ok(before[0].series.get(key) <= got && got <= after[0].series.get(key), `${key}: ${before[0].series.get(key)} <= ${got} <= ${after[0].series.get(key)}`);
    }
    // A host's gauge that does not move: the same figure as one worker's.
    assert.equal(merged.series.get('node_memory_MemTotal_bytes'), before[0].series.get('node_memory_MemTotal_bytes'));
    assert.equal(merged.series.get('node_boot_time_seconds'), before[0].series.get('node_boot_time_seconds'));

    // The calling processes' own families are the sum of the workers'.
    const sum = (readings, key) => readings.reduce((total, r) => total + r.series.get(key), 0);
    for (const key of ['process_cpu_seconds_total', 'process_resident_memory_bytes']) {
      const got = merged.series.get(key);
      assert.ok(got > Math.max(...before.map((r) => r.series.get(key))), `${key} ${got} is more than one worker's`);
      if (key === 'process_cpu_seconds_total') {
        assert.ok(sum(before, key) <= got && got <= sum(after, key), `${key}: ${sum(before, key)} <= ${got} <= ${sum(after, key)}`);
      }
    }
  } finally {
    killAll();
    process.off('exit', killAll);
  }
});

// A strict reader of the OpenMetrics text prom-client writes: every sample
// belongs to the family of the TYPE line before it (a counter's samples
// named with `_total` after the family's name, another's with the name
// itself), every family is written once, and the text ends with "# EOF".
function parseOpenMetrics(text) {
  const lines = text.split('\n');
  assert.equal(lines.pop(), '', 'the text ends with a line feed');
  assert.equal(lines.pop(), '# EOF', 'the text ends with # EOF');
  const families = new Map();
  let current = null;
  for (const [i, line] of lines.entries()) {
    const where = `line ${i + 1}: ${line}`;
    let m = /^# (HELP|TYPE) ([a-zA-Z_:][a-zA-Z0-9_:]*) (.+)$/.exec(line);
    if (m) {
      if (m[1] === 'HELP') {
        assert.ok(!families.has(m[2]), `family written twice (${where})`);
        current = { name: m[2], type: undefined, samples: 0 };
        families.set(m[2], current);
      } else {
        assert.equal(m[2], current?.name, `TYPE without its HELP (${where})`);
        assert.match(m[3], /^(counter|gauge|unknown)$/, where);
        current.type = m[3];
      }
      continue;
    }
    m = /^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[^}]*\})? (\S+)$/.exec(line);
    assert.ok(m, `not a sample (${where})`);
    assert.ok(current?.type, `sample before a TYPE line (${where})`);
    assert.equal(m[1], current.type === 'counter' ? `${current.name}_total` : current.name, `sample outside its family (${where})`);
    assert.ok(!Number.isNaN(Number(m[3])) || /^[+-]?Inf$|^NaN$/.test(m[3]), `bad value (${where})`);
    current.samples++;
  }
  return families;
}

test('an OpenMetrics registry names a counter family without _total and its samples with it', async () => {
  const registry = new client.Registry();
  registry.setContentType(client.Registry.OPENMETRICS_CONTENT_TYPE);
  const requests = new client.Counter({ name: 'app_requests_total', help: 'Requests served.', registers: [registry] });
  requests.inc(2);
  prometheus.register(registry);

  let written;
  for (let scrape = 0; scrape < 2; scrape++) {
    const text = await registry.metrics();
    assert.doesNotMatch(text, /_total_total/);
    const families = parseOpenMetrics(text);
    // prom-client's own counter and the host's come out alike.
    assert.equal(families.get('app_requests').type, 'counter');
    assert.equal(families.get('node_cpu_seconds').type, 'counter');
    assert.ok(families.get('node_cpu_seconds').samples >= 8);
    assert.equal(families.get('node_load1').type, 'gauge');
    assert.equal(families.get('process_cpu_seconds').type, 'counter');
    // The node exporter's untyped families are OpenMetrics' unknown.
    assert.equal(families.get('node_vmstat_pgfault').type, 'unknown');
    written = [...families].map(([name, f]) => (f.type === 'counter' ? `${name}_total` : name));
  }

  // The same registry back in the text format writes the same families
  // under their whole names.
  registry.setContentType(client.Registry.PROMETHEUS_CONTENT_TYPE);
  const { families } = parseExposition(await registry.metrics());
  assert.equal(families.get('node_cpu_seconds_total').type, 'counter');
  assert.ok(families.get('node_cpu_seconds_total').samples.length >= 8);
  const host = (names) => names.filter((n) => !n.startsWith('app_')).sort();
  assert.deepEqual(host([...families.keys()]), host(written));
});
