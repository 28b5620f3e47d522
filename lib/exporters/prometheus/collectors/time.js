'use strict';

// node_time_seconds: the system clock.

module.exports = {
  name: 'time',
  group: 'host',
  sources: ['clock_gettime'],
  families: [],
  write(out, host) {
    out.family('node_time_seconds', 'gauge', 'The system time, in seconds since the Unix epoch.');
    out.sample(host.time, out.NO_LABELS);
  },
};
