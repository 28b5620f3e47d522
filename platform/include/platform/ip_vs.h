// /proc/net/ip_vs and /proc/net/ip_vs_stats: the IP Virtual Server's
// services with their real servers, and its totals since it was loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net_address.h"
#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The totals, the first line of numbers of ip_vs_stats (hexadecimal); the
// rates of the second are not kept.
struct IpvsStats {
  std::uint64_t connections = 0;
  std::uint64_t incoming_packets = 0, outgoing_packets = 0;
  std::uint64_t incoming_bytes = 0, outgoing_bytes = 0;
};

// Parses the text of ip_vs_stats: two heading lines, then the five totals.
// Nothing for any other text.
std::optional<IpvsStats> parse_ip_vs_stats(std::string_view text);

// A real server ("->" line) of a service, with its service's protocol and
// address: "TCP", "UDP" or "SCTP" and the service's address and port, or
// "FWM" and the firewall mark (the kernel's eight hexadecimal digits, as
// written) without an address.
struct IpvsBackend {
  std::string_view proto;       // inside the parsed text
  std::optional<IpAddress> local_address;
  std::uint16_t local_port = 0;
  std::string_view local_mark;  // empty but for "FWM"
  IpAddress remote_address;
  std::uint16_t remote_port = 0;
  std::uint64_t weight = 0, active_connections = 0, inactive_connections = 0;
};

// Parses the text of ip_vs into `out` (replaced), a real server each in file
// order. Addresses are hexadecimal: IPv4 eight digits, IPv6 in brackets
// eight groups of four, each followed by ':' and the port's four digits.
// The heading lines and blank lines are skipped. False, `out` empty, for a
// real server before any service, a line of another kind, or a word not in
// its form.
bool parse_ip_vs(std::string_view text, std::vector<IpvsBackend>& out);

// Reads and parses proc/net/ip_vs_stats. Unreadable when the file cannot be
// read (ENOENT: no IPVS on the machine), malformed when it does not parse.
Source read_ip_vs_stats(const Os& os, std::string& text, IpvsStats& out);

// Reads and parses proc/net/ip_vs into `out`, through `text`.
Source read_ip_vs(const Os& os, std::string& text, std::vector<IpvsBackend>& out);

}  // namespace platform
