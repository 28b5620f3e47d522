// /proc/net/ip_vs and ip_vs_stats: when the table parses, a real server per
// "->" line (but the heading), each with its line's weight and connection
// counts as decimals and its service's protocol, a mark only for "FWM";
// the totals, when they parse, the five hexadecimal words of the third line.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/ip_vs.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::IpvsBackend> out;
  if (platform::parse_ip_vs(input, out)) {
    std::vector<std::vector<std::string_view>> servers;
    for (std::string_view line : all_lines(input)) {
      std::vector<std::string_view> words = all_words(line);
      if (words.size() >= 2 && words[0] == "->" && words[1] != "RemoteAddress:Port") servers.push_back(words);
    }
    check(out.size() == servers.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      const platform::IpvsBackend& b = out[i];
      check(inside(b.proto, input) && inside(b.local_mark, input));
      check(b.proto == "TCP" || b.proto == "UDP" || b.proto == "SCTP" || b.proto == "FWM");
      check((b.proto == "FWM") == !b.local_mark.empty());
      check((b.proto == "FWM") == !b.local_address.has_value());
      check(servers[i].size() >= 6);
      check(b.weight == digits_of(servers[i][3]));
      check(b.active_connections == digits_of(servers[i][4]));
      check(b.inactive_connections == digits_of(servers[i][5]));
    }
  } else {
    check(out.empty());
  }

  std::optional<platform::IpvsStats> stats = platform::parse_ip_vs_stats(input);
  if (stats) {
    std::vector<std::string_view> lines = all_lines(input);
    check(lines.size() >= 3);
    std::vector<std::string_view> words = all_words(lines[2]);
    check(words.size() == 5);
    check(stats->connections == hex_of(words[0]) && stats->incoming_packets == hex_of(words[1]) &&
          stats->outgoing_packets == hex_of(words[2]) && stats->incoming_bytes == hex_of(words[3]) &&
          stats->outgoing_bytes == hex_of(words[4]));
  }
}
