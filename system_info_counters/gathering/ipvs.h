// The ipvs group, for the node exporter's collector of that name: the IP
// Virtual Server's totals and real servers. A machine without IPVS (no such
// files) leaves the figures absent, noting nothing.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "reading.h"
#include "record.h"

namespace system_info_counters {

// A real server of /proc/net/ip_vs under its service: the service's
// protocol ("TCP", "UDP", "SCTP", or "FWM" for a firewall-mark service),
// address and port (empty and 0 for "FWM") or firewall mark (the kernel's
// hexadecimal, empty for the others), the server's address and port, its
// weight and its active and inactive connections.
struct IpvsBackendCounters {
  std::string proto, localAddress;
  double localPort = 0;
  std::string localMark, remoteAddress;
  double remotePort = 0, weight = 0, activeConnections = 0, inactiveConnections = 0;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = IpvsBackendCounters;
    return std::tuple{
        field("proto", &C::proto),
        field("localAddress", &C::localAddress),
        field("localPort", &C::localPort),
        field("localMark", &C::localMark),
        field("remoteAddress", &C::remoteAddress),
        field("remotePort", &C::remotePort),
        field("weight", &C::weight),
        field("activeConnections", &C::activeConnections),
        field("inactiveConnections", &C::inactiveConnections),
    };
  }
};

// /proc/net/ip_vs_stats's totals and /proc/net/ip_vs's real servers in the
// file's order.
struct IpvsCounters {
  std::optional<double> connections, incomingPackets, outgoingPackets, incomingBytes, outgoingBytes;
  std::vector<IpvsBackendCounters> backends;

  using CountersRecord = void;
  static constexpr auto fields() {
    using C = IpvsCounters;
    return std::tuple{
        field("connections", &C::connections),
        field("incomingPackets", &C::incomingPackets),
        field("outgoingPackets", &C::outgoingPackets),
        field("incomingBytes", &C::incomingBytes),
        field("outgoingBytes", &C::outgoingBytes),
        field("backends", &C::backends),
    };
  }
};
IpvsCounters read_ipvs(Reading& r);

}  // namespace system_info_counters
