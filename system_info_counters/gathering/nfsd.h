// The nfsd group, for the node exporter's collector of that name: the NFS
// server's counters of /proc/net/rpc/nfsd. A machine without the server (no
// such file) leaves the figures absent, noting nothing.
#pragma once

#include <optional>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// The file's lines: the reply cache ("rc"), stale file handles ("fh"), disk
// bytes ("io"), threads ("th"), the read-ahead cache of older kernels
// ("ra"), the network ("net") and RPC ("rpc") counts, and the calls of each
// procedure of each NFS version the kernel counts by the procedure's number
// ("proc2", "proc3", "proc4": NULL and COMPOUND), and of each NFSv4
// operation by the operation's number ("proc4ops", from 0).
struct NfsdCounters {
  std::optional<double> replyCacheHits, replyCacheMisses, replyCacheNocache;
  std::optional<double> staleFileHandles;
  std::optional<double> diskBytesRead, diskBytesWritten;
  std::optional<double> threads;
  std::optional<double> readAheadCacheSize, readAheadCacheNotFound;
  std::optional<double> packets, udpPackets, tcpPackets, tcpConnections;
  std::optional<double> rpcCalls, rpcBadCalls, rpcBadFormat, rpcBadAuth, rpcBadClient;
  std::optional<std::vector<double>> v2Calls, v3Calls, v4Calls, v4Operations;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = NfsdCounters;
    return std::tuple{
        field("replyCacheHits", &C::replyCacheHits),
        field("replyCacheMisses", &C::replyCacheMisses),
        field("replyCacheNocache", &C::replyCacheNocache),
        field("staleFileHandles", &C::staleFileHandles),
        field("diskBytesRead", &C::diskBytesRead),
        field("diskBytesWritten", &C::diskBytesWritten),
        field("threads", &C::threads),
        field("readAheadCacheSize", &C::readAheadCacheSize),
        field("readAheadCacheNotFound", &C::readAheadCacheNotFound),
        field("packets", &C::packets),
        field("udpPackets", &C::udpPackets),
        field("tcpPackets", &C::tcpPackets),
        field("tcpConnections", &C::tcpConnections),
        field("rpcCalls", &C::rpcCalls),
        field("rpcBadCalls", &C::rpcBadCalls),
        field("rpcBadFormat", &C::rpcBadFormat),
        field("rpcBadAuth", &C::rpcBadAuth),
        field("rpcBadClient", &C::rpcBadClient),
        field("v2Calls", &C::v2Calls),
        field("v3Calls", &C::v3Calls),
        field("v4Calls", &C::v4Calls),
        field("v4Operations", &C::v4Operations),
    };
  }
};
NfsdCounters read_nfsd(Reading& r);

}  // namespace system_info_counters
