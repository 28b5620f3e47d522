// The nfsd group: /proc/net/rpc/nfsd.
#include "nfsd.h"

#include "figures.h"
#include "optional_source.h"
#include "rpc_lines.h"

namespace system_info_counters {

namespace {

// The lines of a fixed length, each with the numbers the kernel writes on
// it; a line the file has with fewer makes the file malformed.
struct Fixed {
  const char* name;
  std::size_t count;
};
constexpr Fixed kFixed[] = {{"rc", 3}, {"fh", 1}, {"io", 2}, {"th", 1}, {"ra", 12}, {"net", 4}, {"rpc", 5}};

}  // namespace

NfsdCounters read_nfsd(Reading& r) {
  NfsdCounters n;
  std::string text;
  std::vector<platform::RpcStatsLine> lines;
  platform::Source source = platform::read_rpc_stats(r.os, "proc/net/rpc/nfsd", text, lines);
  if (source.ok()) {
    for (const Fixed& f : kFixed) {
      if (!long_enough(platform::find_rpc_line(lines, f.name), f.count)) source = platform::Source::malformed_text();
    }
  }
  note_unless_missing(r.failures, "proc/net/rpc/nfsd", source);
  if (!source.ok()) return n;
  auto line = [&](const char* name) { return platform::find_rpc_line(lines, name); };
  if (const platform::RpcStatsLine* rc = line("rc")) {
    n.replyCacheHits = number(rc->values[0]);
    n.replyCacheMisses = number(rc->values[1]);
    n.replyCacheNocache = number(rc->values[2]);
  }
  if (const platform::RpcStatsLine* fh = line("fh")) n.staleFileHandles = number(fh->values[0]);
  if (const platform::RpcStatsLine* io = line("io")) {
    n.diskBytesRead = number(io->values[0]);
    n.diskBytesWritten = number(io->values[1]);
  }
  if (const platform::RpcStatsLine* th = line("th")) n.threads = number(th->values[0]);
  // The cache's size, ten buckets of where in it entries were found, then
  // the lookups that found none.
  if (const platform::RpcStatsLine* ra = line("ra")) {
    n.readAheadCacheSize = number(ra->values[0]);
    n.readAheadCacheNotFound = number(ra->values[11]);
  }
  if (const platform::RpcStatsLine* net = line("net")) {
    n.packets = number(net->values[0]);
    n.udpPackets = number(net->values[1]);
    n.tcpPackets = number(net->values[2]);
    n.tcpConnections = number(net->values[3]);
  }
  if (const platform::RpcStatsLine* rpc = line("rpc")) {
    n.rpcCalls = number(rpc->values[0]);
    n.rpcBadCalls = number(rpc->values[1]);
    n.rpcBadFormat = number(rpc->values[2]);
    n.rpcBadAuth = number(rpc->values[3]);
    n.rpcBadClient = number(rpc->values[4]);
  }
  n.v2Calls = calls_of(lines, "proc2");
  n.v3Calls = calls_of(lines, "proc3");
  n.v4Calls = calls_of(lines, "proc4");
  n.v4Operations = calls_of(lines, "proc4ops");
  return n;
}

}  // namespace system_info_counters
