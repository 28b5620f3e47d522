'use strict';

// container_*: the calling process's control group under cAdvisor's names,
// each series labelled with the path of the group its figure comes from as
// cAdvisor's `id`: version 1 may place the process in one group for the CPU
// time (cpuacct), another for the CPU quota (cpu) and another for the
// memory. A limit the kernel writes as "max" (Infinity in the record) has no
// sample: cAdvisor's own 0 would read as a limit of nothing.

const FAMILIES = [
  ['container_cpu_usage_seconds_total', 'counter', 'CPU time consumed by the control group, in seconds.', 'cpuUsageSeconds', 'cpuacctPath'],
  ['container_cpu_user_seconds_total', 'counter', 'User CPU time consumed by the control group, in seconds.', 'cpuUserSeconds', 'cpuacctPath'],
  ['container_cpu_system_seconds_total', 'counter', 'System CPU time consumed by the control group, in seconds.', 'cpuSystemSeconds', 'cpuacctPath'],
  ['container_cpu_cfs_periods_total', 'counter', 'CPU enforcement periods elapsed.', 'cpuPeriods', 'cpuPath'],
  ['container_cpu_cfs_throttled_periods_total', 'counter', 'CPU enforcement periods in which the group was throttled.', 'cpuThrottledPeriods', 'cpuPath'],
  ['container_cpu_cfs_throttled_seconds_total', 'counter', 'Time the group was throttled, in seconds.', 'cpuThrottledSeconds', 'cpuPath'],
  ['container_spec_cpu_quota', 'gauge', 'CPU quota of the group, in microseconds per period.', 'cpuQuotaMicroseconds', 'cpuPath', true],
  ['container_spec_cpu_period', 'gauge', 'CPU enforcement period of the group, in microseconds.', 'cpuPeriodMicroseconds', 'cpuPath', true],
  ['container_memory_usage_bytes', 'gauge', 'Memory used by the control group, in bytes.', 'memoryUsageBytes', 'memoryPath'],
  ['container_memory_working_set_bytes', 'gauge', 'Memory used by the control group less its inactive file cache, in bytes.', 'memoryWorkingSetBytes', 'memoryPath'],
  ['container_spec_memory_limit_bytes', 'gauge', 'Memory limit of the control group, in bytes.', 'memoryMaxBytes', 'memoryPath', true],
  ['container_memory_swap', 'gauge', 'Swap used by the control group, in bytes.', 'swapUsageBytes', 'memoryPath'],
  ['container_spec_memory_swap_limit_bytes', 'gauge', 'Swap limit of the control group, in bytes.', 'swapMaxBytes', 'memoryPath', true],
  ['container_oom_events_total', 'counter', 'Processes of the control group killed for want of memory.', 'oomKills', 'memoryPath'],
  // Version 2's pressure files: "some" is waiting, "full" stalled.
  ['container_pressure_cpu_waiting_seconds_total', 'counter', 'Time some task of the group waited for a CPU, in seconds.', 'cpuPressureWaitingSeconds', 'cpuPath'],
  ['container_pressure_cpu_stalled_seconds_total', 'counter', 'Time all tasks of the group were stalled for CPU, in seconds.', 'cpuPressureStalledSeconds', 'cpuPath'],
  ['container_pressure_memory_waiting_seconds_total', 'counter', 'Time some task of the group waited for memory, in seconds.', 'memoryPressureWaitingSeconds', 'memoryPath'],
  ['container_pressure_memory_stalled_seconds_total', 'counter', 'Time all tasks of the group were stalled for memory, in seconds.', 'memoryPressureStalledSeconds', 'memoryPath'],
  ['container_pressure_io_waiting_seconds_total', 'counter', 'Time some task of the group waited for I/O, in seconds.', 'ioPressureWaitingSeconds', 'cpuPath'],
  ['container_pressure_io_stalled_seconds_total', 'counter', 'Time all tasks of the group were stalled for I/O, in seconds.', 'ioPressureStalledSeconds', 'cpuPath'],
];

module.exports = {
  name: 'container',
  group: 'cgroup',
  families: [],
  write(out, g) {
    for (const [name, type, help, field, group, limit] of FAMILIES) {
      // A record that names no group for the controller (one made by hand
      // for render()) has the process's group.
      out.family(name, type, help);
      const value = g[field];
      out.sample(limit && !Number.isFinite(value) ? undefined : value, out.labels(['id', g[group] ?? g.path]));
    }
  },
};
