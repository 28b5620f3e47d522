// The /proc/sys files that hold one unsigned decimal and a line feed
// (kernel/random/entropy_avail and poolsize, net/netfilter/nf_conntrack_count
// and nf_conntrack_max, ...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// One unsigned decimal (one leading '+' allowed, within 64 bits) with
// blanks around it. Nothing for any other text.
std::optional<std::uint64_t> parse_sysctl_value(std::string_view text);

// Reads the file `path` (relative to the root: "proc/sys/...") into `text`
// (replaced, capacity reused) and parses it into `out`: nothing, and the
// source unreadable (errno ENOENT: no such setting here) or malformed, when
// it cannot be read or does not parse.
Source read_sysctl_value(const Os& os, std::string_view path, std::string& text,
                         std::optional<std::uint64_t>& out);

}  // namespace platform
