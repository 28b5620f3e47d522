// What the fuzz targets share. Each target is one source that defines
// `fuzz::one_input`, linked with entry.cpp, the libFuzzer entry point. A
// property a target checks is a `fuzz::check`: when it fails the process
// aborts, which libFuzzer reports as a crash with the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace fuzz {

// Runs the target's parser on one input and checks its properties.
void one_input(std::string_view input);

inline void check(bool condition) {
  if (!condition) std::abort();
}

// Part `index` of an input that holds several texts separated by NUL bytes
// (the kernel writes none into the files read here); empty past the last.
inline std::string_view part(std::string_view input, std::size_t index) {
  for (std::size_t i = 0; i < index; ++i) {
    std::size_t nul = input.find('\0');
    input = nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1);
  }
  return input.substr(0, input.find('\0'));
}

// The number a word of kernel text holds, read digit by digit apart from
// the parsers under test: one optional leading '+', then decimal digits only,
// within 64 bits; nothing for any other word. A parsed figure must equal
// this, or be absent where this is nothing.
inline std::optional<std::uint64_t> digits_of(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The words of `line` split at runs of the ASCII blanks, as the kernel's
// columns are.
template <std::size_t N>
inline std::size_t words_of(std::string_view line, std::string_view (&out)[N]) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (n < N) {
    while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
    if (i == line.size()) break;
    std::size_t start = i;
    while (i < line.size() && !(line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
    out[n++] = line.substr(start, i - start);
  }
  return n;
}

// True when `part` lies inside `whole` (a view into it, not a copy).
inline bool inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace fuzz
