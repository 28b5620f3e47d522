// /proc/net/sockstat and /proc/net/sockstat6: the sockets in use, one line
// per protocol, "TCP: inuse 4 orphan 0 tw 1 alloc 4 mem 522", and for IPv4
// the total first, "sockets: used 18".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// One "key value" pair of a line: the protocol before the line's ':' ("TCP",
// "sockets"), the key ("inuse", "mem": TCP's and UDP's mem is in pages,
// FRAG's memory in bytes) and its value.
struct SockstatField {
  std::string_view protocol;  // views into the text parsed
  std::string_view key;
  std::uint64_t value = 0;
};

// Parses the text of /proc/net/sockstat or /proc/net/sockstat6, appending
// every pair of every line to `out` in file order. A line is a protocol
// with a ':' after it, then one or more keys each followed by an unsigned
// decimal, split at blanks; blank lines are skipped. False, with the lines
// before it appended, at a line that is not that.
bool parse_net_sockstat(std::string_view text, std::vector<SockstatField>& out);

// Reads proc/net/sockstat (`read_net_sockstat`) or proc/net/sockstat6
// (`read_net_sockstat6`) into `text` (replaced, capacity reused) and appends
// its pairs to `out` as views into `text`. Unreadable, nothing appended,
// when the file cannot be read (ENOENT: no such file here); malformed when a
// line does not parse or none is there.
Source read_net_sockstat(const Os& os, std::string& text, std::vector<SockstatField>& out);
Source read_net_sockstat6(const Os& os, std::string& text, std::vector<SockstatField>& out);

}  // namespace platform
