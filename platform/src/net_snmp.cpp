/*
 * Parses the paired lines of proc/net/snmp and proc/net/netstat, where one line names the counters
 * and the next gives their values under the same prefix. Both readers go through read_pairs and
 * append to the caller's vector. The fields are views into the text buffer, so a second read needs
 * another buffer while the first fields are in use.
 */
#include "platform/net_snmp.h"

#include "platform/text.h"

namespace platform {
namespace {

Source read_pairs(const Os& os, std::string_view path, std::string& text,
                  std::vector<NetStatField>& out) {
  if (!os.read_file(path, text)) return Source::unreadable_now();
  // The vector may already hold fields from another file, so success is judged by what this call
  // adds.
  std::size_t before = out.size();
  bool whole = parse_net_snmp(text, out);
  return whole && out.size() > before ? Source::read_ok() : Source::malformed_text();
}

// The next line holding more than blanks, or empty at the end.
std::string_view next_line(std::string_view& text) {
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (!trim(line).empty()) return line;
  }
  return {};
}

}  // namespace

std::optional<double> parse_net_stat_value(std::string_view word) {
  bool negative = word.starts_with('-');
  if (negative) {
    word.remove_prefix(1);
    // With the minus removed, "-+5" would reach parse_u64 as "+5"; it is refused here.
    if (word.starts_with('+')) return std::nullopt;
  }
  std::optional<std::uint64_t> magnitude = parse_u64(word);
  if (!magnitude) return std::nullopt;
  // A double holds integers exactly up to 2^53; larger counters are rounded.
  double value = static_cast<double>(*magnitude);
  return negative ? -value : value;
}

bool parse_net_snmp(std::string_view text, std::vector<NetStatField>& out) {
  while (true) {
    std::string_view names = next_line(text);
    if (names.empty()) return true;
    std::string_view values = next_line(text);
    std::string_view prefix = take_word(names);
    // Refuses a lone ":" and a names line with no values line, whose first word is then empty.
    if (prefix.size() < 2 || !prefix.ends_with(':') || take_word(values) != prefix) return false;
    prefix.remove_suffix(1);
    // A broken pair adds none of its counters.
    std::size_t before = out.size();
    while (true) {
      std::string_view name = take_word(names);
      std::string_view word = take_word(values);
      std::optional<double> value = parse_net_stat_value(word);
      // Both lines must run out together. "Ip: A B" over "Ip: 1 2" gives two fields; a name or a
      // value left over fails the pair, while earlier pairs stay.
      if (name.empty() && word.empty()) break;
      if (name.empty() || !value) {
        out.resize(before);
        return false;
      }
      out.push_back(NetStatField{prefix, name, *value});
    }
  }
}

Source read_net_snmp(const Os& os, std::string& text, std::vector<NetStatField>& out) {
  return read_pairs(os, "proc/net/snmp", text, out);
}

Source read_net_netstat(const Os& os, std::string& text, std::vector<NetStatField>& out) {
  return read_pairs(os, "proc/net/netstat", text, out);
}

}  // namespace platform
