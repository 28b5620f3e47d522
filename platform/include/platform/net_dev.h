// /proc/net/dev: the traffic counters of every interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// One interface's line, the sixteen counters in the file's column order.
struct NetDevCounters {
  std::string device;
  std::uint64_t receive_bytes = 0;
  std::uint64_t receive_packets = 0;
  std::uint64_t receive_errors = 0;
  std::uint64_t receive_dropped = 0;
  std::uint64_t receive_fifo = 0;
  std::uint64_t receive_frame = 0;
  std::uint64_t receive_compressed = 0;
  std::uint64_t receive_multicast = 0;
  std::uint64_t transmit_bytes = 0;
  std::uint64_t transmit_packets = 0;
  std::uint64_t transmit_errors = 0;
  std::uint64_t transmit_dropped = 0;
  std::uint64_t transmit_fifo = 0;
  std::uint64_t transmit_collisions = 0;
  std::uint64_t transmit_carrier = 0;
  std::uint64_t transmit_compressed = 0;
};

// Parses the text of /proc/net/dev. Each interface's line is its name, padded
// with blanks, a ':' (the kernel refuses ':' in a name, so the first one ends
// it), then sixteen unsigned decimals split at blanks. A line without a ':'
// (the two header lines), with an empty name, or with fewer than sixteen
// numbers is left out; words after the sixteenth are ignored.
std::vector<NetDevCounters> parse_net_dev(std::string_view text);

// True when `text` begins with the file's two header lines, the first
// beginning "Inter-|" and the second "face |" (blanks before each skipped):
// what every kernel writes, and what tells the file from other text.
bool has_net_dev_header(std::string_view text);

// Reads and parses proc/net/dev into `out` (replaced). Unreadable, `out`
// empty, when the file cannot be read; malformed, `out` empty, when it does
// not begin with its header.
Source read_net_dev(const Os& os, std::vector<NetDevCounters>& out);

}  // namespace platform
