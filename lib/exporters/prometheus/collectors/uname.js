'use strict';

// node_uname_info: what uname(2) tells, in labels.

module.exports = {
  name: 'uname',
  group: 'host',
  sources: ['uname'],
  families: [],
  write(out, host) {
    out.family('node_uname_info', 'gauge', 'What uname(2) tells, in labels; the value is always 1.');
    out.sample(
      1,
      out.labels([
        'domainname', host.domainname,
        'machine', host.machine,
        'nodename', host.nodename,
        'release', host.release,
        'sysname', host.sysname,
        'version', host.version,
      ]),
    );
  },
};
