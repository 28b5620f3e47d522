'use strict';

// node_sockstat_*: /proc/net/sockstat and sockstat6, the sockets in use
// per protocol and state, and the memory of TCP and UDP also in bytes.

module.exports = {
  name: 'sockstat',
  group: 'sockstat',
  families: [],
  write(out, sockstat) {
    for (const field of Object.keys(sockstat)) {
      out.family(`node_sockstat_${field}`, 'gauge', `Sockets statistic ${field}.`);
      out.sample(sockstat[field], out.NO_LABELS);
    }
  },
};
