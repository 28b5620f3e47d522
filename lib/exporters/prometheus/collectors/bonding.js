'use strict';

// node_bonding_*: each bonding master's slaves, and those whose MII status
// is "up".

const FAMILIES = [
  ['node_bonding_slaves', 'gauge', 'Slaves of the bonding master.'],
  ['node_bonding_active', 'gauge', 'Slaves of the bonding master whose link is up.'],
];

module.exports = {
  name: 'bonding',
  group: 'bonding',
  families: FAMILIES,
  write(out, masters) {
    const [slaves, active] = FAMILIES;
    const [kept, sets] = out.distinct(masters, (m) => ['master', m.master]);
    out.family(...slaves);
    kept.forEach((m, i) => out.sample(m.slaves.length, sets[i]));
    out.family(...active);
    kept.forEach((m, i) => out.sample(m.slaves.filter((s) => s.miiStatus === 'up').length, sets[i]));
  },
};
