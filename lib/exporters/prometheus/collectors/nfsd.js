'use strict';

// node_nfsd_*: the NFS server's counters of /proc/net/rpc/nfsd, the calls
// of each procedure (NFSv2, NFSv3) and NFSv4 operation labelled with the
// node exporter 1.5's name of it and the NFS version.

const { V2, V3 } = require('./nfs.js');

// The NFSv4 operations written, by their protocol numbers (OP_ACCESS is 3),
// the node exporter's names and choice: it writes no PUTPUBFH (23),
// PUTROOTFH (24), SETCLIENTID (35) or SETCLIENTID_CONFIRM (36), nor the
// NFSv4.1 and later operations.
const V4_OPERATIONS = [
  [3, 'Access'], [4, 'Close'], [5, 'Commit'], [6, 'Create'], [7, 'DelegPurge'], [8, 'DelegReturn'], [9, 'GetAttr'],
  [10, 'GetFH'], [11, 'Link'], [12, 'Lock'], [13, 'Lockt'], [14, 'Locku'], [15, 'Lookup'], [16, 'LookupRoot'],
  [17, 'Nverify'], [18, 'Open'], [19, 'OpenAttr'], [20, 'OpenConfirm'], [21, 'OpenDgrd'], [22, 'PutFH'],
  [25, 'Read'], [26, 'ReadDir'], [27, 'ReadLink'], [28, 'Remove'], [29, 'Rename'], [30, 'Renew'], [31, 'RestoreFH'],
  [32, 'SaveFH'], [33, 'SecInfo'], [34, 'SetAttr'], [37, 'Verify'], [38, 'Write'], [39, 'RelLockOwner'],
];

const SIMPLE = [
  ['node_nfsd_reply_cache_hits_total', 'counter', 'Requests answered from the NFS server\'s reply cache (retransmissions).', 'replyCacheHits'],
  ['node_nfsd_reply_cache_misses_total', 'counter', 'Requests the NFS server\'s reply cache had no answer for, of those it keeps.', 'replyCacheMisses'],
  ['node_nfsd_reply_cache_nocache_total', 'counter', 'Requests the NFS server\'s reply cache does not keep.', 'replyCacheNocache'],
  ['node_nfsd_file_handles_stale_total', 'counter', 'Stale file handles the NFS server met.', 'staleFileHandles'],
  ['node_nfsd_disk_bytes_read_total', 'counter', 'Bytes the NFS server read from disk.', 'diskBytesRead'],
  ['node_nfsd_disk_bytes_written_total', 'counter', 'Bytes the NFS server wrote to disk.', 'diskBytesWritten'],
  ['node_nfsd_server_threads', 'gauge', 'Threads of the NFS server.', 'threads'],
  ['node_nfsd_read_ahead_cache_size_blocks', 'gauge', 'Size of the NFS server\'s read-ahead cache.', 'readAheadCacheSize'],
  ['node_nfsd_read_ahead_cache_not_found_total', 'counter', 'Lookups the NFS server\'s read-ahead cache did not find.', 'readAheadCacheNotFound'],
  ['node_nfsd_connections_total', 'counter', 'TCP connections of the NFS server.', 'tcpConnections'],
  ['node_nfsd_server_rpcs_total', 'counter', 'RPC calls of the NFS server.', 'rpcCalls'],
];
const PACKETS = ['node_nfsd_packets_total', 'counter', 'Network packets of the NFS server, sent and received, by transport.'];
const ERRORS = ['node_nfsd_rpc_errors_total', 'counter', 'RPC calls the NFS server refused, by cause.'];
const REQUESTS = ['node_nfsd_requests_total', 'counter', 'NFS procedure calls and NFSv4 operations of the server, by name and NFS version.'];

// The calls of each procedure but NULL (0), which the node exporter leaves
// out for the server.
function writeCalls(out, calls, names, version) {
  if (!calls) return;
  const n = Math.min(calls.length, names.length);
  for (let i = 1; i < n; i++) out.sample(calls[i], out.labels(['method', names[i], 'proto', version]));
}

module.exports = {
  name: 'nfsd',
  group: 'nfsd',
  families: [...SIMPLE.map(([name, type, help]) => [name, type, help]), PACKETS, ERRORS, REQUESTS],
  write(out, nfsd) {
    for (const [name, type, help, field] of SIMPLE) {
      out.family(name, type, help);
      out.sample(nfsd[field], out.NO_LABELS);
    }
    out.family(...PACKETS);
    out.sample(nfsd.udpPackets, out.labels(['proto', 'udp']));
    out.sample(nfsd.tcpPackets, out.labels(['proto', 'tcp']));
    out.family(...ERRORS);
    out.sample(nfsd.rpcBadFormat, out.labels(['error', 'fmt']));
    out.sample(nfsd.rpcBadAuth, out.labels(['error', 'auth']));
    out.sample(nfsd.rpcBadClient, out.labels(['error', 'cInt']));
    out.family(...REQUESTS);
    writeCalls(out, nfsd.v2Calls, V2, '2');
    writeCalls(out, nfsd.v3Calls, V3, '3');
    const ops = nfsd.v4Operations;
    if (ops) {
      for (const [op, name] of V4_OPERATIONS) {
        if (op < ops.length) out.sample(ops[op], out.labels(['method', name, 'proto', '4']));
      }
    }
  },
};
