'use strict';

// process_*: the calling process under prom-client's default names.

const FAMILIES = [
  ['process_cpu_user_seconds_total', 'counter', 'User CPU time spent by the process, in seconds.', (p) => p.cpuUserSeconds],
  ['process_cpu_system_seconds_total', 'counter', 'System CPU time spent by the process, in seconds.', (p) => p.cpuSystemSeconds],
  ['process_cpu_seconds_total', 'counter', 'User and system CPU time spent by the process, in seconds.', (p) => (p.cpuUserSeconds === undefined || p.cpuSystemSeconds === undefined ? undefined : p.cpuUserSeconds + p.cpuSystemSeconds)],
  ['process_start_time_seconds', 'gauge', 'When the process started, in seconds since the Unix epoch.', (p) => p.startTime],
  ['process_resident_memory_bytes', 'gauge', 'Resident memory of the process, in bytes.', (p) => p.residentBytes],
  ['process_virtual_memory_bytes', 'gauge', 'Virtual memory of the process, in bytes.', (p) => p.virtualBytes],
  ['process_heap_bytes', 'gauge', 'The data segment of the process, in bytes.', (p) => p.dataBytes],
  ['process_open_fds', 'gauge', 'Open file descriptors of the process.', (p) => p.openFds],
  ['process_max_fds', 'gauge', 'Most file descriptors the process may open.', (p) => (Number.isFinite(p.maxFds) ? p.maxFds : undefined)],
];

// How prom-client's AggregatorRegistry joins these across cluster workers:
// each worker's own figures, summed as prom-client's default metrics are,
// but for the start time, which is left out.
const AGGREGATORS = Object.fromEntries(FAMILIES.map(([name]) => [name, 'sum']));
AGGREGATORS.process_start_time_seconds = 'omit';

module.exports = {
  name: 'process',
  group: 'process',
  families: FAMILIES.map(([name, type, help]) => [name, type, help]),
  aggregators: AGGREGATORS,
  write(out, p) {
    for (const [name, type, help, figure] of FAMILIES) {
      out.family(name, type, help);
      out.sample(figure(p), out.NO_LABELS);
    }
  },
};
