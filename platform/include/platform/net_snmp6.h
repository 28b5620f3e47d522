// /proc/net/snmp6: the IPv6 protocol counters, one "Name value" line each
// ("Ip6InReceives 2", "Icmp6InMsgs 0", "UdpLite6InErrors 0").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/net_snmp.h"
#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// Parses the text of /proc/net/snmp6, appending its counters to `out` in
// file order. A name is split after its first '6' into the prefix ("Ip6",
// "Icmp6", "UdpLite6") and the rest ("InReceives"), the way the netstat
// counters are named; a line whose name has no '6', or nothing after it, is
// skipped, as are blank lines. False, with the lines before it appended, at
// a line that is not a name and a decimal integer.
bool parse_net_snmp6(std::string_view text, std::vector<NetStatField>& out);

// Reads proc/net/snmp6 into `text` (replaced, capacity reused) and appends
// its counters to `out` as views into `text`. Unreadable, nothing appended,
// when the file cannot be read (ENOENT where IPv6 is off); malformed when a
// line does not parse.
Source read_net_snmp6(const Os& os, std::string& text, std::vector<NetStatField>& out);

}  // namespace platform
