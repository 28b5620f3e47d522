'use strict';

// One counters record into the instruments (instruments.js): each figure
// the record has under its instrument and attributes; a figure the record
// lacks (an older kernel's, or a field the native module does not read yet)
// records nothing. The attribute objects of devices, mounts and interfaces
// are made once and kept from one collection to the next.

const os = require('node:os');

const { excludes } = require('../exclusions.js');

// Attribute names.
const CPU_MODE = 'cpu.mode';
const CPU_LOGICAL_NUMBER = 'cpu.logical_number';
const SYSTEM_DEVICE = 'system.device.name';
const MEMORY_STATE = 'system.memory.state';
const SLAB_STATE = 'system.memory.linux.slab.state';
const PAGING_STATE = 'system.paging.state';
const FS_STATE = 'system.filesystem.state';
const FS_TYPE = 'system.filesystem.type';
const FS_MODE = 'system.filesystem.mode';
const FS_MOUNTPOINT = 'system.filesystem.mountpoint';
const DISK_DIRECTION = 'disk.io.direction';
const INTERFACE = 'network.interface.name';
const NETWORK_DIRECTION = 'network.io.direction';
const CONTEXT_SWITCH_TYPE = 'process.context_switch.type';
const FAULT_TYPE = 'system.paging.fault.type';

const one = (name, value) => Object.freeze({ [name]: value });
const MEMORY = { used: one(MEMORY_STATE, 'used'), available: one(MEMORY_STATE, 'available') };
const SLAB = { reclaimable: one(SLAB_STATE, 'reclaimable'), unreclaimable: one(SLAB_STATE, 'unreclaimable') };
const PAGING = { used: one(PAGING_STATE, 'used'), free: one(PAGING_STATE, 'free') };
const MODE = { user: one(CPU_MODE, 'user'), system: one(CPU_MODE, 'system') };
const DISK_IO = { read: one(DISK_DIRECTION, 'read'), write: one(DISK_DIRECTION, 'write') };
const SWITCH = { voluntary: one(CONTEXT_SWITCH_TYPE, 'voluntary'), involuntary: one(CONTEXT_SWITCH_TYPE, 'involuntary') };
const FAULT = { minor: one(FAULT_TYPE, 'minor'), major: one(FAULT_TYPE, 'major') };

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

// The attribute sets of system.cpu.time, kept across collections: a
// host's processor numbers do not change.
const cpuAttributes = new Map();
function cpuModeAttributes(cpu) {
  let sets = cpuAttributes.get(cpu);
  if (sets === undefined) {
    sets = CPU_MODES.map(([mode]) => Object.freeze({ [CPU_MODE]: mode, [CPU_LOGICAL_NUMBER]: cpu }));
    cpuAttributes.set(cpu, sets);
  }
  return sets;
}

// The attribute sets of a device, mount or interface, kept from one
// collection to the next; one not seen in the last two is forgotten, so the
// cache stays the size of the host.
function attributeCache() {
  let current = new Map();
  let previous = new Map();
  return {
    rotate() {
      previous = current;
      current = new Map();
    },
    get(key, make) {
      let sets = current.get(key);
      if (sets === undefined) {
        sets = previous.get(key) ?? make();
        current.set(key, sets);
      }
      return sets;
    },
  };
}

const mounts = attributeCache();
const disks = attributeCache();
const interfaces = attributeCache();

function mountAttributes(f) {
  const mode = f.readOnly ? 'ro' : 'rw';
  return mounts.get(`${f.device}\0${f.mountPoint}\0${f.fsType}\0${mode}`, () => {
    const base = Object.freeze({ [SYSTEM_DEVICE]: f.device, [FS_TYPE]: f.fsType, [FS_MODE]: mode, [FS_MOUNTPOINT]: f.mountPoint });
    const state = (s) => Object.freeze({ ...base, [FS_STATE]: s });
    return { base, used: state('used'), free: state('free'), reserved: state('reserved') };
  });
}

function diskAttributes(device) {
  return disks.get(device, () => ({
    device: Object.freeze({ [SYSTEM_DEVICE]: device }),
    directions: DIRECTIONS.disk.map(([direction]) => Object.freeze({ [SYSTEM_DEVICE]: device, [DISK_DIRECTION]: direction })),
  }));
}

function interfaceAttributes(device) {
  return interfaces.get(device, () => DIRECTIONS.network.map(([direction]) => Object.freeze({ [INTERFACE]: device, [NETWORK_DIRECTION]: direction })));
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

// The processors this process may run on (its affinity), as Node.js counts
// them.
function availableProcessors() {
  return typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
}

function recordCpu(cpu, result, I, state) {
  if (cpu.cpus.length > 0) {
    const time = I['system.cpu.time'];
    for (const s of cpu.cpus) {
      const sets = cpuModeAttributes(s.cpu);
      for (let m = 0; m < CPU_MODES.length; m++) observe(result, time, CPU_MODES[m][1](s), sets[m]);
      cpuUtilization(result, I['system.cpu.utilization'], s, sets, state);
    }
    observe(result, I['system.cpu.logical.count'], cpu.cpus.length);
  }
  observe(result, I['system.cpu.load_average.1m'], cpu.load1);
  observe(result, I['system.cpu.load_average.5m'], cpu.load5);
  observe(result, I['system.cpu.load_average.15m'], cpu.load15);
  observe(result, I['system.process.created'], cpu.forks);
}

function recordMemory(mem, result, I) {
  const total = mem.MemTotal;
  const available = mem.MemAvailable;
  if (total !== undefined && available !== undefined) {
    observe(result, I['system.memory.usage'], total - available, MEMORY.used);
    observe(result, I['system.memory.usage'], available, MEMORY.available);
    if (total > 0) {
      observe(result, I['system.memory.utilization'], (total - available) / total, MEMORY.used);
      observe(result, I['system.memory.utilization'], available / total, MEMORY.available);
    }
  }
  observe(result, I['system.memory.limit'], total);
  observe(result, I['system.memory.linux.available'], available);
  observe(result, I['system.memory.linux.shared'], mem.Shmem);
  observe(result, I['system.memory.linux.slab.usage'], mem.SReclaimable, SLAB.reclaimable);
  observe(result, I['system.memory.linux.slab.usage'], mem.SUnreclaim, SLAB.unreclaimable);
  if (mem.SwapTotal !== undefined && mem.SwapFree !== undefined) {
    observe(result, I['system.paging.usage'], mem.SwapTotal - mem.SwapFree, PAGING.used);
    observe(result, I['system.paging.usage'], mem.SwapFree, PAGING.free);
  }
}

function recordFilesystems(filesystems, o, result, I) {
  const seen = new Set();
  for (const f of filesystems) {
    if (f.sizeBytes === undefined) continue;
    if (excludes(o.mountPointsExclude, f.mountPoint) || excludes(o.fsTypesExclude, f.fsType)) continue;
    const key = `${f.device}\0${f.mountPoint}\0${f.fsType}`;
    if (seen.has(key)) continue;
    seen.add(key);
    const a = mountAttributes(f);
    const usage = I['system.filesystem.usage'];
    observe(result, usage, f.sizeBytes - f.freeBytes, a.used);
    observe(result, usage, f.availableBytes, a.free);
    observe(result, usage, f.freeBytes - f.availableBytes, a.reserved);
    observe(result, I['system.filesystem.limit'], f.sizeBytes, a.base);
    if (f.sizeBytes > 0) observe(result, I['system.filesystem.utilization'], (f.sizeBytes - f.freeBytes) / f.sizeBytes, a.base);
    // A file system without inodes of its own (0 of 0) has none to count.
    if (f.files > 0) {
      observe(result, I['system.filesystem.inodes.usage'], f.files - f.filesFree, a.used);
      observe(result, I['system.filesystem.inodes.usage'], f.filesFree, a.free);
    }
  }
}

function recordDisks(list, o, result, I) {
  for (const d of list) {
    if (excludes(o.diskDevicesExclude, d.device)) continue;
    const a = diskAttributes(d.device);
    observe(result, I['system.disk.io_time'], d.ioSeconds, a.device);
    for (let k = 0; k < DIRECTIONS.disk.length; k++) {
      const [, bytes, ops, seconds, merged] = DIRECTIONS.disk[k];
      const attributes = a.directions[k];
      observe(result, I['system.disk.io'], d[bytes], attributes);
      observe(result, I['system.disk.operations'], d[ops], attributes);
      observe(result, I['system.disk.operation_time'], d[seconds], attributes);
      observe(result, I['system.disk.merged'], d[merged], attributes);
    }
  }
}

function recordNetwork(list, o, result, I) {
  for (const n of list) {
    if (excludes(o.netDevicesExclude, n.device)) continue;
    const sets = interfaceAttributes(n.device);
    for (let k = 0; k < DIRECTIONS.network.length; k++) {
      const [, bytes, packets, dropped, errors] = DIRECTIONS.network[k];
      const attributes = sets[k];
      observe(result, I['system.network.io'], n[bytes], attributes);
      observe(result, I['system.network.packet.count'], n[packets], attributes);
      observe(result, I['system.network.packet.dropped'], n[dropped], attributes);
      observe(result, I['system.network.errors'], n[errors], attributes);
    }
  }
}

function recordProcess(p, result, I, state) {
  observe(result, I['process.cpu.time'], p.cpuUserSeconds, MODE.user);
  observe(result, I['process.cpu.time'], p.cpuSystemSeconds, MODE.system);
  // The change of its CPU seconds over the wall time since the last
  // collection, per CPU the process may use.
  const utilization = I['process.cpu.utilization'];
  const now = utilization && { user: p.cpuUserSeconds, system: p.cpuSystemSeconds, at: performance.now() / 1000 };
  const before = state.process;
  state.process = now;
  const elapsed = now && before ? (now.at - before.at) * availableProcessors() : 0;
  if (elapsed > 0) {
    observe(result, utilization, (now.user - before.user) / elapsed, MODE.user);
    observe(result, utilization, (now.system - before.system) / elapsed, MODE.system);
  }
  observe(result, I['process.memory.usage'], p.residentBytes);
  observe(result, I['process.memory.virtual'], p.virtualBytes);
  observe(result, I['process.thread.count'], p.threads);
  observe(result, I['process.unix.file_descriptor.count'], p.openFds);
  observe(result, I['process.disk.io'], p.readBytes, DISK_IO.read);
  observe(result, I['process.disk.io'], p.writtenBytes, DISK_IO.write);
  observe(result, I['process.context_switches'], p.voluntaryContextSwitches, SWITCH.voluntary);
  observe(result, I['process.context_switches'], p.involuntaryContextSwitches, SWITCH.involuntary);
  observe(result, I['process.paging.faults'], p.minorFaults, FAULT.minor);
  observe(result, I['process.paging.faults'], p.majorFaults, FAULT.major);
  if (p.startTime !== undefined) observe(result, I['process.uptime'], Date.now() / 1000 - p.startTime);
}

function recordCgroup(g, result, I) {
  // By mode where the group tells user and system apart, else the total.
  if (g.cpuUserSeconds !== undefined && g.cpuSystemSeconds !== undefined) {
    observe(result, I['container.cpu.time'], g.cpuUserSeconds, MODE.user);
    observe(result, I['container.cpu.time'], g.cpuSystemSeconds, MODE.system);
  } else {
    observe(result, I['container.cpu.time'], g.cpuUsageSeconds);
  }
  observe(result, I['container.memory.usage'], g.memoryUsageBytes);
  observe(result, I['container.memory.working_set'], g.memoryWorkingSetBytes);
  // A limit the kernel writes as "max" (Infinity, or null) leaves none.
  if (Number.isFinite(g.memoryMaxBytes) && g.memoryWorkingSetBytes !== undefined) {
    observe(result, I['container.memory.available'], Math.max(0, g.memoryMaxBytes - g.memoryWorkingSetBytes));
  }
}

// Records every instrument from one counters record; `state` carries what
// the utilizations are measured from, collection to collection.
function record(c, o, result, I, state) {
  mounts.rotate();
  disks.rotate();
  interfaces.rotate();
  if (c.cpu) recordCpu(c.cpu, result, I, state);
  if (c.memory) recordMemory(c.memory, result, I);
  if (c.filesystems) recordFilesystems(c.filesystems, o, result, I);
  if (c.disks) recordDisks(c.disks, o, result, I);
  if (c.network) recordNetwork(c.network, o, result, I);
  observe(result, I['system.uptime'], c.host?.uptimeSeconds);
  if (c.process && o.process) recordProcess(c.process, result, I, state);
  if (c.cgroup) recordCgroup(c.cgroup, result, I);
}

module.exports = { record, utilizationState };
