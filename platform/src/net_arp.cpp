/*
 * Counts the entries of proc/net/arp per device. Each row adds to the ArpDevice of its last word,
 * in order of first appearance. The device names are views into the caller's text, which must
 * outlive the result.
 */
#include "platform/net_arp.h"

#include "platform/text.h"

namespace platform {

bool parse_net_arp(std::string_view text, std::vector<ArpDevice>& out) {
  out.clear();
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::string_view first = take_word(line);
    // Skips blank lines and the heading, whose first word is "IP".
    if (first.empty() || first == "IP") continue;
    std::string_view device;
    std::size_t words = 1;
    for (std::string_view word = take_word(line); !word.empty(); word = take_word(line), ++words) {
      device = word;
    }
    // The first word is already counted, so a row needs five more. One short row discards the
    // whole result, not just itself.
    if (words < 6) {
      out.clear();
      return false;
    }
    // A handful of interfaces: a linear search beats a map.
    bool counted = false;
    for (ArpDevice& d : out) {
      if (d.device == device) {
        ++d.entries;
        counted = true;
        break;
      }
    }
    if (!counted) out.push_back(ArpDevice{device, 1});
  }
  return true;
}

Source read_net_arp(const Os& os, std::string& text, std::vector<ArpDevice>& out) {
  if (!os.read_file("proc/net/arp", text)) {
    Source failed = Source::unreadable_now();
    out.clear();
    return failed;
  }
  return parse_net_arp(text, out) ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform
