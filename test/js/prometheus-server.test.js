'use strict';

// The real thing: Debian's Prometheus scraping `system-info serve` and
// Debian's node exporter side by side every second, on loopback. Through
// Prometheus's query API the two jobs must agree on the figures they share,
// and our target must scrape without error.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');

const {
  prometheusBinaries,
  prometheusMissing,
  spawnServer,
  stopAllServers,
  freePort,
  startServe,
  startPrometheus,
  stopPrometheus,
  waitForScrapes,
} = require('./exposition.js');

const binaries = prometheusBinaries();
const skip = !binaries && prometheusMissing();

const NODE_COLLECTORS = ['cpu', 'meminfo', 'filesystem', 'diskstats', 'netdev', 'netclass', 'stat', 'loadavg', 'uname'];

let prometheus;
let ours;

test.after(async () => {
  await stopPrometheus(prometheus);
  await stopAllServers();
});

// The one value of an instant query, by job.
async function byJob(expr) {
  const result = await prometheus.query(expr);
  return Object.fromEntries(result.map((r) => [r.metric.job, Number(r.value[1])]));
}

test('Prometheus scrapes system-info serve and the node exporter, and they agree', { skip, timeout: 90_000 }, async (t) => {
  const nodePort = await freePort();
  spawnServer(binaries.nodeExporter, [
    `--web.listen-address=127.0.0.1:${nodePort}`,
    '--collector.disable-defaults',
    ...NODE_COLLECTORS.map((c) => `--collector.${c}`),
    '--collector.netdev.device-exclude=^$',
  ]);
  ours = await startServe(['--collector.netdev.device-exclude=']);
  // The first scrape starts the reader's worker; done here, it does not
  // skew the first sample Prometheus takes (its time is the scrape's start).
  await (await fetch(`http://127.0.0.1:${ours.port}/metrics`)).text();
  prometheus = await startPrometheus(binaries, { 'system-info': `127.0.0.1:${ours.port}`, node: `127.0.0.1:${nodePort}` });

  // Target discovery takes about 6 s; then five more scrapes of each so that
  // rates have samples to work on.
  const up = await waitForScrapes(prometheus, ['system-info', 'node'], 6);
  assert.ok(up['system-info'] >= 6 && up.node >= 6, `both targets up for 6 scrapes within 20 s: ${JSON.stringify(up)}`);

  await t.test('our target is up and scrapes without error', async () => {
    assert.deepEqual(await byJob('up'), { 'system-info': 1, node: 1 });
    const targets = (await (await fetch(`http://127.0.0.1:${prometheus.port}/api/v1/targets`)).json()).data.activeTargets;
    const target = targets.find((x) => x.labels.job === 'system-info');
    assert.equal(target.health, 'up');
    assert.equal(target.lastError, '');
    // No sample of any scrape was refused (a series twice, a bad timestamp).
    const own = await (await fetch(`http://127.0.0.1:${prometheus.port}/metrics`)).text();
    for (const name of ['duplicate_timestamp', 'out_of_order', 'out_of_bounds']) {
      const m = new RegExp(`^prometheus_target_scrapes_sample_${name}_total (\\S+)$`, 'm').exec(own);
      assert.ok(m, `Prometheus reports prometheus_target_scrapes_sample_${name}_total`);
      assert.equal(Number(m[1]), 0, name);
    }
  });

  await t.test('boot time, the root file system and the CPU figures agree', async () => {
    const boot = await byJob('node_boot_time_seconds');
    assert.ok(Math.abs(boot['system-info'] - boot.node) <= 1, JSON.stringify(boot));

    const root = await byJob('node_filesystem_size_bytes{mountpoint="/"}');
    assert.ok(root.node > 0, JSON.stringify(root));
    assert.equal(root['system-info'], root.node);

    const cpus = await byJob('count(node_cpu_seconds_total{mode="idle"}) by (job)');
    assert.equal(cpus['system-info'], cpus.node);
    // Every CPU spends one second per second in some mode.
    const busy = await byJob('sum(rate(node_cpu_seconds_total[6s])) by (job)');
    for (const job of ['system-info', 'node']) {
      assert.ok(Math.abs(busy[job] - cpus[job]) <= 0.25 * cpus[job], `${job}: ${busy[job]} CPU seconds per second for ${cpus[job]} CPUs (${JSON.stringify(busy)})`);
    }
  });

  await t.test('the block devices are described by the same node_disk_info series', async () => {
    const result = await prometheus.query('node_disk_info');
    const series = (job) =>
      result
        .filter((r) => r.metric.job === job)
        .map((r) => {
          const { __name__, job: _, instance, ...labels } = r.metric;
          return JSON.stringify(Object.entries(labels).sort());
        })
        .sort();
    assert.ok(series('node').length > 0, 'the node exporter describes a block device');
    assert.deepEqual(series('system-info'), series('node'));
  });

  await t.test('total memory is equal', async () => {
    const total = await byJob('node_memory_MemTotal_bytes');
    assert.ok(total.node > 0);
    assert.equal(total['system-info'], total.node);
  });

  await t.test("our bytes received on lo lie between two readings of the node exporter's", async () => {
    const range = await prometheus.query('node_network_receive_bytes_total{device="lo"}[15s]');
    const samples = Object.fromEntries(range.map((r) => [r.metric.job, r.values.map(([at, v]) => [at, Number(v)])]));
    const reference = samples.node;
    let checked = 0;
    for (const [at, value] of samples['system-info']) {
      // Readings of the reference well before and well after ours.
      const before = reference.filter(([t0]) => t0 < at - 0.2).at(-1);
      const after = reference.find(([t1]) => t1 > at + 0.2);
      if (!before || !after) continue;
      assert.ok(before[1] <= value && value <= after[1], `${before[1]} <= ${value} <= ${after[1]} at ${at}`);
      checked++;
    }
    assert.ok(checked >= 2, `at least two of our readings bracketed (${checked})`);
  });

  await t.test('promtool reads our exposition without a parse error', async () => {
    const text = await (await fetch(`http://127.0.0.1:${ours.port}/metrics`)).text();
    const run = spawnSync(binaries.promtool, ['check', 'metrics'], { input: text, encoding: 'utf8' });
    assert.ok(run.status === 0 || run.status === 3, `promtool exit ${run.status}: ${run.stdout}${run.stderr}`);
  });
});
