'use strict';

// The instruments: the metrics of the OpenTelemetry semantic conventions
// whose data the counters record holds, with the conventions' instrument
// kind and unit, and the counters group each is recorded from (the groups a
// HostMetrics reads are those of the instruments it makes). Names, units
// and attribute values are the conventions' (the constants of
// @opentelemetry/semantic-conventions/incubating, written out here so that
// package is not needed at run time).
//
// Two kinds of figure the conventions name no metric for are recorded under
// the names of the OpenTelemetry Collector's host metrics receiver, so that
// dashboards made for it read them: the file systems' inodes
// (system.filesystem.inodes.usage) and the load average
// (system.cpu.load_average.*). `collector: true` marks them.

// name, kind, unit, group, description. The kinds are the conventions'
// instruments: counter, updowncounter, gauge (all observable here).
const INSTRUMENTS = [
  ['system.cpu.time', 'counter', 's', 'cpu', 'Seconds each logical CPU spent in each mode.'],
  ['system.cpu.utilization', 'gauge', '1', 'cpu', 'Share of the time since the last collection each logical CPU spent in each mode.'],
  ['system.cpu.logical.count', 'updowncounter', '{cpu}', 'cpu', 'Logical CPUs of the system.'],
  ['system.cpu.load_average.1m', 'gauge', '{thread}', 'cpu', 'Load average over 1 minute.', true],
  ['system.cpu.load_average.5m', 'gauge', '{thread}', 'cpu', 'Load average over 5 minutes.', true],
  ['system.cpu.load_average.15m', 'gauge', '{thread}', 'cpu', 'Load average over 15 minutes.', true],
  ['system.process.created', 'counter', '{process}', 'cpu', 'Processes and threads created since boot.'],
  ['system.memory.usage', 'updowncounter', 'By', 'memory', 'Memory in use and available (together the limit).'],
  ['system.memory.limit', 'updowncounter', 'By', 'memory', 'Total memory of the system.'],
  ['system.memory.utilization', 'gauge', '1', 'memory', 'Share of the memory in use and available.'],
  ['system.memory.linux.available', 'updowncounter', 'By', 'memory', 'Memory the kernel estimates is available for new work without swapping (MemAvailable).'],
  ['system.memory.linux.shared', 'updowncounter', 'By', 'memory', 'Shared memory, tmpfs included (Shmem).'],
  ['system.memory.linux.slab.usage', 'updowncounter', 'By', 'memory', 'Kernel slab memory, reclaimable and not.'],
  ['system.paging.usage', 'updowncounter', 'By', 'memory', 'Swap space used and free.'],
  ['system.filesystem.usage', 'updowncounter', 'By', 'filesystems', 'File system space used, free and reserved (together the size).'],
  ['system.filesystem.limit', 'updowncounter', 'By', 'filesystems', 'File system size.'],
  ['system.filesystem.utilization', 'gauge', '1', 'filesystems', 'Share of the file system\'s size in use.'],
  ['system.filesystem.inodes.usage', 'updowncounter', '{inode}', 'filesystems', 'File system inodes used and free.', true],
  ['system.disk.io', 'counter', 'By', 'disks', 'Bytes read from and written to each disk.'],
  ['system.disk.operations', 'counter', '{operation}', 'disks', 'Reads and writes completed by each disk.'],
  ['system.disk.io_time', 'counter', 's', 'disks', 'Time each disk spent doing I/Os.'],
  ['system.disk.operation_time', 'counter', 's', 'disks', 'Sum of the time each read and write took.'],
  ['system.disk.merged', 'counter', '{operation}', 'disks', 'Reads and writes merged into others.'],
  ['system.network.io', 'counter', 'By', 'network', 'Bytes received and transmitted by each interface.'],
  ['system.network.packet.count', 'counter', '{packet}', 'network', 'Packets received and transmitted by each interface.'],
  ['system.network.packet.dropped', 'counter', '{packet}', 'network', 'Packets dropped by each interface.'],
  ['system.network.errors', 'counter', '{error}', 'network', 'Receive and transmit errors of each interface.'],
  ['system.uptime', 'gauge', 's', 'host', 'Seconds since the system booted.'],
  ['process.cpu.time', 'counter', 's', 'process', 'CPU seconds of this process, by mode.'],
  ['process.cpu.utilization', 'gauge', '1', 'process', 'CPU seconds of this process since the last collection, by mode, per second and per CPU it may use.'],
  ['process.memory.usage', 'updowncounter', 'By', 'process', 'Resident memory of this process.'],
  ['process.memory.virtual', 'updowncounter', 'By', 'process', 'Virtual memory of this process.'],
  ['process.thread.count', 'updowncounter', '{thread}', 'process', 'Threads of this process.'],
  ['process.unix.file_descriptor.count', 'updowncounter', '{file_descriptor}', 'process', 'File descriptors open in this process.'],
  ['process.disk.io', 'counter', 'By', 'process', 'Bytes this process read from and wrote to storage.'],
  ['process.context_switches', 'counter', '{context_switch}', 'process', 'Times this process was switched out, voluntarily and not.'],
  ['process.paging.faults', 'counter', '{fault}', 'process', 'Page faults of this process, minor and major.'],
  ['process.uptime', 'gauge', 's', 'process', 'Seconds since this process started.'],
  ['container.cpu.time', 'counter', 's', 'cgroup', 'CPU seconds of the control group of this process, by mode.'],
  ['container.memory.usage', 'updowncounter', 'By', 'cgroup', 'Memory used by the control group of this process.'],
  ['container.memory.working_set', 'updowncounter', 'By', 'cgroup', 'Memory used by the control group less its inactive file cache.'],
  ['container.memory.available', 'updowncounter', 'By', 'cgroup', 'The control group\'s memory limit less its working set (none without a limit).'],
].map(([name, kind, unit, group, description, collector = false]) => ({ name, kind, unit, group, description, collector }));

const CREATE = {
  counter: 'createObservableCounter',
  updowncounter: 'createObservableUpDownCounter',
  gauge: 'createObservableGauge',
};

module.exports = { INSTRUMENTS, CREATE };
