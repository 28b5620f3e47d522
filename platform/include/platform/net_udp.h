// /proc/net/udp and /proc/net/udp6: the UDP sockets, a header line, then a
// line per socket whose fifth word is "tx_queue:rx_queue", the bytes queued
// to send and to receive, in hexadecimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The queues of every socket added up (saturating at 2^64 - 1).
struct UdpQueues {
  std::uint64_t tx = 0;
  std::uint64_t rx = 0;
};

// Parses the text of /proc/net/udp or /proc/net/udp6. The first line must
// be the header (its first word "sl"); every later line holding more than
// blanks needs at least five words, the fifth two hexadecimal numbers joined
// by one ':'. Nothing for any other text; the header alone gives zeros.
std::optional<UdpQueues> parse_net_udp(std::string_view text);

// Reads and parses proc/net/udp (`read_net_udp`) or proc/net/udp6
// (`read_net_udp6`) into `out`, through `text` (replaced, capacity
// reused): nothing, and the source unreadable (ENOENT: no IPv6 here) or
// malformed, when it cannot be read or does not parse.
Source read_net_udp(const Os& os, std::string& text, std::optional<UdpQueues>& out);
Source read_net_udp6(const Os& os, std::string& text, std::optional<UdpQueues>& out);

}  // namespace platform
