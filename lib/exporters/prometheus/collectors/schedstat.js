'use strict';

// node_schedstat_*: /proc/schedstat, per processor.

const FAMILIES = [
  ['node_schedstat_running_seconds_total', 'counter', 'Seconds tasks spent running on the processor.', (c) => c.runningSeconds],
  ['node_schedstat_timeslices_total', 'counter', 'Timeslices run on the processor.', (c) => c.timeslices],
  ['node_schedstat_waiting_seconds_total', 'counter', 'Seconds runnable tasks spent waiting for the processor.', (c) => c.waitingSeconds],
];

module.exports = {
  name: 'schedstat',
  group: 'schedstat',
  families: FAMILIES.map(([name, type, help]) => [name, type, help]),
  write(out, cpus) {
    const [kept, sets] = out.distinct(cpus, (c) => ['cpu', c.cpu]);
    if (kept.length === 0) return;
    for (const [name, type, help, figure] of FAMILIES) {
      out.family(name, type, help);
      for (let i = 0; i < kept.length; i++) out.sample(figure(kept[i]), sets[i]);
    }
  },
};
