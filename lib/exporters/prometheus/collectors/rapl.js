'use strict';

// node_rapl_<zone>_joules_total: the energy counters of the processor's
// RAPL zones (/sys/class/powercap), named and indexed as the node exporter
// 1.5 does: "package-1" is zone "package", index 1; another name takes as
// index the number of zones of that name before it (the second "core" is
// index 1). `path` is the zone's directory. A zone whose energy_uj only root
// may read is left out.

const path = require('node:path');

const help = (zone) => `Energy the RAPL ${zone} zone has used, in joules, since its counter last wrapped.`;

module.exports = {
  name: 'rapl',
  group: 'rapl',
  options: {
    raplEnableZoneLabel: { flag: '--collector.rapl.enable-zone-label', kind: 'boolean', default: false },
  },
  families: [],
  write(out, zones, o) {
    const seen = new Map();
    const byFamily = new Map();
    const dir = path.posix.join(o.root ?? '/', 'sys/class/powercap');
    for (const z of zones) {
      let name = z.name;
      let index;
      const pkg = /^package-(\d+)$/.exec(name);
      if (pkg) {
        name = 'package';
        index = pkg[1];
      } else {
        index = String(seen.get(name) ?? 0);
        seen.set(name, Number(index) + 1);
      }
      if (z.joules === undefined) continue;
      const family = o.raplEnableZoneLabel ? 'node_rapl_joules_total' : `node_rapl_${name}_joules_total`;
      const pairs = ['index', index, 'path', path.posix.join(dir, z.zone)];
      if (o.raplEnableZoneLabel) pairs.push('rapl_zone', name);
      if (!byFamily.has(family)) byFamily.set(family, { help: o.raplEnableZoneLabel ? 'Energy a RAPL zone has used, in joules, since its counter last wrapped.' : help(name), samples: [] });
      byFamily.get(family).samples.push([z.joules, out.labels(pairs)]);
    }
    for (const [family, { help: text, samples }] of byFamily) {
      out.family(family, 'counter', text);
      for (const [value, set] of samples) out.sample(value, set);
    }
  },
};
