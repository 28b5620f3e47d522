/*
 * Parses the kernel's IPVS statistics and its table of virtual services with their real servers.
 * The table is read line by line: a service line sets the current service, and each "->" line
 * after it yields a backend that starts as a copy of that service. Numbers in the statistics and
 * in addresses are hexadecimal, while weights and connection counts go through take_u64_words.
 * Unexpected text rejects the whole input, so callers don't receive half a table.
 */
#include "platform/ip_vs.h"

#include "platform/hex.h"
#include "platform/text.h"

namespace platform {

namespace {

// "C0A80016:0CEA" or "[2620:0000:...:0001]:0050".
bool parse_address_port(std::string_view word, IpAddress& address, std::uint16_t& port) {
  // The last colon is the one before the port, since an IPv6 host has colons of its own.
  std::size_t colon = word.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = word.substr(0, colon);
  std::string_view port_text = word.substr(colon + 1);
  // Four hex digits fit 16 bits, so the cast below loses nothing: "0CEA" is 3306.
  if (port_text.size() != 4) return false;
  std::optional<std::uint64_t> p = parse_hex_u64(port_text);
  if (!p) return false;
  port = static_cast<std::uint16_t>(*p);
  address = IpAddress{};
  if (host.size() == 8) {
    std::optional<std::uint64_t> v4 = parse_hex_u64(host);
    if (!v4) return false;
    address.family = IpAddress::Family::v4;
    // The highest byte comes first: C0A80016 becomes 192, 168, 0, 22.
    for (int i = 0; i < 4; ++i) address.bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*v4 >> (24 - 8 * i));
    return true;
  }
  // 41 is eight groups of four digits, seven colons and two brackets.
  if (host.size() != 41 || host.front() != '[' || host.back() != ']') return false;
  address.family = IpAddress::Family::v6;
  host = host.substr(1, 39);
  for (std::size_t group = 0; group < 8; ++group) {
    std::string_view digits = host.substr(group * 5, 4);
    // Groups start five characters apart; the last one has no colon after it.
    if (group < 7 && host[group * 5 + 4] != ':') return false;
    std::optional<std::uint64_t> g = parse_hex_u64(digits);
    if (!g || digits.size() != 4) return false;
    address.bytes[2 * group] = static_cast<std::uint8_t>(*g >> 8);
    address.bytes[2 * group + 1] = static_cast<std::uint8_t>(*g);
  }
  return true;
}

}  // namespace

// Two heading lines are passed over, and the third must hold exactly five hex words.
std::optional<IpvsStats> parse_ip_vs_stats(std::string_view text) {
  take_line(text);
  take_line(text);
  std::string_view line = take_line(text);
  std::uint64_t words[5];
  for (std::uint64_t& w : words) {
    std::optional<std::uint64_t> v = parse_hex_u64(take_word(line));
    if (!v) return std::nullopt;
    w = *v;
  }
  if (!take_word(line).empty()) return std::nullopt;
  return IpvsStats{words[0], words[1], words[2], words[3], words[4]};
}

bool parse_ip_vs(std::string_view text, std::vector<IpvsBackend>& out) {
  out.clear();
  IpvsBackend service;
  bool in_service = false;
  auto fail = [&] {
    out.clear();
    return false;
  };
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::string_view first = take_word(line);
    if (first.empty()) continue;
    std::string_view second = take_word(line);
    // The column heading also starts with "->", so it must be caught before the backend branch,
    // which fails when no service has been seen.
    if (first == "IP" || first == "Prot" || (first == "->" && second == "RemoteAddress:Port")) continue;
    if (first == "TCP" || first == "UDP" || first == "SCTP") {
      service = IpvsBackend{};
      service.proto = first;
      IpAddress local;
      if (!parse_address_port(second, local, service.local_port)) return fail();
      service.local_address = local;
      in_service = true;
    } else if (first == "FWM") {
      // The mark must be valid hex but is stored as written.
      if (second.empty() || !parse_hex_u64(second)) return fail();
      service = IpvsBackend{};
      service.proto = first;
      service.local_mark = second;
      in_service = true;
    } else if (first == "->") {
      if (!in_service) return fail();
      // A service without backends therefore leaves no entry in `out`.
      IpvsBackend b = service;
      if (!parse_address_port(second, b.remote_address, b.remote_port)) return fail();
      take_word(line);  // the forwarding method
      std::uint64_t* slots[] = {&b.weight, &b.active_connections, &b.inactive_connections};
      if (!take_u64_words(line, slots)) return fail();
      out.push_back(b);
    } else {
      return fail();
    }
  }
  return true;
}

// `out` is written only on success; read_ip_vs empties its list on failure instead.
Source read_ip_vs_stats(const Os& os, std::string& text, IpvsStats& out) {
  if (!os.read_file("proc/net/ip_vs_stats", text)) return Source::unreadable_now();
  std::optional<IpvsStats> parsed = parse_ip_vs_stats(text);
  if (!parsed) return Source::malformed_text();
  out = *parsed;
  return Source::read_ok();
}

Source read_ip_vs(const Os& os, std::string& text, std::vector<IpvsBackend>& out) {
  if (!os.read_file("proc/net/ip_vs", text)) {
    Source failed = Source::unreadable_now();
    out.clear();
    return failed;
  }
  return parse_ip_vs(text, out) ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform
