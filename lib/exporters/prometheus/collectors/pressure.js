'use strict';

// node_pressure_*: /proc/pressure/{cpu,memory,io} in seconds; "some" is
// waiting, "full" stalled. The node exporter 1.5 writes no stalled family
// for the CPU.

const FAMILIES = [
  ['node_pressure_cpu_waiting_seconds_total', 'Time some task waited for a CPU, in seconds.', 'cpuWaitingSeconds'],
  ['node_pressure_memory_waiting_seconds_total', 'Time some task waited for memory, in seconds.', 'memoryWaitingSeconds'],
  ['node_pressure_memory_stalled_seconds_total', 'Time all non-idle tasks were stalled for memory, in seconds.', 'memoryStalledSeconds'],
  ['node_pressure_io_waiting_seconds_total', 'Time some task waited for I/O, in seconds.', 'ioWaitingSeconds'],
  ['node_pressure_io_stalled_seconds_total', 'Time all non-idle tasks were stalled for I/O, in seconds.', 'ioStalledSeconds'],
];

module.exports = {
  name: 'pressure',
  group: 'pressure',
  families: FAMILIES.map(([name, help]) => [name, 'counter', help]),
  write(out, pressure) {
    for (const [name, help, field] of FAMILIES) {
      if (pressure[field] === undefined) continue;
      out.family(name, 'counter', help);
      out.sample(pressure[field], out.NO_LABELS);
    }
  },
};
