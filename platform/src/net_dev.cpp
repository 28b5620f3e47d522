/*
 * Reads the per-interface counters of proc/net/dev. read_net_dev first checks the two heading
 * lines, since parse_net_dev silently drops lines it cannot parse and so cannot report a wrong
 * layout itself. The counters own their device names, so the text can be local.
 */
#include "platform/net_dev.h"

#include <array>
#include <optional>

#include "platform/text.h"

namespace platform {
namespace {

std::optional<NetDevCounters> parse_line(std::string_view line) {
  // Splitting at the colon, not at a blank, also handles a first counter written directly after
  // it, as in "eth0:123".
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view name = trim(line.substr(0, colon));
  if (name.empty()) return std::nullopt;
  std::string_view rest = line.substr(colon + 1);
  NetDevCounters c;
  // The order is that of the columns in the text, eight for receive and then eight for transmit;
  // moving an entry would put counts in the wrong field.
  std::array<std::uint64_t*, 16> columns = {
      &c.receive_bytes,   &c.receive_packets,   &c.receive_errors,      &c.receive_dropped,
      &c.receive_fifo,    &c.receive_frame,     &c.receive_compressed,  &c.receive_multicast,
      &c.transmit_bytes,  &c.transmit_packets,  &c.transmit_errors,     &c.transmit_dropped,
      &c.transmit_fifo,   &c.transmit_collisions, &c.transmit_carrier,  &c.transmit_compressed,
  };
  if (!take_u64_words(rest, columns)) return std::nullopt;
  c.device = std::string(name);
  return c;
}

}  // namespace

std::vector<NetDevCounters> parse_net_dev(std::string_view text) {
  std::vector<NetDevCounters> out;
  while (!text.empty()) {
    if (std::optional<NetDevCounters> c = parse_line(take_line(text))) out.push_back(std::move(*c));
  }
  return out;
}

// The view is a copy, so the caller's text stays whole. Each take_line advances it, so the second
// test sees the second line.
bool has_net_dev_header(std::string_view text) {
  return trim_start(take_line(text)).starts_with("Inter-|") &&
         trim_start(take_line(text)).starts_with("face |");
}

Source read_net_dev(const Os& os, std::vector<NetDevCounters>& out) {
  std::string text;
  if (!os.read_file("proc/net/dev", text)) {
    Source failed = Source::unreadable_now();
    out.clear();
    return failed;
  }
  if (!has_net_dev_header(text)) {
    out.clear();
    return Source::malformed_text();
  }
  // Headings with no interface below them still count as a good read, with an empty result.
  out = parse_net_dev(text);
  return Source::read_ok();
}

}  // namespace platform
