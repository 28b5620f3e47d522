'use strict';

// node_softnet_*_total: /proc/net/softnet_stat, one series per line of the
// file, labelled with the line's index as the node exporter 1.5 does (lines
// are written for online processors only).

const FAMILIES = [
  ['node_softnet_processed_total', 'Packets processed by the receive path.', 'processed'],
  ['node_softnet_dropped_total', 'Packets dropped for a full backlog.', 'dropped'],
  ['node_softnet_times_squeezed_total', 'Receive runs cut short with work left.', 'timesSqueezed'],
];

module.exports = {
  name: 'softnet',
  group: 'softnet',
  families: FAMILIES.map(([name, help]) => [name, 'counter', help]),
  write(out, softnet) {
    if (softnet.length === 0) return;
    const sets = softnet.map((_, i) => out.labels(['cpu', String(i)]));
    for (const [name, help, field] of FAMILIES) {
      out.family(name, 'counter', help);
      for (let i = 0; i < softnet.length; i++) out.sample(softnet[i][field], sets[i]);
    }
  },
};
