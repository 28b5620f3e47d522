'use strict';

// node_network_* of /sys/class/net: each interface's state.

const { DEFAULTS, excludes } = require('../../exclusions.js');

const FAMILIES = [
  ['node_network_carrier', 'gauge', 'Whether the interface has a carrier (1) or not (0).', (n) => n.carrier],
  ['node_network_mtu_bytes', 'gauge', 'The interface MTU, in bytes.', (n) => n.mtu],
  ['node_network_speed_bytes', 'gauge', 'The link speed, in bytes per second.', (n) => n.speedBytes],
  ['node_network_up', 'gauge', 'Whether the interface operstate is "up" (1) or not (0).', (n) => n.up],
];
const INFO = ['node_network_info', 'gauge', 'Interface details, in labels; the value is always 1.'];

module.exports = {
  name: 'netclass',
  group: 'network',
  // The interfaces are those of /proc/net/dev: without it there is none to
  // give a state.
  sources: ['/proc/net/dev', '/sys/class/net'],
  options: {
    netClassDevicesExclude: { flag: '--collector.netclass.ignored-devices', kind: 'regexp', default: DEFAULTS.netClassDevicesExclude },
  },
  // An ignored interface's state in /sys/class/net is not read.
  unread: {
    option: 'unreadInterfaces',
    name: (n) => n.device,
    reported: (n, o) => !excludes(o.netClassDevicesExclude, n.device),
  },
  families: [INFO, ...FAMILIES].map(([name, type, help]) => [name, type, help]),
  write(out, network, o) {
    const [classed, sets] = out.distinct(
      network.filter((n) => !excludes(o.netClassDevicesExclude, n.device)),
      (n) => ['device', n.device],
    );
    out.family(...INFO);
    for (const n of classed) out.sample(1, out.labels(['address', n.address, 'device', n.device, 'operstate', n.operState]));
    for (const [name, type, help, figure] of FAMILIES) {
      out.family(name, type, help);
      for (let i = 0; i < classed.length; i++) out.sample(figure(classed[i]), sets[i]);
    }
  },
};
