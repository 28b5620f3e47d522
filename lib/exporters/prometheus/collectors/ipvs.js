'use strict';

// node_ipvs_*: the IP Virtual Server's totals (/proc/net/ip_vs_stats) and
// its real servers (/proc/net/ip_vs), labelled with the backend labels
// chosen; real servers alike in every chosen label are added up, as the node
// exporter 1.5 does.

const LABELS = ['local_address', 'local_port', 'remote_address', 'remote_port', 'proto', 'local_mark'];
const FIELD = {
  local_address: 'localAddress',
  local_port: 'localPort',
  remote_address: 'remoteAddress',
  remote_port: 'remotePort',
  proto: 'proto',
  local_mark: 'localMark',
};

// The labels of a comma-separated list, in the order above whatever the
// list's (empty names ignored); a name not above is a TypeError.
function chosenLabels(list, what = 'options.ipvsBackendLabels') {
  const named = new Set(list.split(',').filter((l) => l !== ''));
  const unknown = [...named].filter((l) => !LABELS.includes(l));
  if (unknown.length > 0) throw new TypeError(`${what}: unknown IPVS backend labels: ${unknown.sort().join(', ')}`);
  return LABELS.filter((l) => named.has(l));
}

const TOTALS = [
  ['node_ipvs_connections_total', 'Connections the IP Virtual Server made.', 'connections'],
  ['node_ipvs_incoming_packets_total', 'Packets the IP Virtual Server received.', 'incomingPackets'],
  ['node_ipvs_outgoing_packets_total', 'Packets the IP Virtual Server sent.', 'outgoingPackets'],
  ['node_ipvs_incoming_bytes_total', 'Bytes the IP Virtual Server received.', 'incomingBytes'],
  ['node_ipvs_outgoing_bytes_total', 'Bytes the IP Virtual Server sent.', 'outgoingBytes'],
];
const BACKENDS = [
  ['node_ipvs_backend_connections_active', 'Active connections of the real server.', 'activeConnections'],
  ['node_ipvs_backend_connections_inactive', 'Inactive connections of the real server.', 'inactiveConnections'],
  ['node_ipvs_backend_weight', 'Weight of the real server.', 'weight'],
];

module.exports = {
  name: 'ipvs',
  group: 'ipvs',
  options: {
    ipvsBackendLabels: {
      flag: '--collector.ipvs.backend-labels',
      kind: 'string',
      default: LABELS.join(','),
      check: (value, what) => chosenLabels(value, what),
    },
  },
  families: [...TOTALS.map(([name, help]) => [name, 'counter', help]), ...BACKENDS.map(([name, help]) => [name, 'gauge', help])],
  write(out, ipvs, o) {
    for (const [name, help, field] of TOTALS) {
      out.family(name, 'counter', help);
      out.sample(ipvs[field], out.NO_LABELS);
    }
    if (ipvs.backends.length === 0) return;
    const labels = chosenLabels(o.ipvsBackendLabels);
    const sums = new Map();
    for (const b of ipvs.backends) {
      const values = labels.map((l) => String(b[FIELD[l]]));
      const key = values.join('\0');
      let sum = sums.get(key);
      if (!sum) {
        sum = { values, activeConnections: 0, inactiveConnections: 0, weight: 0 };
        sums.set(key, sum);
      }
      sum.activeConnections += b.activeConnections;
      sum.inactiveConnections += b.inactiveConnections;
      sum.weight += b.weight;
    }
    const sets = [...sums.values()].map((s) => [s, out.labels(labels.flatMap((l, i) => [l, s.values[i]]))]);
    for (const [name, help, field] of BACKENDS) {
      out.family(name, 'gauge', help);
      for (const [s, set] of sets) out.sample(s[field], set);
    }
  },
};
