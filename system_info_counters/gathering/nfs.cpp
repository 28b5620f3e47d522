// The nfs group: /proc/net/rpc/nfs.
#include "nfs.h"

#include "figures.h"
#include "optional_source.h"
#include "rpc_lines.h"

namespace system_info_counters {

// Reads the client's RPC statistics into one record. Each figure starts absent and is filled only
// once the whole file has passed its checks.
NfsCounters read_nfs(Reading& r) {
  NfsCounters n;
  std::string text;
  std::vector<platform::RpcStatsLine> lines;
  platform::Source source = platform::read_rpc_stats(r.os, "proc/net/rpc/nfs", text, lines);
  // The lines of a fixed length must have every number the kernel writes.
  const platform::RpcStatsLine* net = platform::find_rpc_line(lines, "net");
  const platform::RpcStatsLine* rpc = platform::find_rpc_line(lines, "rpc");
  // These lengths are checked before any indexing, because values[3] of "net" and values[2] of
  // "rpc" are read below without a bounds test. A "net" line with three numbers makes the whole
  // source malformed, so the "rpc" figures and the call lists stay absent too.
  if (source.ok() && (!long_enough(net, 4) || !long_enough(rpc, 3))) source = platform::Source::malformed_text();
  // Noted after the length check, so that a short line is reported as well as a failed read.
  note_unless_missing(r.failures, "proc/net/rpc/nfs", source);
  if (!source.ok()) return n;
  if (net) {
    n.packets = number(net->values[0]);
    n.udpPackets = number(net->values[1]);
    n.tcpPackets = number(net->values[2]);
    n.tcpConnections = number(net->values[3]);
  }
  if (rpc) {
    n.rpcCalls = number(rpc->values[0]);
    n.rpcRetransmissions = number(rpc->values[1]);
    n.rpcAuthRefreshes = number(rpc->values[2]);
  }
  n.v2Calls = calls_of(lines, "proc2");
  n.v3Calls = calls_of(lines, "proc3");
  n.v4Calls = calls_of(lines, "proc4");
  return n;
}

}  // namespace system_info_counters
