// /proc/net/dev: an interface per line at most, its name a piece of the
// input without a colon or blanks at its ends.
#include "fuzz.h"
#include "platform/net_dev.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::NetDevCounters> lines = platform::parse_net_dev(input);
  std::size_t count = 1;
  for (char c : input) count += c == '\n';
  check(lines.size() <= count);
  for (const platform::NetDevCounters& c : lines) {
    check(!c.device.empty() && c.device.find(':') == std::string::npos);
    check(platform::trim(c.device) == c.device);
    check(input.find(c.device) != std::string_view::npos);
  }
}
