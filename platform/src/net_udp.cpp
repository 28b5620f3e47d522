/*
 * Sums the transmit and receive queues over the sockets listed in the kernel's UDP tables, with
 * one reader for IPv4 and one for IPv6. Both take the same path: the file goes into the caller's
 * buffer and is parsed whole, and the Source tells an unreadable file from a malformed one.
 */
#include "platform/net_udp.h"

#include "platform/hex.h"
#include "platform/text.h"

namespace platform {
namespace {

Source read_udp(const Os& os, std::string_view path, std::string& text,
                std::optional<UdpQueues>& out) {
  if (!os.read_file(path, text)) {
    out.reset();
    return Source::unreadable_now();
  }
  out = parse_net_udp(text);
  return out ? Source::read_ok() : Source::malformed_text();
}

}  // namespace

std::optional<UdpQueues> parse_net_udp(std::string_view text) {
  std::string_view header = take_line(text);
  // An empty text fails here too, as it has no first word.
  if (take_word(header) != "sl") return std::nullopt;
  UdpQueues sum;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (take_word(line).empty()) continue;  // sl
    take_word(line);                        // local_address
    take_word(line);                        // rem_address
    take_word(line);                        // st
    // The word is tx:rx in hex, so 00000010:00000200 adds 16 to tx and 512 to rx.
    std::string_view queues = take_word(line);
    std::size_t colon = queues.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::optional<std::uint64_t> tx = parse_hex_u64(queues.substr(0, colon));
    std::optional<std::uint64_t> rx = parse_hex_u64(queues.substr(colon + 1));
    // One bad line drops the whole result, so a partial sum is never returned.
    if (!tx || !rx) return std::nullopt;
    sum.tx = saturating_add(sum.tx, *tx);
    sum.rx = saturating_add(sum.rx, *rx);
  }
  return sum;
}

Source read_net_udp(const Os& os, std::string& text, std::optional<UdpQueues>& out) {
  return read_udp(os, "proc/net/udp", text, out);
}

Source read_net_udp6(const Os& os, std::string& text, std::optional<UdpQueues>& out) {
  return read_udp(os, "proc/net/udp6", text, out);
}

}  // namespace platform
