'use strict';

// node_load*: /proc/loadavg.

module.exports = {
  name: 'loadavg',
  group: 'cpu',
  sources: ['/proc/loadavg'],
  families: [],
  write(out, cpu) {
    out.family('node_load1', 'gauge', 'Load average over 1 minute.');
    out.sample(cpu.load1, out.NO_LABELS);
    out.family('node_load5', 'gauge', 'Load average over 5 minutes.');
    out.sample(cpu.load5, out.NO_LABELS);
    out.family('node_load15', 'gauge', 'Load average over 15 minutes.');
    out.sample(cpu.load15, out.NO_LABELS);
  },
};
