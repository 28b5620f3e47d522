'use strict';

// node_netstat_<Prefix>_<Name>: the counters of /proc/net/netstat,
// /proc/net/snmp and /proc/net/snmp6 the field filter keeps.

const DEFAULT_FIELDS = new RegExp(
  '^(.*_(InErrors|InErrs)|Ip_Forwarding|Ip(6|Ext)_(InOctets|OutOctets)|Icmp6?_(InMsgs|OutMsgs)|' +
    'TcpExt_(Listen.*|Syncookies.*|TCPSynRetrans|TCPTimeouts)|' +
    'Tcp_(ActiveOpens|InSegs|OutSegs|OutRsts|PassiveOpens|RetransSegs|CurrEstab)|' +
    'Udp6?_(InDatagrams|OutDatagrams|NoPorts|RcvbufErrors|SndbufErrors))$',
);

module.exports = {
  name: 'netstat',
  group: 'netstat',
  options: {
    netstatFields: { flag: '--collector.netstat.fields', kind: 'regexp', default: DEFAULT_FIELDS },
  },
  families: [],
  write(out, netstat, o) {
    for (const field of Object.keys(netstat)) {
      if (o.netstatFields && !o.netstatFields.test(field)) continue;
      out.family(`node_netstat_${field}`, 'untyped', `Network statistic ${field}.`);
      out.sample(netstat[field], out.NO_LABELS);
    }
  },
};
