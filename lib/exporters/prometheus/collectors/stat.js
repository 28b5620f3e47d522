'use strict';

// node_boot_time_seconds, node_context_switches_total, node_forks_total,
// node_intr_total, node_procs_*: the system-wide figures of /proc/stat;
// node_softirqs_total by vector when asked for.

const FAMILIES = [
  ['node_boot_time_seconds', 'gauge', 'When the system booted, in seconds since the Unix epoch.', 'bootTime'],
  ['node_context_switches_total', 'counter', 'Context switches since boot.', 'contextSwitches'],
  ['node_forks_total', 'counter', 'Processes and threads created since boot.', 'forks'],
  ['node_intr_total', 'counter', 'Interrupts serviced since boot.', 'interrupts'],
  ['node_procs_blocked', 'gauge', 'Processes blocked waiting for I/O.', 'procsBlocked'],
  ['node_procs_running', 'gauge', 'Processes in runnable state.', 'procsRunning'],
];

const SOFTIRQS = ['node_softirqs_total', 'counter', 'Software interrupts serviced since boot, by vector.'];

module.exports = {
  name: 'stat',
  group: 'cpu',
  sources: ['/proc/stat'],
  options: {
    statSoftirq: { flag: '--collector.stat.softirq', kind: 'boolean', default: false },
  },
  families: [SOFTIRQS],
  write(out, cpu, o) {
    for (const [name, type, help, field] of FAMILIES) {
      out.family(name, type, help);
      out.sample(cpu[field], out.NO_LABELS);
    }
    if (!o.statSoftirq) return;
    out.family(...SOFTIRQS);
    for (const [vector, count] of Object.entries(cpu.softirqs ?? {})) out.sample(count, out.labels(['vector', vector]));
  },
};
