'use strict';

// node_network_* of /sys/class/net: each interface's attributes.

const { DEFAULTS, excludes } = require('../../exclusions.js');

const FAMILIES = [
  ['node_network_address_assign_type', 'gauge', 'How the hardware address was assigned (addr_assign_type).', (n) => n.addressAssignType],
  ['node_network_carrier', 'gauge', 'Whether the interface has a carrier (1) or not (0).', (n) => n.carrier],
  ['node_network_carrier_changes_total', 'counter', 'Changes of the carrier state since the interface was created.', (n) => n.carrierChanges],
  ['node_network_carrier_down_changes_total', 'counter', 'Carrier losses since the interface was created.', (n) => n.carrierDownChanges],
  ['node_network_carrier_up_changes_total', 'counter', 'Carrier gains since the interface was created.', (n) => n.carrierUpChanges],
  ['node_network_device_id', 'gauge', 'The port of the device sharing its hardware (dev_id).', (n) => n.deviceId],
  ['node_network_dormant', 'gauge', 'Whether the interface is dormant (1) or not (0).', (n) => n.dormant],
  ['node_network_flags', 'gauge', 'The interface flags (IFF_*), as a number.', (n) => n.flags],
  ['node_network_iface_id', 'gauge', 'The interface index.', (n) => n.ifaceId],
  ['node_network_iface_link', 'gauge', 'The index of the interface it sends through (its own when none).', (n) => n.ifaceLink],
  ['node_network_iface_link_mode', 'gauge', 'The link mode (link_mode): 0 default, 1 dormant.', (n) => n.ifaceLinkMode],
  ['node_network_mtu_bytes', 'gauge', 'The interface MTU, in bytes.', (n) => n.mtu],
  ['node_network_name_assign_type', 'gauge', 'How the interface name was assigned (name_assign_type).', (n) => n.nameAssignType],
  ['node_network_net_dev_group', 'gauge', 'The interface group.', (n) => n.netDevGroup],
  ['node_network_protocol_type', 'gauge', 'The hardware type (ARPHRD_*): 1 Ethernet, 772 loopback.', (n) => n.protocolType],
  ['node_network_transmit_queue_length', 'gauge', 'The transmit queue length, in packets.', (n) => n.transmitQueueLength],
  ['node_network_up', 'gauge', 'Whether the interface operstate is "up" (1) or not (0).', (n) => n.up],
];
const SPEED = ['node_network_speed_bytes', 'gauge', 'The link speed, in bytes per second.'];
const INFO = ['node_network_info', 'gauge', 'Interface details, in labels; the value is always 1.'];

module.exports = {
  name: 'netclass',
  group: 'network',
  // The interfaces are those of /proc/net/dev: without it there is none to
  // give a state.
  sources: ['/proc/net/dev', '/sys/class/net'],
  options: {
    netClassDevicesExclude: { flag: '--collector.netclass.ignored-devices', kind: 'regexp', default: DEFAULTS.netClassDevicesExclude },
    // The kernel's -1 ("unknown") is written as -125000 bytes per second
    // unless this is set, as the node exporter 1.5 does.
    netClassIgnoreInvalidSpeed: { flag: '--collector.netclass.ignore-invalid-speed', kind: 'boolean', default: false },
  },
  // An ignored interface's state in /sys/class/net is not read.
  unread: {
    option: 'unreadInterfaces',
    name: (n) => n.device,
    reported: (n, o) => !excludes(o.netClassDevicesExclude, n.device),
  },
  families: [INFO, SPEED, ...FAMILIES].map(([name, type, help]) => [name, type, help]),
  write(out, network, o) {
    const [classed, sets] = out.distinct(
      network.filter((n) => !excludes(o.netClassDevicesExclude, n.device)),
      (n) => ['device', n.device],
    );
    out.family(...INFO);
    for (const n of classed) {
      out.sample(1, out.labels([
        'address', n.address ?? '', 'broadcast', n.broadcast ?? '', 'device', n.device,
        'duplex', n.duplex ?? '', 'ifalias', n.ifalias ?? '', 'operstate', n.operState ?? '',
      ]));
    }
    for (const [name, type, help, figure] of FAMILIES) {
      out.family(name, type, help);
      for (let i = 0; i < classed.length; i++) out.sample(figure(classed[i]), sets[i]);
    }
    out.family(...SPEED);
    for (let i = 0; i < classed.length; i++) {
      // A record made by hand may give the speed in bytes only.
      const n = classed[i];
      const bytes = n.speedMbps === undefined ? n.speedBytes : n.speedMbps * 125000;
      if (bytes === undefined || (bytes < 0 && o.netClassIgnoreInvalidSpeed)) continue;
      out.sample(bytes, sets[i]);
    }
  },
};
