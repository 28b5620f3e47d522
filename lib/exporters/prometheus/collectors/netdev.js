'use strict';

// node_network_*_total: /proc/net/dev, under the netdev collector's names,
// and rx_nohandler (statistics/ of /sys/class/net, or the routing socket's
// dump), which /proc/net/dev lacks.

const { DEFAULTS, excludes } = require('../../exclusions.js');

const FAMILIES = [
  ['receive_bytes', 'receiveBytes'],
  ['receive_compressed', 'receiveCompressed'],
  ['receive_drop', 'receiveDropped'],
  ['receive_errs', 'receiveErrors'],
  ['receive_fifo', 'receiveFifo'],
  ['receive_frame', 'receiveFrame'],
  ['receive_multicast', 'receiveMulticast'],
  ['receive_nohandler', 'receiveNohandler'],
  ['receive_packets', 'receivePackets'],
  ['transmit_bytes', 'transmitBytes'],
  ['transmit_carrier', 'transmitCarrier'],
  ['transmit_colls', 'transmitCollisions'],
  ['transmit_compressed', 'transmitCompressed'],
  ['transmit_drop', 'transmitDropped'],
  ['transmit_errs', 'transmitErrors'],
  ['transmit_fifo', 'transmitFifo'],
  ['transmit_packets', 'transmitPackets'],
].map(([stat, field]) => [`node_network_${stat}_total`, 'counter', `Network device statistic ${stat}.`, (n) => n[field]]);

module.exports = {
  name: 'netdev',
  group: 'network',
  sources: ['/proc/net/dev'],
  options: {
    netDevicesExclude: { flag: '--collector.netdev.device-exclude', kind: 'regexp', default: DEFAULTS.netDevicesExclude },
  },
  families: FAMILIES.map(([name, type, help]) => [name, type, help]),
  write(out, network, o) {
    const [counted, sets] = out.distinct(
      network.filter((n) => !excludes(o.netDevicesExclude, n.device)),
      (n) => ['device', n.device],
    );
    for (const [name, type, help, figure] of FAMILIES) {
      out.family(name, type, help);
      for (let i = 0; i < counted.length; i++) out.sample(figure(counted[i]), sets[i]);
    }
  },
};
