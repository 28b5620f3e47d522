// /proc/net/arp: the IPv4 neighbour table, a header line ("IP address  HW
// type  Flags  HW address  Mask  Device"), then one line per entry whose
// last word is its interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct ArpDevice {
  std::string_view device;  // a view into the text parsed
  std::uint64_t entries = 0;
};

// Parses the text of /proc/net/arp into `out` (replaced, capacity reused):
// the entries per interface, the interfaces in the order of their first
// entry. The header line (first word "IP") is skipped, as are blank lines;
// every other line needs at least six words. False, `out` empty, at a line
// with fewer.
bool parse_net_arp(std::string_view text, std::vector<ArpDevice>& out);

// Reads and parses proc/net/arp into `out` through `text` (replaced,
// capacity reused), the devices views into `text`. Unreadable, `out` empty,
// when the file cannot be read (ENOENT: no IPv4 here); malformed when a line
// does not parse.
Source read_net_arp(const Os& os, std::string& text, std::vector<ArpDevice>& out);

}  // namespace platform
