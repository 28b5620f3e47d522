// /proc/net/snmp and /proc/net/netstat: the protocol counters, written as
// pairs of lines, "Prefix: Name1 Name2 ..." then "Prefix: value1 value2 ...".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// One counter: the prefix of its line pair ("Tcp", "TcpExt", "Ip6"), its
// name within it ("InSegs") and its value. Values are signed (Tcp's MaxConn
// is -1 where there is no limit) and read into a double, as every consumer
// of these counters keeps them.
struct NetStatField {
  std::string_view prefix;  // views into the text parsed
  std::string_view name;
  double value = 0;
};

// A decimal integer of these files: an optional '-' or '+', then digits,
// within 64 bits. Nothing for anything else.
std::optional<double> parse_net_stat_value(std::string_view word);

// Parses the line pairs of /proc/net/snmp or /proc/net/netstat, appending
// their counters to `out` in file order. The first word of each line is the
// prefix with a ':' after it; the names and values are split at blanks.
// Blank lines are skipped. False, with the pairs before it appended, at a
// pair that is broken: a header without its value line, the two prefixes
// different, the numbers of words different, or a value that is not a
// decimal integer.
bool parse_net_snmp(std::string_view text, std::vector<NetStatField>& out);

// Reads proc/net/snmp (`read_net_snmp`) or proc/net/netstat
// (`read_net_netstat`) into `text` (replaced, capacity reused) and appends
// its counters to `out`, as views into `text`. Unreadable, nothing appended,
// when the file cannot be read (errno ENOENT: the machine has none);
// malformed when a pair is broken or none is there.
Source read_net_snmp(const Os& os, std::string& text, std::vector<NetStatField>& out);
Source read_net_netstat(const Os& os, std::string& text, std::vector<NetStatField>& out);

}  // namespace platform
