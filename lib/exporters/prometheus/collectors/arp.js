'use strict';

// node_arp_entries: the entries of /proc/net/arp per interface.

module.exports = {
  name: 'arp',
  group: 'arp',
  options: {
    arpDevicesInclude: { flag: '--collector.arp.device-include', kind: 'regexp', default: null },
    arpDevicesExclude: { flag: '--collector.arp.device-exclude', kind: 'regexp', default: null },
  },
  families: [['node_arp_entries', 'gauge', 'ARP entries of the interface.']],
  write(out, arp, o) {
    const kept = arp.filter(
      (a) => (!o.arpDevicesInclude || o.arpDevicesInclude.test(a.device)) && !(o.arpDevicesExclude && o.arpDevicesExclude.test(a.device)),
    );
    if (kept.length === 0) return;
    out.family('node_arp_entries', 'gauge', 'ARP entries of the interface.');
    for (const a of kept) out.sample(a.entries, out.labels(['device', a.device]));
  },
};
