// /proc/net/arp: counts exactly when every line holding words other than
// the header ("IP" first) has six or more; then one count per distinct last
// word, a piece of the input, adding up to the number of such lines.
#include <map>
#include <string>

#include "fuzz.h"
#include "kernel_words.h"
#include "platform/net_arp.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::ArpDevice> out;
  bool ok = platform::parse_net_arp(input, out);
  std::map<std::string_view, std::uint64_t> counts;
  bool expected_ok = true;
  for (std::string_view line : all_lines(input)) {
    std::vector<std::string_view> words = all_words(line);
    if (words.empty() || words[0] == "IP") continue;
    if (words.size() < 6) {
      expected_ok = false;
      break;
    }
    ++counts[words.back()];
  }
  check(ok == expected_ok);
  if (!ok) {
    check(out.empty());
    return;
  }
  check(out.size() == counts.size());
  for (const platform::ArpDevice& d : out) {
    check(inside(d.device, input));
    check(counts[d.device] == d.entries);
  }
}
