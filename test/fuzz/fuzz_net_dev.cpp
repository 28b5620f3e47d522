// /proc/net/dev: an interface per line at most, its name a piece of the
// input without a colon or blanks at its ends, its sixteen counters the
// digits of the line's words after the colon.
#include "fuzz.h"
#include "platform/net_dev.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::NetDevCounters> lines = platform::parse_net_dev(input);
  std::size_t count = 1;
  for (char c : input) count += c == '\n';
  check(lines.size() <= count);
  std::string_view rest = input;
  for (const platform::NetDevCounters& c : lines) {
    check(!c.device.empty() && c.device.find(':') == std::string::npos);
    check(platform::trim(c.device) == c.device);
    check(input.find(c.device) != std::string_view::npos);
    // Its line: the next one (lines that were left out come between) whose
    // name before the colon is the device and whose sixteen words are
    // exactly its counters.
    const std::uint64_t values[] = {
        c.receive_bytes,  c.receive_packets,  c.receive_errors,      c.receive_dropped,
        c.receive_fifo,   c.receive_frame,    c.receive_compressed,  c.receive_multicast,
        c.transmit_bytes, c.transmit_packets, c.transmit_errors,     c.transmit_dropped,
        c.transmit_fifo,  c.transmit_collisions, c.transmit_carrier, c.transmit_compressed};
    auto says = [&](std::string_view line) {
      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos || platform::trim(line.substr(0, colon)) != c.device) {
        return false;
      }
      std::string_view words[16];
      if (words_of(line.substr(colon + 1), words) != 16) return false;
      for (std::size_t i = 0; i < 16; ++i) {
        if (digits_of(words[i]) != values[i]) return false;
      }
      return true;
    };
    bool found = false;
    while (!found && !rest.empty()) found = says(platform::take_line(rest));
    check(found);
  }
}
