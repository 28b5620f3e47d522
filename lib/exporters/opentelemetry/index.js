'use strict';

// The counters record as observable instruments of the OpenTelemetry
// semantic conventions for system, process and container metrics, on any
// meter provider of @opentelemetry/api. One batch callback reads one
// counters record (off the calling thread) per collection and records every
// instrument from it.
//
// Names, units and attribute values are those of the conventions (the
// constants of @opentelemetry/semantic-conventions/incubating, written out
// here so that package is not needed at run time).

const os = require('node:os');

const { DEFAULTS, excludes, resolveExclusions } = require('../exclusions.js');

// The Prometheus defaults, but every interface: lo's traffic is traffic.
const EXCLUSIONS = { ...DEFAULTS, netDevicesExclude: null };
delete EXCLUSIONS.netClassDevicesExclude;

// Attribute names.
const CPU_MODE = 'cpu.mode';
const CPU_LOGICAL_NUMBER = 'cpu.logical_number';
const SYSTEM_DEVICE = 'system.device';
const MEMORY_STATE = 'system.memory.state';
const PAGING_STATE = 'system.paging.state';
const FS_STATE = 'system.filesystem.state';
const FS_TYPE = 'system.filesystem.type';
const FS_MODE = 'system.filesystem.mode';
const FS_MOUNTPOINT = 'system.filesystem.mountpoint';
const DISK_DIRECTION = 'disk.io.direction';
const INTERFACE = 'network.interface.name';
const NETWORK_DIRECTION = 'network.io.direction';

// name, kind, unit, description. The kinds are the conventions' instruments:
// counter, updowncounter, gauge (all observable here).
const INSTRUMENTS = [
  ['system.cpu.time', 'counter', 's', 'Seconds each logical CPU spent in each mode.'],
  ['system.cpu.utilization', 'gauge', '1', 'Share of the time since the last collection each logical CPU spent in each mode.'],
  ['system.cpu.logical.count', 'updowncounter', '{cpu}', 'Logical CPUs of the system.'],
  ['system.memory.usage', 'updowncounter', 'By', 'Memory in use and available (together the limit).'],
  ['system.memory.limit', 'updowncounter', 'By', 'Total memory of the system.'],
  ['system.memory.utilization', 'gauge', '1', 'Share of the memory in use and available.'],
  ['system.paging.usage', 'updowncounter', 'By', 'Swap space used and free.'],
  ['system.filesystem.usage', 'updowncounter', 'By', 'File system space used, free and reserved (together the size).'],
  ['system.filesystem.limit', 'updowncounter', 'By', 'File system size.'],
  ['system.filesystem.utilization', 'gauge', '1', 'Share of the file system\'s size in use.'],
  ['system.disk.io', 'counter', 'By', 'Bytes read from and written to each disk.'],
  ['system.disk.operations', 'counter', '{operation}', 'Reads and writes completed by each disk.'],
  ['system.disk.io_time', 'counter', 's', 'Time each disk spent doing I/Os.'],
  ['system.disk.operation_time', 'counter', 's', 'Sum of the time each read and write took.'],
  ['system.disk.merged', 'counter', '{operation}', 'Reads and writes merged into others.'],
  ['system.network.io', 'counter', 'By', 'Bytes received and transmitted by each interface.'],
  ['system.network.packet.count', 'counter', '{packet}', 'Packets received and transmitted by each interface.'],
  ['system.network.packet.dropped', 'counter', '{packet}', 'Packets dropped by each interface.'],
  ['system.network.errors', 'counter', '{error}', 'Receive and transmit errors of each interface.'],
  ['system.uptime', 'gauge', 's', 'Seconds since the system booted.'],
  ['process.cpu.time', 'counter', 's', 'CPU seconds of this process, by mode.'],
  ['process.cpu.utilization', 'gauge', '1', 'CPU seconds of this process since the last collection, by mode, per second and per CPU it may use.'],
  ['process.memory.usage', 'updowncounter', 'By', 'Resident memory of this process.'],
  ['process.memory.virtual', 'updowncounter', 'By', 'Virtual memory of this process.'],
  ['process.thread.count', 'updowncounter', '{thread}', 'Threads of this process.'],
  ['process.unix.file_descriptor.count', 'updowncounter', '{file_descriptor}', 'File descriptors open in this process.'],
  ['container.cpu.time', 'counter', 's', 'CPU seconds of the control group of this process, by mode.'],
  ['container.memory.usage', 'counter', 'By', 'Memory used by the control group of this process.'],
];

const CREATE = {
  counter: 'createObservableCounter',
  updowncounter: 'createObservableUpDownCounter',
  gauge: 'createObservableGauge',
};

const PROCESS_INSTRUMENTS = new Set(INSTRUMENTS.filter(([name]) => name.startsWith('process.')).map(([name]) => name));

// Recorded when asked for (`utilization: true`), as the OpenTelemetry
// Collector's host metrics make them optional: the CPU's shares alone are
// as many data points as all the rest of a small host's.
const UTILIZATION_INSTRUMENTS = new Set(INSTRUMENTS.filter(([name]) => name.endsWith('.utilization')).map(([name]) => name));

// /proc/stat's modes onto the conventions' (irq and softirq are both
// "interrupt"; guest time is already part of user and nice).
const CPU_MODES = [
  ['user', (s) => s.user],
  ['nice', (s) => s.nice],
  ['system', (s) => s.system],
  ['idle', (s) => s.idle],
  ['iowait', (s) => s.iowait],
  ['interrupt', (s) => s.irq + s.softirq],
  ['steal', (s) => s.steal],
];

const DIRECTIONS = {
  disk: [
    ['read', 'readBytes', 'readsCompleted', 'readSeconds', 'readsMerged'],
    ['write', 'writtenBytes', 'writesCompleted', 'writeSeconds', 'writesMerged'],
  ],
  network: [
    ['receive', 'receiveBytes', 'receivePackets', 'receiveDropped', 'receiveErrors'],
    ['transmit', 'transmitBytes', 'transmitPackets', 'transmitDropped', 'transmitErrors'],
  ],
};

// The attribute sets of system.cpu.time, kept across collections.
const cpuAttributes = new Map();
function cpuModeAttributes(cpu) {
  let sets = cpuAttributes.get(cpu);
  if (sets === undefined) {
    sets = CPU_MODES.map(([mode]) => Object.freeze({ [CPU_MODE]: mode, [CPU_LOGICAL_NUMBER]: cpu }));
    cpuAttributes.set(cpu, sets);
  }
  return sets;
}

// A value for an instrument: none for a figure the record lacks, nor for an
// instrument not made (the utilizations unless asked for).
function observe(result, instrument, value, attributes) {
  if (instrument !== undefined && typeof value === 'number' && Number.isFinite(value)) result.observe(instrument, value, attributes);
}

// What the utilizations of the next collection are measured from: each
// CPU's seconds by mode, and the process's CPU seconds with when they were
// read. The first collection has nothing to measure from and records no
// utilization.
function utilizationState() {
  return { cpus: new Map(), process: null };
}

// Each logical CPU's share of the interval in each mode: the change of its
// seconds in the mode over the interval, the interval being that CPU's own
// (the change of its seconds in all modes), so a CPU's shares add up to 1.
function cpuUtilization(result, instrument, s, sets, state) {
  if (instrument === undefined) return; // not asked for: nothing to keep
  const now = CPU_MODES.map(([, figure]) => figure(s));
  const before = state.cpus.get(s.cpu);
  state.cpus.set(s.cpu, now);
  if (before === undefined) return;
  let elapsed = 0;
  for (let m = 0; m < now.length; m++) elapsed += now[m] - before[m];
  if (!(elapsed > 0)) return;
  for (let m = 0; m < now.length; m++) observe(result, instrument, (now[m] - before[m]) / elapsed, sets[m]);
}

// Records every instrument from one counters record; `state` carries what
// the utilizations are measured from, collection to collection.
function record(c, o, result, I, state) {
  const cpu = c.cpu;
  if (cpu && cpu.cpus.length > 0) {
    const time = I['system.cpu.time'];
    for (const s of cpu.cpus) {
      const sets = cpuModeAttributes(s.cpu);
      for (let m = 0; m < CPU_MODES.length; m++) observe(result, time, CPU_MODES[m][1](s), sets[m]);
      cpuUtilization(result, I['system.cpu.utilization'], s, sets, state);
    }
    observe(result, I['system.cpu.logical.count'], cpu.cpus.length);
  }
  const mem = c.memory;
  if (mem) {
    const total = mem.MemTotal;
    const available = mem.MemAvailable;
    if (total !== undefined && available !== undefined) {
      observe(result, I['system.memory.usage'], total - available, { [MEMORY_STATE]: 'used' });
      observe(result, I['system.memory.usage'], available, { [MEMORY_STATE]: 'available' });
      if (total > 0) {
        observe(result, I['system.memory.utilization'], (total - available) / total, { [MEMORY_STATE]: 'used' });
        observe(result, I['system.memory.utilization'], available / total, { [MEMORY_STATE]: 'available' });
      }
    }
    observe(result, I['system.memory.limit'], total);
    if (mem.SwapTotal !== undefined && mem.SwapFree !== undefined) {
      observe(result, I['system.paging.usage'], mem.SwapTotal - mem.SwapFree, { [PAGING_STATE]: 'used' });
      observe(result, I['system.paging.usage'], mem.SwapFree, { [PAGING_STATE]: 'free' });
    }
  }
  if (c.filesystems) {
    const seen = new Set();
    for (const f of c.filesystems) {
      if (f.sizeBytes === undefined) continue;
      if (excludes(o.mountPointsExclude, f.mountPoint) || excludes(o.fsTypesExclude, f.fsType)) continue;
      const key = `${f.device}\0${f.mountPoint}\0${f.fsType}`;
      if (seen.has(key)) continue;
      seen.add(key);
      const base = {
        [SYSTEM_DEVICE]: f.device,
        [FS_TYPE]: f.fsType,
        [FS_MODE]: f.readOnly ? 'ro' : 'rw',
        [FS_MOUNTPOINT]: f.mountPoint,
      };
      const usage = I['system.filesystem.usage'];
      observe(result, usage, f.sizeBytes - f.freeBytes, { ...base, [FS_STATE]: 'used' });
      observe(result, usage, f.availableBytes, { ...base, [FS_STATE]: 'free' });
      observe(result, usage, f.freeBytes - f.availableBytes, { ...base, [FS_STATE]: 'reserved' });
      observe(result, I['system.filesystem.limit'], f.sizeBytes, base);
      if (f.sizeBytes > 0) observe(result, I['system.filesystem.utilization'], (f.sizeBytes - f.freeBytes) / f.sizeBytes, base);
    }
  }
  if (c.disks) {
    for (const d of c.disks) {
      if (excludes(o.diskDevicesExclude, d.device)) continue;
      observe(result, I['system.disk.io_time'], d.ioSeconds, { [SYSTEM_DEVICE]: d.device });
      for (const [direction, bytes, ops, seconds, merged] of DIRECTIONS.disk) {
        const attributes = { [SYSTEM_DEVICE]: d.device, [DISK_DIRECTION]: direction };
        observe(result, I['system.disk.io'], d[bytes], attributes);
        observe(result, I['system.disk.operations'], d[ops], attributes);
        observe(result, I['system.disk.operation_time'], d[seconds], attributes);
        observe(result, I['system.disk.merged'], d[merged], attributes);
      }
    }
  }
  if (c.network) {
    for (const n of c.network) {
      if (excludes(o.netDevicesExclude, n.device)) continue;
      for (const [direction, bytes, packets, dropped, errors] of DIRECTIONS.network) {
        const attributes = { [INTERFACE]: n.device, [NETWORK_DIRECTION]: direction };
        observe(result, I['system.network.io'], n[bytes], attributes);
        observe(result, I['system.network.packet.count'], n[packets], attributes);
        observe(result, I['system.network.packet.dropped'], n[dropped], attributes);
        observe(result, I['system.network.errors'], n[errors], attributes);
      }
    }
  }
  observe(result, I['system.uptime'], c.host?.uptimeSeconds);
  const p = c.process;
  if (p && o.process) {
    observe(result, I['process.cpu.time'], p.cpuUserSeconds, { [CPU_MODE]: 'user' });
    observe(result, I['process.cpu.time'], p.cpuSystemSeconds, { [CPU_MODE]: 'system' });
    // The change of its CPU seconds over the wall time since the last
    // collection, per CPU the process may use.
    const utilization = I['process.cpu.utilization'];
    const now = utilization && { user: p.cpuUserSeconds, system: p.cpuSystemSeconds, at: performance.now() / 1000 };
    const before = state.process;
    state.process = now;
    const elapsed = now && before ? (now.at - before.at) * availableProcessors() : 0;
    if (elapsed > 0) {
      observe(result, utilization, (now.user - before.user) / elapsed, { [CPU_MODE]: 'user' });
      observe(result, utilization, (now.system - before.system) / elapsed, { [CPU_MODE]: 'system' });
    }
    observe(result, I['process.memory.usage'], p.residentBytes);
    observe(result, I['process.memory.virtual'], p.virtualBytes);
    observe(result, I['process.thread.count'], p.threads);
    observe(result, I['process.unix.file_descriptor.count'], p.openFds);
  }
  const g = c.cgroup;
  if (g) {
    // By mode where the group tells user and system apart, else the total.
    if (g.cpuUserSeconds !== undefined && g.cpuSystemSeconds !== undefined) {
      observe(result, I['container.cpu.time'], g.cpuUserSeconds, { [CPU_MODE]: 'user' });
      observe(result, I['container.cpu.time'], g.cpuSystemSeconds, { [CPU_MODE]: 'system' });
    } else {
      observe(result, I['container.cpu.time'], g.cpuUsageSeconds);
    }
    observe(result, I['container.memory.usage'], g.memoryUsageBytes);
  }
}

// The processors this process may run on (its affinity), as Node.js counts
// them.
function availableProcessors() {
  return typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
}

const GROUPS = ['cpu', 'memory', 'cgroup', 'filesystems', 'disks', 'network', 'host'];

class HostMetrics {
  /**
   * @param {object} [config]
   * @param {import('@opentelemetry/api').MeterProvider} [config.meterProvider] the global one when left out
   * @param {string} [config.name] the meter's name
   */
  constructor(config = {}) {
    if (config === null || typeof config !== 'object') throw new TypeError('HostMetrics takes an options object');
    const o = {
      process: config.process !== false,
      utilization: config.utilization === true,
      filesystemTimeout: config.filesystemTimeout,
      synchronous: config.synchronous === true,
      ...resolveExclusions(config, EXCLUSIONS),
    };
    this._options = o;
    this._name = config.name ?? 'system_info_node';
    this._meterProvider = config.meterProvider;
    this._started = null;
  }

  /** Creates the instruments and their batch callback; a second call does nothing. */
  start() {
    if (this._started) return;
    const provider = this._meterProvider ?? require('@opentelemetry/api').metrics.getMeterProvider();
    const meter = provider.getMeter(this._name);
    const o = this._options;
    const instruments = {};
    for (const [name, kind, unit, description] of INSTRUMENTS) {
      if (!o.process && PROCESS_INSTRUMENTS.has(name)) continue;
      if (!o.utilization && UTILIZATION_INSTRUMENTS.has(name)) continue;
      instruments[name] = meter[CREATE[kind]](name, { unit, description });
    }
    const groups = o.process ? [...GROUPS, 'process'] : GROUPS;
    const readOptions = o.filesystemTimeout === undefined ? undefined : { filesystemTimeout: o.filesystemTimeout };
    const state = utilizationState();
    let callback;
    if (o.synchronous) {
      const { readCounters } = require('../../counters/index.js');
      callback = (result) => record(readCounters(groups, readOptions), o, result, instruments, state);
    } else {
      const { readCounters } = require('../../counters/off-thread.js');
      callback = async (result) => record(await readCounters(groups, readOptions), o, result, instruments, state);
    }
    const observables = Object.values(instruments);
    meter.addBatchObservableCallback(callback, observables);
    this._started = { meter, callback, observables };
  }

  /** Removes the batch callback: the instruments report nothing more. */
  stop() {
    if (!this._started) return;
    const { meter, callback, observables } = this._started;
    meter.removeBatchObservableCallback(callback, observables);
    this._started = null;
  }
}

module.exports = { HostMetrics };
