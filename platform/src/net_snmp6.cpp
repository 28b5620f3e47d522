/*
 * Parses proc/net/snmp6, one key and value per line, into the same fields as the paired files.
 * They are appended to the caller's vector as views into its text.
 */
#include "platform/net_snmp6.h"

#include "platform/text.h"

namespace platform {

bool parse_net_snmp6(std::string_view text, std::vector<NetStatField>& out) {
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::string_view key = take_word(line);
    if (key.empty()) continue;
    std::optional<double> value = parse_net_stat_value(take_word(line));
    // A third word is refused too. Fields from earlier lines stay in the vector.
    if (!value || !take_word(line).empty()) return false;
    std::size_t six = key.find('6');
    // The key is cut after its first '6': "Ip6InReceives" gives "Ip6" and "InReceives". A key with
    // no '6', or nothing after it, is skipped.
    if (six == std::string_view::npos || six + 1 == key.size()) continue;
    out.push_back(NetStatField{key.substr(0, six + 1), key.substr(six + 1), *value});
  }
  return true;
}

Source read_net_snmp6(const Os& os, std::string& text, std::vector<NetStatField>& out) {
  if (!os.read_file("proc/net/snmp6", text)) return Source::unreadable_now();
  return parse_net_snmp6(text, out) ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform
