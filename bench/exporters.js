'use strict';

// Benchmarks of the exporters (figures, not pass or fail; the machine is
// shared and noisy, so each is a ratio of two things measured in the same
// run):
//   scrape   `system-info serve` against Debian's node exporter limited to the
//            matching collectors, both on loopback, scraped in turn over one
//            kept-alive connection each, back to back and at Prometheus's
//            1 s cadence: wall-time medians and processor time per scrape
//            (target at the cadence: at most 0.25x)
//   otel     one collection of HostMetrics on the OpenTelemetry SDK against
//            the SDK recording the same data points from constants through
//            one batch callback (target: at most 1.5x), reading through the
//            worker pool and, with { synchronous: true }, in the callback
//   memory   resident memory of `system-info serve` after 1,000 and after
//            10,000 scrapes (also with V8's young generation held to 1 MB),
//            and the heap of metrics() called in this process as often
//            (target: flat)
// The scrape and memory rows need Debian's prometheus-node-exporter unpacked
// as .ci/run does; they are skipped, saying so, without it.

const http = require('node:http');
const fs = require('node:fs');

const { MeterProvider, MetricReader } = require('@opentelemetry/sdk-metrics');

const { HostMetrics } = require('../lib/exporters/opentelemetry/index.js');
const { prometheusBinaries, spawnServer, stopAllServers, freePort, waitForOutput, startServe } = require('../test/js/exposition.js');

const SCRAPES = 300;
const CADENCE_SCRAPES = 40;
const OTEL_ROUNDS = 300;
const MEMORY_SCRAPES = 10_000;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x) => `${x.toFixed(3)} ms`;

function scrape(agent, port) {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    http
      .get({ host: '127.0.0.1', port, path: '/metrics', agent }, (res) => {
        let bytes = 0;
        res.on('data', (d) => (bytes += d.length));
        res.on('end', () => {
          if (res.statusCode !== 200) reject(new Error(`status ${res.statusCode}`));
          else resolve({ ms: Number(process.hrtime.bigint() - start) / 1e6, bytes });
        });
      })
      .on('error', reject);
  });
}

function rssKiB(pid) {
  const m = /^VmRSS:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
  return Number(m[1]);
}

// Processor time a server has used, in milliseconds: the sum over its
// threads of the time on a CPU the scheduler counts (ns exact, where the
// ticks of /proc/<pid>/stat are 10 ms).
function cpuMs(pid) {
  let ns = 0;
  for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      ns += Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
    } catch {
      // a thread that has just ended
    }
  }
  return ns / 1e6;
}

// The collectors of ours the node exporter has too (container and process
// are ours alone), every one enabled on its side.
function sharedCollectors() {
  const { COLLECTORS } = require('../lib/exporters/prometheus/collector-list.js');
  return COLLECTORS.map((c) => c.name).filter((name) => name !== 'container' && name !== 'process');
}

async function scrapeBench(binaries) {
  const nodePort = await freePort();
  const collectors = sharedCollectors();
  const node = spawnServer(binaries.nodeExporter, [
    `--web.listen-address=127.0.0.1:${nodePort}`,
    '--collector.disable-defaults',
    ...collectors.map((c) => `--collector.${c}`),
  ]);
  await waitForOutput(node, /Listening on/);
  const ours = await startServe();
  const agents = { ours: new http.Agent({ keepAlive: true, maxSockets: 1 }), node: new http.Agent({ keepAlive: true, maxSockets: 1 }) };
  const pids = { ours: ours.child.pid, node: node.pid };
  const ports = { ours: ours.port, node: nodePort };
  const times = { ours: [], node: [] };
  const bytes = {};
  for (let i = 0; i < 20; i++) {
    await scrape(agents.ours, ours.port);
    await scrape(agents.node, nodePort);
  }
  // Interleaved, the first of each pair alternating; `pause` ms between
  // one scrape and the next of the other server.
  const run = async (count, pause) => {
    const cpu = { ours: 0, node: 0 };
    for (let i = 0; i < count; i++) {
      const order = i % 2 ? ['ours', 'node'] : ['node', 'ours'];
      for (const who of order) {
        const before = cpuMs(pids[who]);
        const r = await scrape(agents[who], ports[who]);
        cpu[who] += cpuMs(pids[who]) - before;
        times[who].push(r.ms);
        bytes[who] = r.bytes;
        if (pause > 0) await new Promise((resolve) => setTimeout(resolve, pause));
      }
    }
    return { ours: cpu.ours / count, node: cpu.node / count };
  };
  const busy = await run(SCRAPES, 0);
  const o = median(times.ours);
  const n = median(times.node);
  console.log(`scrape   system-info serve ${ms(o)} (${bytes.ours} bytes), node exporter ${ms(n)} (${bytes.node} bytes): ${(o / n).toFixed(3)}x, medians of ${SCRAPES} each back to back`);
  console.log(`         processor time per scrape: serve ${ms(busy.ours)}, node exporter ${ms(busy.node)}: ${(busy.ours / busy.node).toFixed(3)}x; collectors: ${collectors.join(' ')}`);
  // As Prometheus scrapes: each server once a second.
  times.ours.length = 0;
  times.node.length = 0;
  const cold = await run(CADENCE_SCRAPES, 500);
  const co = median(times.ours);
  const cn = median(times.node);
  console.log(`scrape   at a 1 s cadence: serve ${ms(co)}, node exporter ${ms(cn)}: ${(co / cn).toFixed(3)}x (target <= 0.25x); processor time ${ms(cold.ours)} against ${ms(cold.node)}: ${(cold.ours / cold.node).toFixed(3)}x, medians of ${CADENCE_SCRAPES} each`);

  // Resident memory of serve over many scrapes: as it runs, and with V8's
  // young generation held to 1 MB (which shows whether growth is garbage V8
  // has not yet needed to collect, or memory kept).
  const memory = async (port, pid, agent) => {
    for (let i = 0; i < 1000; i++) await scrape(agent, port);
    const at1000 = rssKiB(pid);
    for (let i = 1000; i < MEMORY_SCRAPES; i++) await scrape(agent, port);
    return [at1000, rssKiB(pid)];
  };
  const growth = ([a, b], how) =>
    `memory   system-info serve${how} resident ${a} KiB after 1,000 scrapes, ${b} KiB after ${MEMORY_SCRAPES.toLocaleString('en')} (${b - a >= 0 ? '+' : ''}${b - a} KiB)`;
  console.log(growth(await memory(ours.port, ours.child.pid, agents.ours), ''));
  const small = await startServe([], ['--max-semi-space-size=1']);
  const smallAgent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  console.log(growth(await memory(small.port, small.child.pid, smallAgent), ' --max-semi-space-size=1'));
  smallAgent.destroy();
  agents.ours.destroy();
  agents.node.destroy();
  await stopAllServers();
}

class Reader extends MetricReader {
  async onForceFlush() {}
  async onShutdown() {}
}

async function otelBench() {
  // HostMetrics, collected directly.
  const reader = new Reader();
  const provider = new MeterProvider({ readers: [reader] });
  new HostMetrics({ meterProvider: provider }).start();
  // And reading in the callback itself, on the main thread.
  const syncReader = new Reader();
  const syncProvider = new MeterProvider({ readers: [syncReader] });
  new HostMetrics({ meterProvider: syncProvider, synchronous: true }).start();
  // The second collection: the first has no utilization to record.
  await reader.collect();
  const first = await reader.collect();
  const metrics = first.resourceMetrics.scopeMetrics.flatMap((s) => s.metrics);
  const count = metrics.reduce((n, m) => n + m.dataPoints.length, 0);

  // The SDK alone: the same instruments, and one batch callback observing
  // the same data points (attributes and values kept in memory).
  const constReader = new Reader();
  const constProvider = new MeterProvider({ readers: [constReader] });
  const meter = constProvider.getMeter('constants');
  const create = (m) => {
    const options = { unit: m.descriptor.unit, description: m.descriptor.description };
    if (m.dataPointType === 0 /* GAUGE */) return meter.createObservableGauge(m.descriptor.name, options);
    return m.isMonotonic ? meter.createObservableCounter(m.descriptor.name, options) : meter.createObservableUpDownCounter(m.descriptor.name, options);
  };
  const observed = metrics.map((m) => [create(m), m.dataPoints.map((p) => [p.value, p.attributes])]);
  meter.addBatchObservableCallback(
    (result) => {
      for (const [instrument, pointsOf] of observed) for (const [value, attributes] of pointsOf) result.observe(instrument, value, attributes);
    },
    observed.map(([instrument]) => instrument),
  );

  // Wall time of each collection, and the time the main thread was busy
  // during it (the counters are read on a worker meanwhile).
  const wall = { ours: [], sync: [], constants: [] };
  const busy = { ours: [], sync: [], constants: [] };
  const timed = async (who, r) => {
    const elu = performance.eventLoopUtilization();
    const t = process.hrtime.bigint();
    await r.collect();
    wall[who].push(Number(process.hrtime.bigint() - t) / 1e6);
    busy[who].push(performance.eventLoopUtilization(elu).active);
  };
  for (let i = 0; i < 20; i++) {
    await reader.collect();
    await syncReader.collect();
    await constReader.collect();
  }
  for (let i = 0; i < OTEL_ROUNDS; i++) {
    await timed('ours', reader);
    await timed('sync', syncReader);
    await timed('constants', constReader);
  }
  const o = median(wall.ours);
  const c = median(wall.constants);
  console.log(`otel     HostMetrics collection ${ms(o)}, SDK from constants ${ms(c)}: ${(o / c).toFixed(3)}x (target <= 1.5x), ${count} data points in ${metrics.length} instruments, medians of ${OTEL_ROUNDS}`);
  const s = median(wall.sync);
  console.log(`         HostMetrics { synchronous: true } collection ${ms(s)}: ${(s / c).toFixed(3)}x`);
  const bo = median(busy.ours);
  const bs = median(busy.sync);
  const bc = median(busy.constants);
  console.log(`         main thread busy: HostMetrics ${ms(bo)} (${(bo / bc).toFixed(3)}x), synchronous ${ms(bs)} (${(bs / bc).toFixed(3)}x), SDK from constants ${ms(bc)}`);
  console.log('         (the deprecated host-metrics package: 9.2 ms per collection as measured for the issue; not run here)');
  await provider.shutdown();
  await syncProvider.shutdown();
  await constProvider.shutdown();
}

// metrics() in this process: its heap after a full collection at 1,000 and
// at 10,000 scrapes (resident memory also counts the young generation, which
// V8 grows with the allocation rate before it levels off).
async function inProcessMemory() {
  const { metrics } = require('../lib/exporters/prometheus/index.js');
  const at = {};
  for (let i = 1; i <= MEMORY_SCRAPES; i++) {
    await metrics();
    if (i === 1000 || i === MEMORY_SCRAPES) {
      global.gc?.();
      const m = process.memoryUsage();
      at[i] = { heap: m.heapUsed >> 10, rss: m.rss >> 10 };
    }
  }
  const last = at[MEMORY_SCRAPES];
  console.log(
    `memory   metrics() in process: heap used ${at[1000].heap} KiB after 1,000, ${last.heap} KiB after ${MEMORY_SCRAPES.toLocaleString('en')}; resident ${at[1000].rss} KiB, ${last.rss} KiB${global.gc ? '' : ' (run with --expose-gc for the heap after a collection)'}`,
  );
}

// The process_* families alone: ours through register() against
// prom-client's default metrics for the same families (its nodejs_* ones
// removed), each registry's metrics() in turn.
async function processBench() {
  const client = require('prom-client');
  const { register } = require('../lib/exporters/prometheus/index.js');
  const ours = new client.Registry();
  register(ours, { collect: ['process'] });
  const theirs = new client.Registry();
  client.collectDefaultMetrics({ register: theirs });
  const names = new Set(ours.getMetricsAsJSON ? (await ours.getMetricsAsJSON()).map((m) => m.name) : []);
  for (const m of await theirs.getMetricsAsJSON()) if (!names.has(m.name)) theirs.removeSingleMetric(m.name);
  const kept = (await theirs.getMetricsAsJSON()).map((m) => m.name);
  const times = { ours: [], theirs: [] };
  // A turn of the event loop first: register() keeps one reading for the
  // families of one scrape, dropped once it has been taken.
  const timed = async (who, registry) => {
    await new Promise((resolve) => setImmediate(resolve));
    const t = process.hrtime.bigint();
    await registry.metrics();
    times[who].push(Number(process.hrtime.bigint() - t) / 1e6);
  };
  for (let i = 0; i < 50; i++) {
    await ours.metrics();
    await theirs.metrics();
  }
  for (let i = 0; i < OTEL_ROUNDS; i++) {
    if (i % 2) {
      await timed('ours', ours);
      await timed('theirs', theirs);
    } else {
      await timed('theirs', theirs);
      await timed('ours', ours);
    }
  }
  const o = median(times.ours);
  const t = median(times.theirs);
  console.log(`process  register({ collect: ['process'] }) ${ms(o)}, prom-client's default metrics for the same ${kept.length} families ${ms(t)}: ${(o / t).toFixed(3)}x (target <= 1x), medians of ${OTEL_ROUNDS}`);
}

(async () => {
  const binaries = prometheusBinaries();
  if (binaries) await scrapeBench(binaries);
  else console.log("scrape   skipped: Debian's prometheus-node-exporter is not unpacked (.ci/run does it)");
  await inProcessMemory();
  await processBench();
  await otelBench();
})().catch(async (err) => {
  console.error(err);
  await stopAllServers();
  process.exitCode = 1;
});
