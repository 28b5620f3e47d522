'use strict';

// prom-client: one registry serving the application's own metrics and the
// host's, through prom-client's public API.

const test = require('node:test');
const assert = require('node:assert/strict');
const client = require('prom-client');

const prometheus = require('../../lib/exporters/prometheus/index.js');
const { readCounters } = require('../../lib/counters/index.js');
const { parseExposition } = require('./exposition.js');
const { unlessEmulated, EMULATOR_PROC_SELF } = require('./helpers.js');

test('a registry with an application counter, the default metrics and the host serves them all', async () => {
  const registry = new client.Registry();
  const requests = new client.Counter({ name: 'app_requests_total', help: 'Requests served.', labelNames: ['code'], registers: [registry] });
  requests.inc({ code: '200' }, 3);
  client.collectDefaultMetrics({ register: registry });
  // prom-client's defaults already name the process: ours would clash.
  assert.throws(() => prometheus.register(registry), /process_\w+ has already been registered/);
  assert.equal(registry.getSingleMetric('node_cpu_seconds_total'), undefined, 'a refused registration adds nothing');
  const names = prometheus.register(registry, { process: false });
  assert.ok(names.includes('node_cpu_seconds_total') && !names.includes('process_cpu_user_seconds_total'));

  const beside = readCounters(['cpu', 'filesystems', 'host']);
  const { families, series } = parseExposition(await registry.metrics());
  assert.equal(series.get('app_requests_total{code="200"}'), 3);
  assert.equal(families.get('process_cpu_user_seconds_total').type, 'counter');
  assert.equal(families.get('node_cpu_seconds_total').type, 'counter');
  assert.equal(families.get('node_cpu_seconds_total').samples.length, beside.cpu.cpus.length * 8);
  assert.equal(series.get('node_boot_time_seconds'), beside.cpu.bootTime);
  const root = beside.filesystems.find((f) => f.mountPoint === '/');
  assert.equal(series.get(`node_filesystem_size_bytes{device="${root.device}",fstype="${root.fsType}",mountpoint="/"}`), root.sizeBytes);
  assert.equal(series.get(`node_uname_info{domainname="${beside.host.domainname}",machine="${beside.host.machine}",nodename="${beside.host.nodename}",release="${beside.host.release}",sysname="${beside.host.sysname}",version="${beside.host.version}"}`), 1);

  // A second scrape reads a fresh record: the counters move.
  const first = series.get('node_context_switches_total');
  await new Promise((resolve) => setTimeout(resolve, 50));
  const again = parseExposition(await registry.metrics()).series.get('node_context_switches_total');
  assert.ok(again > first, `${again} > ${first}`);

  // The JSON form prom-client offers takes the host's families too.
  const json = await registry.getMetricsAsJSON();
  const cpu = json.find((m) => m.name === 'node_cpu_seconds_total');
  assert.equal(cpu.type, 'counter');
  assert.deepEqual(Object.keys(cpu.values[0].labels), ['cpu', 'mode']);
});

test('the global registry is the default, and the process families come with it', unlessEmulated(EMULATOR_PROC_SELF), async () => {
  client.register.clear();
  try {
    prometheus.register();
    const { series } = parseExposition(await client.register.metrics());
    assert.ok(series.get('process_resident_memory_bytes') > 0);
    assert.ok(series.get('node_time_seconds') > 0);
    assert.throws(() => prometheus.register({}), TypeError);
  } finally {
    client.register.clear();
  }
});
