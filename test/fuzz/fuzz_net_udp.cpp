// /proc/net/udp(6): sums exactly when the first word is "sl" and every later
// line holding words has a fifth word of two hexadecimal numbers around one
// ':', each sum the saturating total of its side.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/net_udp.h"

void fuzz::one_input(std::string_view input) {
  std::optional<platform::UdpQueues> q = platform::parse_net_udp(input);
  std::vector<std::string_view> lines = all_lines(input);
  bool ok = !lines.empty() && !all_words(lines[0]).empty() && all_words(lines[0])[0] == "sl";
  std::uint64_t tx = 0, rx = 0;
  for (std::size_t l = 1; ok && l < lines.size(); ++l) {
    std::vector<std::string_view> words = all_words(lines[l]);
    if (words.empty()) continue;
    ok = words.size() >= 5;
    if (!ok) break;
    std::string_view queues = words[4];
    std::size_t colon = queues.find(':');
    ok = colon != std::string_view::npos && hex_of(queues.substr(0, colon)) && hex_of(queues.substr(colon + 1));
    if (!ok) break;
    tx = add_stuck(tx, *hex_of(queues.substr(0, colon)));
    rx = add_stuck(rx, *hex_of(queues.substr(colon + 1)));
  }
  check(q.has_value() == ok);
  if (q) check(q->tx == tx && q->rx == rx);
}
