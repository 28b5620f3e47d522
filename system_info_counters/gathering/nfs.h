// The nfs group, for the node exporter's collector of that name: the NFS
// client's counters of /proc/net/rpc/nfs. A machine without the client (no
// such file) leaves the figures absent, noting nothing.
#pragma once

#include <optional>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// The "net" and "rpc" lines, and the calls of each procedure of each NFS
// version the kernel counts (its "proc2", "proc3" and "proc4" lines), by the
// procedure's number: the kernel writes the calls in that order, and nothing
// of a version it was built without.
struct NfsCounters {
  std::optional<double> packets, udpPackets, tcpPackets, tcpConnections;
  std::optional<double> rpcCalls, rpcRetransmissions, rpcAuthRefreshes;
  std::optional<std::vector<double>> v2Calls, v3Calls, v4Calls;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = NfsCounters;
    return std::tuple{
        field("packets", &C::packets),
        field("udpPackets", &C::udpPackets),
        field("tcpPackets", &C::tcpPackets),
        field("tcpConnections", &C::tcpConnections),
        field("rpcCalls", &C::rpcCalls),
        field("rpcRetransmissions", &C::rpcRetransmissions),
        field("rpcAuthRefreshes", &C::rpcAuthRefreshes),
        field("v2Calls", &C::v2Calls),
        field("v3Calls", &C::v3Calls),
        field("v4Calls", &C::v4Calls),
    };
  }
};
NfsCounters read_nfs(Reading& r);

}  // namespace system_info_counters
