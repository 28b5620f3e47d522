// Small parsers over std::string_view shared by every reader. None of them
// throws or depends on the locale, and only `to_valid_utf8` allocates.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// An unsigned decimal number: digits only, with at most one leading '+'.
// Returns nothing for an empty text, a lone '+', a '-', any other character
// (blanks included) or a value above the 64-bit range.
std::optional<std::uint64_t> parse_u64(std::string_view text);

// A decimal floating-point number (as strtod reads one in the C locale,
// whatever the process's locale), with at most one leading '+'. Nothing for
// an empty text or any character left over.
std::optional<double> parse_double(std::string_view text);

// A figure the kernel writes as a decimal fraction ("%lu.%02lu" and the
// like: "0.52", "12345.67", "3"): digits, then at most one '.' followed by
// digits, read as parse_double reads it. Nothing for anything else: a sign,
// an exponent, "nan", "inf", a lone '.', or a value beyond a double.
std::optional<double> parse_decimal_fraction(std::string_view text);

// `value` truncated toward zero into unsigned 64 bits: negative values and
// NaN give 0, values beyond the range the largest value.
std::uint64_t clamp_to_u64(double value);

// True for the ASCII blanks: space, tab, line feed, vertical tab, form feed
// and carriage return.
constexpr bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trim_start(std::string_view text);
std::string_view trim(std::string_view text);

// The offset of the first line feed in `text`, or npos. Lines of kernel
// files are short, where a word-at-a-time scan beats a library search:
// in each eight bytes, a byte equal to '\n' turns into a zero of x ^ pattern,
// and (v - 0x01..) & ~v & 0x80.. flags the lowest such zero exactly (a
// borrow can only flag bytes above it).
inline std::size_t find_newline(std::string_view text) {
  // The lowest flagged byte comes first in memory only on little-endian
  // machines.
  if constexpr (std::endian::native != std::endian::little) return text.find('\n');
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const char* p = text.data();
  std::size_t n = text.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    std::uint64_t v = word ^ (kOnes * '\n');
    std::uint64_t hit = (v - kOnes) & ~v & kHighs;
    if (hit != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(hit)) / 8;
    }
  }
  for (; i < n; ++i) {
    if (p[i] == '\n') return i;
  }
  return std::string_view::npos;
}

// Splits off the text up to the next line feed (without it) and moves
// `text` past it; the last line need not end in a line feed.
inline std::string_view take_line(std::string_view& text) {
  std::size_t eol = find_newline(text);
  std::string_view line = text.substr(0, eol);
  text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
  return line;
}

// Splits off the text up to the next `separator` (without it) and moves
// `text` past it; all of `text` when there is no separator.
inline std::string_view take_until(std::string_view& text, char separator) {
  std::size_t at = text.find(separator);
  std::string_view piece = text.substr(0, at);
  text = at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
  return piece;
}

// The value of a "key: value" line: the text after its first ':' up to a
// second ':' (or the end of the line), untrimmed. Nothing when the line has
// no ':'.
inline std::optional<std::string_view> after_colon(std::string_view line) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(colon + 1);
  return rest.substr(0, rest.find(':'));
}

// The text after the last ':' of `line`, untrimmed; all of it without one.
inline std::string_view after_last_colon(std::string_view line) {
  std::size_t colon = line.rfind(':');
  return colon == std::string_view::npos ? line : line.substr(colon + 1);
}

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// True when `text` begins with the lower-case `prefix`, ignoring ASCII case,
// and has something after it.
constexpr bool has_prefix_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() <= prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Splits off the next run of non-blanks, skipping the blanks before it, and
// moves `text` past it; empty when only blanks are left.
inline std::string_view take_word(std::string_view& text) {
  text = trim_start(text);
  std::size_t end = 0;
  while (end < text.size() && !is_space(text[end])) ++end;
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// A count the kernel writes in decimal, folded character by character
// (value * 10 + c - '0') without validation: the kernel writes only digits.
// Unsigned arithmetic, so anything else wraps, defined; empty text is 0.
constexpr std::uint64_t fold_decimal(std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits) value = value * 10 + (static_cast<unsigned char>(c) - std::uint64_t{'0'});
  return value;
}

// Takes the next blank-separated word of `text` into each of `slots` in
// turn, as parse_u64 reads it; false at the first word that is missing or
// no such number (the slots before it are filled, `text` is past it).
bool take_u64_words(std::string_view& text, std::span<std::uint64_t* const> slots);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD, one for
// each maximal subpart (as Unicode and the WHATWG decoder do: "\xE2\x82" then
// "x" gives U+FFFD then "x"). Valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

// Unsigned 64-bit addition that sticks at the largest value instead of
// wrapping.
constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum = a + b;
  return sum < a ? UINT64_MAX : sum;
}

// Unsigned 64-bit multiplication that sticks at the largest value instead
// of wrapping.
constexpr std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Unsigned 64-bit subtraction that stops at 0 instead of wrapping.
constexpr std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

}  // namespace platform
