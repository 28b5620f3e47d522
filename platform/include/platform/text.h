// Small parsers over std::string_view shared by every reader. None of them
// throws, allocates or depends on the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// An unsigned decimal number: digits only, with at most one leading '+'.
// Returns nothing for an empty text, a lone '+', a '-', any other character
// (blanks included) or a value above the 64-bit range.
std::optional<std::uint64_t> parse_u64(std::string_view text);

// True for the ASCII blanks: space, tab, line feed, vertical tab, form feed
// and carriage return.
constexpr bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trim_start(std::string_view text);
std::string_view trim(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Unsigned 64-bit addition that sticks at the largest value instead of
// wrapping.
constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = a + b;
  return sum < a ? UINT64_MAX : sum;
}

// Unsigned 64-bit subtraction that stops at 0 instead of wrapping.
constexpr std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

}  // namespace platform
