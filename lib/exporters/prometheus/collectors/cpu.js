'use strict';

// node_cpu_*: each logical CPU's seconds by mode, from /proc/stat.

const { labelSet } = require('../labels.js');

const MODES = ['user', 'nice', 'system', 'idle', 'iowait', 'irq', 'softirq', 'steal'];
const GUEST_MODES = [
  ['user', 'guest'],
  ['nice', 'guestNice'],
];

// The label sets of a CPU's modes, kept across scrapes: a host's processor
// numbers do not change.
const cpuLabels = new Map();
function modeLabels(cpu) {
  let sets = cpuLabels.get(cpu);
  if (sets === undefined) {
    sets = {
      modes: MODES.map((mode) => labelSet(['cpu', cpu, 'mode', mode])),
      guest: GUEST_MODES.map(([mode]) => labelSet(['cpu', cpu, 'mode', mode])),
    };
    cpuLabels.set(cpu, sets);
  }
  return sets;
}

module.exports = {
  name: 'cpu',
  group: 'cpu',
  sources: ['/proc/stat'],
  families: [],
  write(out, cpu) {
    out.family('node_cpu_guest_seconds_total', 'counter', 'Seconds the CPUs spent running guests, by mode.');
    for (const s of cpu.cpus) {
      const sets = modeLabels(s.cpu).guest;
      for (let m = 0; m < GUEST_MODES.length; m++) out.sample(s[GUEST_MODES[m][1]], sets[m]);
    }
    out.family('node_cpu_seconds_total', 'counter', 'Seconds the CPUs spent in each mode.');
    for (const s of cpu.cpus) {
      const sets = modeLabels(s.cpu).modes;
      for (let m = 0; m < MODES.length; m++) out.sample(s[MODES[m]], sets[m]);
    }
  },
};
