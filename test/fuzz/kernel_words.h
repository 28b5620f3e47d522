// Reference reads of the words of kernel tables for the fuzz targets,
// written apart from the parsers under test: a line's words, hexadecimal
// and signed words.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz.h"

namespace fuzz {

inline bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Every word of `line`, split at runs of the ASCII blanks.
inline std::vector<std::string_view> all_words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) return out;
    std::size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    out.push_back(line.substr(start, i - start));
  }
}

// The lines of `text` split at '\n' (the last need not end in one).
inline std::vector<std::string_view> all_lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    out.push_back(text.substr(0, eol));
    if (eol == std::string_view::npos) break;
    text.remove_prefix(eol + 1);
  }
  return out;
}

// Hexadecimal digits of either case, within 64 bits; nothing otherwise.
inline std::optional<std::uint64_t> hex_of(std::string_view word) {
  if (word.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : word) {
    std::uint64_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint64_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (value > (UINT64_MAX >> 4)) return std::nullopt;
    value = value << 4 | digit;
  }
  return value;
}

// digits_of, or '-' then digits_of, as a double.
inline std::optional<double> signed_of(std::string_view word) {
  bool negative = !word.empty() && word.front() == '-';
  if (negative) {
    word.remove_prefix(1);
    if (!word.empty() && word.front() == '+') return std::nullopt;
  }
  std::optional<std::uint64_t> magnitude = digits_of(word);
  if (!magnitude) return std::nullopt;
  double value = static_cast<double>(*magnitude);
  return negative ? -value : value;
}

inline std::uint64_t add_stuck(std::uint64_t a, std::uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

}  // namespace fuzz
