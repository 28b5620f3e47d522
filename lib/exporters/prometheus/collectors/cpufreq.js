'use strict';

// node_cpu_frequency_* and node_cpu_scaling_frequency_*: each processor's
// cpufreq policy.

const FAMILIES = [
  ['node_cpu_frequency_hertz', 'gauge', 'Current processor clock as the hardware reports it, in hertz.', (c) => c.frequencyHertz],
  ['node_cpu_frequency_max_hertz', 'gauge', 'Highest clock the processor can run at, in hertz.', (c) => c.frequencyMaxHertz],
  ['node_cpu_frequency_min_hertz', 'gauge', 'Lowest clock the processor can run at, in hertz.', (c) => c.frequencyMinHertz],
  ['node_cpu_scaling_frequency_hertz', 'gauge', 'Current processor clock as the governor set it, in hertz.', (c) => c.scalingFrequencyHertz],
  ['node_cpu_scaling_frequency_max_hertz', 'gauge', 'Highest clock the governor may choose, in hertz.', (c) => c.scalingFrequencyMaxHertz],
  ['node_cpu_scaling_frequency_min_hertz', 'gauge', 'Lowest clock the governor may choose, in hertz.', (c) => c.scalingFrequencyMinHertz],
];

module.exports = {
  name: 'cpufreq',
  group: 'cpufreq',
  families: FAMILIES.map(([name, type, help]) => [name, type, help]),
  write(out, cpus) {
    const [kept, sets] = out.distinct(cpus, (c) => ['cpu', c.cpu]);
    for (const [name, type, help, figure] of FAMILIES) {
      // A family only where some processor has its figure, as a file
      // readable by root only gives none to others.
      if (!kept.some((c) => figure(c) !== undefined)) continue;
      out.family(name, type, help);
      for (let i = 0; i < kept.length; i++) out.sample(figure(kept[i]), sets[i]);
    }
  },
};
