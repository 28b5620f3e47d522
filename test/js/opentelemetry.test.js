'use strict';

// HostMetrics on the OpenTelemetry SDK: every instrument with the semantic
// conventions' name, unit, kind and attributes (checked against the
// constants of @opentelemetry/semantic-conventions), values that agree with
// counters records read before and after the collection, one batch callback
// and one counters read per collection.

const test = require('node:test');
const { unlessEmulated, EMULATOR_PROC_SELF } = require('./helpers.js');
const assert = require('node:assert/strict');
const {
  MeterProvider,
  PeriodicExportingMetricReader,
  InMemoryMetricExporter,
  AggregationTemporality,
  DataPointType,
} = require('@opentelemetry/sdk-metrics');
const semconv = require('@opentelemetry/semantic-conventions/incubating');

const { PrometheusExporter } = require('@opentelemetry/exporter-prometheus');
const { prometheusBinaries, prometheusMissing, freePort, startPrometheus, stopPrometheus, waitForScrapes } = require('./exposition.js');

const { HostMetrics } = require('../../lib/exporters/opentelemetry/index.js');
const readers = require('../../lib/counters/off-thread.js');
const { readCounters } = require('../../lib/counters/index.js');

// A metric the conventions do not name, recorded under the name the
// OpenTelemetry Collector's host metrics give it.
const COLLECTOR = 'collector';

// name: kind, unit, attribute names, and COLLECTOR or what a record needs
// for the instrument to have data points (the native module may not read
// the figure yet). The units and kinds are the conventions' (the constants
// package carries names only).
const EXPECTED = {
  'system.cpu.time': ['counter', 's', ['cpu.mode', 'cpu.logical_number']],
  'system.cpu.utilization': ['gauge', '1', ['cpu.mode', 'cpu.logical_number']],
  'system.cpu.logical.count': ['updowncounter', '{cpu}', []],
  'system.memory.usage': ['updowncounter', 'By', ['system.memory.state']],
  'system.memory.limit': ['updowncounter', 'By', []],
  'system.memory.utilization': ['gauge', '1', ['system.memory.state']],
  'system.paging.usage': ['updowncounter', 'By', ['system.paging.state']],
  'system.filesystem.usage': ['updowncounter', 'By', ['system.device.name', 'system.filesystem.type', 'system.filesystem.mode', 'system.filesystem.mountpoint', 'system.filesystem.state']],
  'system.filesystem.limit': ['updowncounter', 'By', ['system.device.name', 'system.filesystem.type', 'system.filesystem.mode', 'system.filesystem.mountpoint']],
  'system.filesystem.utilization': ['gauge', '1', ['system.device.name', 'system.filesystem.type', 'system.filesystem.mode', 'system.filesystem.mountpoint']],
  'system.disk.io': ['counter', 'By', ['system.device.name', 'disk.io.direction']],
  'system.disk.operations': ['counter', '{operation}', ['system.device.name', 'disk.io.direction']],
  'system.disk.io_time': ['counter', 's', ['system.device.name']],
  'system.disk.operation_time': ['counter', 's', ['system.device.name', 'disk.io.direction']],
  'system.disk.merged': ['counter', '{operation}', ['system.device.name', 'disk.io.direction']],
  'system.network.io': ['counter', 'By', ['network.interface.name', 'network.io.direction']],
  'system.network.packet.count': ['counter', '{packet}', ['network.interface.name', 'network.io.direction']],
  'system.network.packet.dropped': ['counter', '{packet}', ['network.interface.name', 'network.io.direction']],
  'system.network.errors': ['counter', '{error}', ['network.interface.name', 'network.io.direction']],
  'system.uptime': ['gauge', 's', []],
  'process.cpu.time': ['counter', 's', ['cpu.mode']],
  'process.cpu.utilization': ['gauge', '1', ['cpu.mode']],
  'process.memory.usage': ['updowncounter', 'By', []],
  'process.memory.virtual': ['updowncounter', 'By', []],
  'process.thread.count': ['updowncounter', '{thread}', []],
  'process.unix.file_descriptor.count': ['updowncounter', '{file_descriptor}', []],
  'container.cpu.time': ['counter', 's', ['cpu.mode']],
  'container.memory.usage': ['updowncounter', 'By', []],
  'system.cpu.load_average.1m': ['gauge', '{thread}', [], COLLECTOR],
  'system.cpu.load_average.5m': ['gauge', '{thread}', [], COLLECTOR],
  'system.cpu.load_average.15m': ['gauge', '{thread}', [], COLLECTOR],
  'system.process.created': ['counter', '{process}', []],
  'system.memory.linux.available': ['updowncounter', 'By', []],
  'system.memory.linux.shared': ['updowncounter', 'By', []],
  'system.memory.linux.slab.usage': ['updowncounter', 'By', ['system.memory.linux.slab.state']],
  'system.filesystem.inodes.usage': ['updowncounter', '{inode}', ['system.device.name', 'system.filesystem.type', 'system.filesystem.mode', 'system.filesystem.mountpoint', 'system.filesystem.state'], COLLECTOR],
  'process.disk.io': ['counter', 'By', ['disk.io.direction']],
  'process.context_switches': ['counter', '{context_switch}', ['process.context_switch.type'], (r) => r.process?.voluntaryContextSwitches !== undefined],
  'process.paging.faults': ['counter', '{fault}', ['system.paging.fault.type'], (r) => r.process?.minorFaults !== undefined],
  'process.uptime': ['gauge', 's', []],
  'container.memory.working_set': ['updowncounter', 'By', []],
  'container.memory.available': ['updowncounter', 'By', [], (r) => Number.isFinite(r.cgroup?.memoryMaxBytes)],
};

// Attribute values must be one of the conventions' values of that attribute.
const ENUMS = {
  'cpu.mode': 'CPU_MODE_VALUE_',
  'system.memory.state': 'SYSTEM_MEMORY_STATE_VALUE_',
  'system.paging.state': 'SYSTEM_PAGING_STATE_VALUE_',
  'system.filesystem.state': 'SYSTEM_FILESYSTEM_STATE_VALUE_',
  'disk.io.direction': 'DISK_IO_DIRECTION_VALUE_',
  'network.io.direction': 'NETWORK_IO_DIRECTION_VALUE_',
  'system.memory.linux.slab.state': 'SYSTEM_MEMORY_LINUX_SLAB_STATE_VALUE_',
  'process.context_switch.type': 'PROCESS_CONTEXT_SWITCH_TYPE_VALUE_',
  'system.paging.fault.type': 'SYSTEM_PAGING_FAULT_TYPE_VALUE_',
};

// The names the conventions have deprecated (their constants' documentation
// says so): a metric or attribute of ours must not be one of them.
function deprecatedNames() {
  const fs = require('node:fs');
  const path = require('node:path');
  const dir = path.dirname(require.resolve('@opentelemetry/semantic-conventions/incubating'));
  const names = new Set();
  for (const file of ['experimental_metrics.d.cts', 'experimental_attributes.d.cts']) {
    const text = fs.readFileSync(path.join(dir, file), 'utf8');
    for (const m of text.matchAll(/\/\*\*((?:(?!\*\/)[\s\S])*)\*\/\s*declare const \w+: "([^"]+)"/g)) {
      if (m[1].includes('@deprecated')) names.add(m[2]);
    }
  }
  assert.ok(names.has('system.network.packets') && names.has('process.paging.fault_type'), 'the deprecations are read');
  return names;
}

function constantsWith(prefix) {
  return new Set(Object.entries(semconv).filter(([k]) => k.startsWith(prefix)).map(([, v]) => v));
}

// Two collections 50 ms apart (the utilizations are measured from the
// first, and every CPU's seconds move on by a few 10 ms ticks between); the
// metrics of the second.
async function collectOnce(options = {}) {
  const exporter = new InMemoryMetricExporter(AggregationTemporality.CUMULATIVE);
  const reader = new PeriodicExportingMetricReader({ exporter, exportIntervalMillis: 3_600_000 });
  const meterProvider = new MeterProvider({ readers: [reader] });
  const host = new HostMetrics({ meterProvider, name: 'host-test', ...options });
  host.start();
  const before = readCounters();
  await reader.forceFlush();
  const first = exporter.getMetrics().flatMap((rm) => rm.scopeMetrics.flatMap((sm) => sm.metrics));
  await new Promise((resolve) => setTimeout(resolve, 50));
  await reader.forceFlush();
  const after = readCounters();
  const metrics = exporter.getMetrics().at(-1).scopeMetrics.flatMap((sm) => sm.metrics);
  return { host, reader, exporter, meterProvider, metrics, first, before, after };
}

function points(metrics, name) {
  return metrics.find((m) => m.descriptor.name === name)?.dataPoints ?? [];
}

test('every instrument has the conventions\' name, unit, kind and attributes', async (t) => {
  const { metrics, first, before, meterProvider } = await collectOnce({ utilization: true });
  await meterProvider.shutdown();
  const names = constantsWith('METRIC_');
  const attributeNames = constantsWith('ATTR_');
  const collected = new Map(metrics.map((m) => [m.descriptor.name, m]));
  t.diagnostic(`${metrics.reduce((n, m) => n + m.dataPoints.length, 0)} data points in ${metrics.length} instruments`);
  const deprecated = deprecatedNames();
  const check = (name) => {
    const [kind, unit, attributes, origin] = EXPECTED[name];
    if (typeof origin === 'function' && !origin(before)) return t.diagnostic(`${name}: this record has no figure for it`);
    const m = collected.get(name);
    assert.ok(m, `${name} was collected`);
    // The Collector's names are for what the conventions have no metric for.
    assert.equal(names.has(name), origin !== COLLECTOR, `${name} is ${origin === COLLECTOR ? 'not ' : ''}a metric of the conventions`);
    assert.equal(deprecated.has(name), false, `${name} is deprecated`);
    for (const key of attributes) assert.equal(deprecated.has(key), false, `${key} is deprecated`);
    assert.equal(m.descriptor.unit, unit, name);
    assert.equal(m.dataPointType, kind === 'gauge' ? DataPointType.GAUGE : DataPointType.SUM, name);
    if (kind !== 'gauge') assert.equal(m.isMonotonic, kind === 'counter', name);
    assert.ok(m.dataPoints.length > 0, `${name} has data points`);
    for (const p of m.dataPoints) {
      assert.deepEqual(Object.keys(p.attributes).sort(), [...attributes].sort(), name);
      for (const [key, value] of Object.entries(p.attributes)) {
        assert.ok(attributeNames.has(key), `${key} is an attribute of the conventions`);
        if (ENUMS[key]) assert.ok(constantsWith(ENUMS[key]).has(value), `${key}=${value} is a value of the conventions`);
      }
      assert.equal(typeof p.value, 'number');
    }
  };
  for (const name of Object.keys(EXPECTED)) {
    if (name.startsWith('container.') && !before.cgroup) continue;
    check(name);
  }
  assert.deepEqual([...collected.keys()].filter((n) => !(n in EXPECTED)), [], 'no instrument outside the table');
  // The memory states the conventions keep: used and available, together the limit.
  const usage = points(metrics, 'system.memory.usage');
  assert.deepEqual(usage.map((p) => p.attributes['system.memory.state']).sort(), ['available', 'used']);
  assert.equal(usage[0].value + usage[1].value, points(metrics, 'system.memory.limit')[0].value);
  assert.equal(points(metrics, 'system.memory.limit')[0].value, before.memory.MemTotal);
  // The utilizations: none in the first collection, which they are measured
  // from; then each CPU's shares add up to 1, as the memory's do.
  for (const name of ['system.cpu.utilization', 'process.cpu.utilization']) assert.deepEqual(points(first, name), [], name);
  const shares = new Map();
  for (const p of points(metrics, 'system.cpu.utilization')) {
    assert.ok(p.value >= 0 && p.value <= 1, `${p.value}`);
    const cpu = p.attributes['cpu.logical_number'];
    shares.set(cpu, (shares.get(cpu) ?? 0) + p.value);
  }
  assert.equal(shares.size, before.cpu.cpus.length);
  for (const [cpu, sum] of shares) assert.ok(Math.abs(sum - 1) < 1e-9, `cpu ${cpu}: ${sum}`);
  const memoryShares = points(metrics, 'system.memory.utilization');
  assert.ok(Math.abs(memoryShares.reduce((sum, p) => sum + p.value, 0) - 1) < 1e-9);
  const used = usage.find((p) => p.attributes['system.memory.state'] === 'used').value;
  const usedShare = memoryShares.find((p) => p.attributes['system.memory.state'] === 'used').value;
  assert.ok(Math.abs(usedShare - used / points(metrics, 'system.memory.limit')[0].value) < 1e-12);
  for (const p of [...points(metrics, 'process.cpu.utilization'), ...points(metrics, 'system.filesystem.utilization')]) {
    assert.ok(p.value >= 0 && p.value <= 1, `${JSON.stringify(p.attributes)}: ${p.value}`);
  }
  const paging = points(metrics, 'system.paging.usage');
  assert.deepEqual(paging.map((p) => p.attributes['system.paging.state']).sort(), ['free', 'used']);
  assert.equal(paging[0].value + paging[1].value, before.memory.SwapTotal);
});

test('the values agree with counters records read before and after the collection', unlessEmulated(EMULATOR_PROC_SELF), async () => {
  const { metrics, before, after, meterProvider } = await collectOnce({ utilization: true, diskDevicesExclude: null, mountPointsExclude: null, fsTypesExclude: null });
  await meterProvider.shutdown();
  const between = (value, a, b, what) => assert.ok(a <= value && value <= b, `${what}: ${a} <= ${value} <= ${b}`);

  const cpuTime = points(metrics, 'system.cpu.time');
  assert.equal(cpuTime.length, before.cpu.cpus.length * 7);
  for (const p of cpuTime) {
    const i = before.cpu.cpus.findIndex((s) => s.cpu === p.attributes['cpu.logical_number']);
    const pick = (s) => (p.attributes['cpu.mode'] === 'interrupt' ? s.irq + s.softirq : s[p.attributes['cpu.mode']]);
    between(p.value, pick(before.cpu.cpus[i]) - 1e-9, pick(after.cpu.cpus[i]) + 1e-9, `cpu ${i} ${p.attributes['cpu.mode']}`);
  }
  assert.equal(points(metrics, 'system.cpu.logical.count')[0].value, before.cpu.cpus.length);

  const lo = points(metrics, 'system.network.io').find((p) => p.attributes['network.interface.name'] === 'lo' && p.attributes['network.io.direction'] === 'receive');
  between(lo.value, before.network.find((n) => n.device === 'lo').receiveBytes, after.network.find((n) => n.device === 'lo').receiveBytes, 'lo received bytes');

  const disk = before.disks[0];
  const reads = points(metrics, 'system.disk.operations').find((p) => p.attributes['system.device.name'] === disk.device && p.attributes['disk.io.direction'] === 'read');
  between(reads.value, disk.readsCompleted, after.disks[0].readsCompleted, `${disk.device} reads`);

  const root = before.filesystems.find((f) => f.mountPoint === '/');
  const rootPoints = points(metrics, 'system.filesystem.usage').filter((p) => p.attributes['system.filesystem.mountpoint'] === '/');
  const limit = points(metrics, 'system.filesystem.limit').find((p) => p.attributes['system.filesystem.mountpoint'] === '/');
  assert.equal(limit.value, root.sizeBytes);
  assert.equal(limit.attributes['system.device.name'], root.device);
  assert.equal(limit.attributes['system.filesystem.mode'], root.readOnly ? 'ro' : 'rw');
  // used + free + reserved is the size.
  assert.deepEqual(rootPoints.map((p) => p.attributes['system.filesystem.state']).sort(), ['free', 'reserved', 'used']);
  assert.equal(rootPoints.reduce((sum, p) => sum + p.value, 0), root.sizeBytes);
  // The share in use, of the size.
  const rootShare = points(metrics, 'system.filesystem.utilization').find((p) => p.attributes['system.filesystem.mountpoint'] === '/');
  const rootUsed = rootPoints.find((p) => p.attributes['system.filesystem.state'] === 'used').value;
  assert.ok(Math.abs(rootShare.value - rootUsed / root.sizeBytes) < 1e-12);

  between(points(metrics, 'system.uptime')[0].value, before.host.uptimeSeconds, after.host.uptimeSeconds, 'uptime');
  const fds = points(metrics, 'process.unix.file_descriptor.count')[0].value;
  assert.ok(fds > 0 && fds < before.process.maxFds);
  between(points(metrics, 'process.memory.virtual')[0].value, 1, Infinity, 'virtual bytes');
  const user = points(metrics, 'process.cpu.time').find((p) => p.attributes['cpu.mode'] === 'user');
  between(user.value, before.process.cpuUserSeconds, after.process.cpuUserSeconds, 'process user seconds');
  if (before.cgroup) {
    const container = points(metrics, 'container.cpu.time').reduce((sum, p) => sum + p.value, 0);
    between(container, 0, Infinity, 'container CPU seconds');
    const usage = points(metrics, 'container.memory.usage')[0];
    assert.ok(usage.value > 0);
    const workingSet = points(metrics, 'container.memory.working_set')[0];
    assert.ok(workingSet.value > 0 && workingSet.value <= usage.value, `${workingSet.value} of ${usage.value}`);
    const available = points(metrics, 'container.memory.available');
    if (Number.isFinite(before.cgroup.memoryMaxBytes)) between(available[0].value, 0, before.cgroup.memoryMaxBytes, 'container memory available');
    else assert.deepEqual(available, [], 'no limit, nothing available to tell');
  }

  between(points(metrics, 'system.process.created')[0].value, before.cpu.forks, after.cpu.forks, 'processes created');
  for (const [suffix, field] of [['1m', 'load1'], ['5m', 'load5'], ['15m', 'load15']]) {
    const load = points(metrics, `system.cpu.load_average.${suffix}`)[0].value;
    assert.ok(load === before.cpu[field] || load === after.cpu[field], `load ${suffix}: ${load}`);
  }
  for (const [name, field] of [['system.memory.linux.available', 'MemAvailable'], ['system.memory.linux.shared', 'Shmem']]) {
    assert.equal(points(metrics, name)[0].value > 0, true, name);
    assert.ok(Number.isFinite(before.memory[field]), field);
  }
  const slab = points(metrics, 'system.memory.linux.slab.usage');
  assert.deepEqual(slab.map((p) => p.attributes['system.memory.linux.slab.state']).sort(), ['reclaimable', 'unreclaimable']);
  const inodes = points(metrics, 'system.filesystem.inodes.usage').filter((p) => p.attributes['system.filesystem.mountpoint'] === '/');
  assert.deepEqual(inodes.map((p) => p.attributes['system.filesystem.state']).sort(), ['free', 'used']);
  between(inodes.reduce((sum, p) => sum + p.value, 0), root.files, root.files, 'inodes used + free');
  // A file system without inodes of its own (proc: 0 of 0) has no point.
  assert.equal(points(metrics, 'system.filesystem.inodes.usage').some((p) => p.attributes['system.filesystem.type'] === 'proc'), false);

  const read = points(metrics, 'process.disk.io').find((p) => p.attributes['disk.io.direction'] === 'read');
  between(read.value, before.process.readBytes, after.process.readBytes, 'process read bytes');
  const uptime = points(metrics, 'process.uptime')[0].value;
  between(uptime, 0, process.uptime() + 1, 'process uptime');
  for (const [name, type, field] of [
    ['process.context_switches', 'process.context_switch.type', ['voluntary', 'voluntaryContextSwitches', 'involuntary', 'involuntaryContextSwitches']],
    ['process.paging.faults', 'system.paging.fault.type', ['minor', 'minorFaults', 'major', 'majorFaults']],
  ]) {
    for (let k = 0; k < field.length; k += 2) {
      const p = points(metrics, name).find((q) => q.attributes[type] === field[k]);
      if (before.process[field[k + 1]] === undefined) assert.equal(p, undefined, `${name} ${field[k]}: no figure, no point`);
      else between(p.value, before.process[field[k + 1]], after.process[field[k + 1]], `${name} ${field[k]}`);
    }
  }
});

test('one batch callback, one counters read per collection; stop() ends the recording', async () => {
  const original = readers.readCounters;
  let reads = 0;
  readers.readCounters = (...args) => {
    reads++;
    return original(...args);
  };
  try {
    const exporter = new InMemoryMetricExporter(AggregationTemporality.CUMULATIVE);
    const reader = new PeriodicExportingMetricReader({ exporter, exportIntervalMillis: 3_600_000 });
    const meterProvider = new MeterProvider({ readers: [reader] });
    let batches = 0;
    const provider = {
      getMeter(...args) {
        const meter = meterProvider.getMeter(...args);
        const add = meter.addBatchObservableCallback.bind(meter);
        meter.addBatchObservableCallback = (...a) => {
          batches++;
          return add(...a);
        };
        return meter;
      },
    };
    const host = new HostMetrics({ meterProvider: provider, process: false });
    host.start();
    host.start();
    assert.equal(batches, 1);
    for (let i = 1; i <= 3; i++) {
      await reader.forceFlush();
      assert.equal(reads, i);
    }
    const names = exporter.getMetrics().at(-1).scopeMetrics[0].metrics.map((m) => m.descriptor.name);
    assert.deepEqual(names.filter((n) => n.startsWith('process.')), [], 'process: false');
    assert.deepEqual(names.filter((n) => n.endsWith('.utilization')), [], 'no utilization unless asked for');
    host.stop();
    exporter.reset();
    await reader.forceFlush();
    assert.equal(reads, 3, 'no read after stop()');
    await meterProvider.shutdown();
  } finally {
    readers.readCounters = original;
  }
  assert.throws(() => new HostMetrics({ netDevicesExclude: 'lo' }), TypeError);
});

test('with synchronous: true the callback reads on the collecting thread, the same instruments and attributes', async () => {
  const { metrics: pooled, meterProvider: first } = await collectOnce();
  const original = readers.readCounters;
  readers.readCounters = () => Promise.reject(new Error('the worker pool was used'));
  let collected;
  try {
    collected = await collectOnce({ synchronous: true });
  } finally {
    readers.readCounters = original;
  }
  // Attribute sets of each instrument, without the values.
  const shape = (metrics) =>
    Object.fromEntries(
      metrics.map((m) => [m.descriptor.name, m.dataPoints.map((p) => JSON.stringify(p.attributes)).sort()]),
    );
  assert.deepEqual(shape(collected.metrics), shape(pooled));
  assert.ok(points(collected.metrics, 'system.cpu.time').length > 0);
  await first.shutdown();
  await collected.meterProvider.shutdown();
});

test('without a meter provider HostMetrics records on the global one of @opentelemetry/api', async () => {
  const api = require('@opentelemetry/api');
  const exporter = new InMemoryMetricExporter(AggregationTemporality.CUMULATIVE);
  const reader = new PeriodicExportingMetricReader({ exporter, exportIntervalMillis: 3_600_000 });
  const meterProvider = new MeterProvider({ readers: [reader] });
  assert.equal(api.metrics.setGlobalMeterProvider(meterProvider), true);
  try {
    new HostMetrics({ name: 'global-host' }).start();
    await reader.forceFlush();
    const scope = exporter.getMetrics().at(-1).scopeMetrics.find((s) => s.scope.name === 'global-host');
    assert.ok(scope.metrics.some((m) => m.descriptor.name === 'system.cpu.time' && m.dataPoints.length > 0));
  } finally {
    api.metrics.disable();
    await meterProvider.shutdown();
  }
});

const binaries = prometheusBinaries();

test('through OpenTelemetry\'s Prometheus exporter, a Prometheus server scrapes every instrument under its name, with the values of the counters', { skip: !binaries && prometheusMissing(), timeout: 90_000 }, async (t) => {
  const port = await freePort();
  const exporter = new PrometheusExporter({ host: '127.0.0.1', port, preventServerStart: true });
  const meterProvider = new MeterProvider({ readers: [exporter] });
  new HostMetrics({ meterProvider, mountPointsExclude: null, fsTypesExclude: null }).start();
  await exporter.startServer();
  let prometheus;
  t.after(async () => {
    await stopPrometheus(prometheus);
    await exporter.shutdown();
    await meterProvider.shutdown();
  });
  const before = readCounters();
  prometheus = await startPrometheus(binaries, { otel: `127.0.0.1:${port}` });
  const up = await waitForScrapes(prometheus, ['otel'], 2, 30_000);
  assert.ok(up.otel >= 2, JSON.stringify(up));
  const after = readCounters();
  const result = await prometheus.query('{job="otel"}');
  const series = new Map();
  for (const r of result) {
    if (!series.has(r.metric.__name__)) series.set(r.metric.__name__, []);
    series.get(r.metric.__name__).push({ labels: r.metric, value: Number(r.value[1]) });
  }
  // Every instrument the record has figures for, under the exporter's name
  // for it: the dots made underscores, a counter's with _total.
  const promName = (name) => `${name.replace(/\./g, '_')}${EXPECTED[name][0] === 'counter' ? '_total' : ''}`;
  for (const [name, [, , attributes, origin]] of Object.entries(EXPECTED)) {
    if (name.endsWith('.utilization') || (typeof origin === 'function' && !origin(before)) || (name.startsWith('container.') && !before.cgroup)) continue;
    const got = series.get(promName(name));
    assert.ok(got && got.length > 0, `${promName(name)} was scraped`);
    for (const key of attributes) assert.ok(got.every((s) => key.replace(/\./g, '_') in s.labels), `${promName(name)}: ${key}`);
  }
  const one = (name, labels = {}) => {
    const found = (series.get(name) ?? []).filter((s) => Object.entries(labels).every(([k, v]) => s.labels[k] === v));
    assert.equal(found.length, 1, `${name} ${JSON.stringify(labels)}`);
    return found[0].value;
  };
  const between = (value, a, b, what) => assert.ok(a <= value && value <= b, `${what}: ${a} <= ${value} <= ${b}`);
  assert.equal(one('system_cpu_logical_count'), before.cpu.cpus.length);
  assert.equal(one('system_memory_limit'), before.memory.MemTotal);
  between(one('system_process_created_total'), before.cpu.forks, after.cpu.forks, 'processes created');
  const lo = (r) => r.network.find((n) => n.device === 'lo').receiveBytes;
  between(one('system_network_io_total', { network_interface_name: 'lo', network_io_direction: 'receive' }), lo(before), lo(after), 'lo received');
  const root = before.filesystems.find((f) => f.mountPoint === '/');
  assert.equal(one('system_filesystem_limit', { system_filesystem_mountpoint: '/', system_device_name: root.device }), root.sizeBytes);
  const inodes = ['used', 'free'].map((state) => one('system_filesystem_inodes_usage', { system_filesystem_mountpoint: '/', system_filesystem_state: state }));
  assert.equal(inodes[0] + inodes[1], root.files);
  between(one('process_uptime'), 0, process.uptime() + 1, 'process uptime');
  between(one('process_disk_io_total', { disk_io_direction: 'read' }), before.process.readBytes, after.process.readBytes, 'process read bytes');
  if (before.cgroup) between(one('container_memory_working_set'), 1, Infinity, 'container working set');
  if (before.process.minorFaults !== undefined) {
    between(one('process_paging_faults_total', { system_paging_fault_type: 'minor' }), before.process.minorFaults, after.process.minorFaults, 'minor faults');
  }
});
