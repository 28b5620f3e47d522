'use strict';

// node_udp_queues: the bytes queued on the UDP sockets of /proc/net/udp
// and udp6.

const SERIES = [
  ['v4', 'rx', 'v4Rx'],
  ['v4', 'tx', 'v4Tx'],
  ['v6', 'rx', 'v6Rx'],
  ['v6', 'tx', 'v6Tx'],
];

module.exports = {
  name: 'udp_queues',
  group: 'udp_queues',
  families: [['node_udp_queues', 'gauge', 'Bytes queued on the UDP sockets.']],
  write(out, udp) {
    if (SERIES.every(([, , field]) => udp[field] === undefined)) return;
    out.family('node_udp_queues', 'gauge', 'Bytes queued on the UDP sockets.');
    for (const [ip, queue, field] of SERIES) out.sample(udp[field], out.labels(['ip', ip, 'queue', queue]));
  },
};
