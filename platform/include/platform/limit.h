// A limit as the kernel writes it: a number, or a word for "no limit".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace platform {

struct Limit {
  bool unlimited = false;
  std::uint64_t value = 0;  // 0 when unlimited

  static constexpr Limit none() { return {true, 0}; }
  static constexpr Limit of(std::uint64_t value) { return {false, value}; }
  bool operator==(const Limit&) const = default;
};

// `word` exactly `unlimited_word` ("max", "unlimited") is no limit; an
// unsigned decimal (one leading '+' allowed) is that limit. Nothing for
// anything else.
inline std::optional<Limit> parse_limit(std::string_view word, std::string_view unlimited_word) {
  if (word == unlimited_word) return Limit::none();
  if (std::optional<std::uint64_t> value = parse_u64(word)) return Limit::of(*value);
  return std::nullopt;
}

}  // namespace platform
