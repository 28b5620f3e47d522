// Hexadecimal words of the kernel's tables (/proc/net/softnet_stat,
// /proc/net/stat/*, the queue column of /proc/net/udp).
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Hexadecimal digits only, either case, no "0x", no sign, no blank, within
// 64 bits. Nothing for an empty text or anything else.
inline std::optional<std::uint64_t> parse_hex_u64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars takes no sign for an unsigned type and no prefix.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace platform
