'use strict';

// node_nfs_*: the NFS client's counters of /proc/net/rpc/nfs, the calls of
// each procedure labelled with the node exporter 1.5's name of it and the NFS
// version. The kernel writes a version's calls in the order of its procedure
// numbers; the names below are in that order.

const V2 = ['Null', 'GetAttr', 'SetAttr', 'Root', 'Lookup', 'ReadLink', 'Read', 'WrCache', 'Write', 'Create',
  'Remove', 'Rename', 'Link', 'SymLink', 'MkDir', 'RmDir', 'ReadDir', 'FsStat'];
const V3 = ['Null', 'GetAttr', 'SetAttr', 'Lookup', 'Access', 'ReadLink', 'Read', 'Write', 'Create', 'MkDir',
  'SymLink', 'MkNod', 'Remove', 'RmDir', 'Rename', 'Link', 'ReadDir', 'ReadDirPlus', 'FsStat', 'FsInfo',
  'PathConf', 'Commit'];
// The client's NFSv4 procedures (not the protocol's operations): the
// kernel's NFSPROC4_CLNT_* numbers. Later kernels count more; those have no
// name here and are not written.
const V4 = ['Null', 'Read', 'Write', 'Commit', 'Open', 'OpenConfirm', 'OpenNoattr', 'OpenDowngrade', 'Close',
  'Setattr', 'FsInfo', 'Renew', 'SetClientID', 'SetClientIDConfirm', 'Lock', 'Lockt', 'Locku', 'Access',
  'Getattr', 'Lookup', 'LookupRoot', 'Remove', 'Rename', 'Link', 'Symlink', 'Create', 'Pathconf', 'StatFs',
  'ReadLink', 'ReadDir', 'ServerCaps', 'DelegReturn', 'GetACL', 'SetACL', 'FsLocations', 'ReleaseLockowner',
  'Secinfo', 'FsidPresent', 'ExchangeID', 'CreateSession', 'DestroySession', 'Sequence', 'GetLeaseTime',
  'ReclaimComplete', 'LayoutGet', 'GetDeviceInfo', 'LayoutCommit', 'LayoutReturn', 'SecinfoNoName',
  'TestStateID', 'FreeStateID', 'GetDeviceList', 'BindConnToSession', 'DestroyClientID', 'Seek', 'Allocate',
  'DeAllocate', 'LayoutStats', 'Clone'];

// Each call count of `calls` (by procedure number) that has a name, as a
// sample of the family begun, labelled `method` and `<versionLabel>`.
function writeCalls(out, calls, names, versionLabel, version) {
  if (!calls) return;
  const n = Math.min(calls.length, names.length);
  for (let i = 0; i < n; i++) out.sample(calls[i], out.labels(['method', names[i], versionLabel, version]));
}

const SIMPLE = [
  ['node_nfs_connections_total', 'TCP connections of the NFS client.', 'tcpConnections'],
  ['node_nfs_rpcs_total', 'RPC calls of the NFS client.', 'rpcCalls'],
  ['node_nfs_rpc_retransmissions_total', 'RPC calls the NFS client sent again.', 'rpcRetransmissions'],
  ['node_nfs_rpc_authentication_refreshes_total', 'RPC credential refreshes of the NFS client.', 'rpcAuthRefreshes'],
];

module.exports = {
  name: 'nfs',
  group: 'nfs',
  families: [
    ...SIMPLE.map(([name, help]) => [name, 'counter', help]),
    ['node_nfs_packets_total', 'counter', 'Network packets of the NFS client, sent and received, by transport.'],
    ['node_nfs_requests_total', 'counter', 'NFS procedure calls of the client, by procedure and NFS version.'],
  ],
  write(out, nfs) {
    for (const [name, help, field] of SIMPLE) {
      out.family(name, 'counter', help);
      out.sample(nfs[field], out.NO_LABELS);
    }
    out.family('node_nfs_packets_total', 'counter', 'Network packets of the NFS client, sent and received, by transport.');
    out.sample(nfs.udpPackets, out.labels(['protocol', 'udp']));
    out.sample(nfs.tcpPackets, out.labels(['protocol', 'tcp']));
    out.family('node_nfs_requests_total', 'counter', 'NFS procedure calls of the client, by procedure and NFS version.');
    writeCalls(out, nfs.v2Calls, V2, 'proto', '2');
    writeCalls(out, nfs.v3Calls, V3, 'proto', '3');
    writeCalls(out, nfs.v4Calls, V4, 'proto', '4');
  },
  // The names of the procedures of NFS versions 2 and 3, shared with the
  // server's collector.
  V2,
  V3,
};
