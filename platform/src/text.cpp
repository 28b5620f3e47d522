#include "platform/text.h"

#include <charconv>
#include <cstring>

namespace platform {

std::optional<std::uint64_t> parse_u64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars skips no blanks and refuses signs, so a second '+', a '-' or
  // a blank fails here or leaves characters unconsumed.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool take_u64_words(std::string_view& text, std::span<std::uint64_t* const> slots) {
  for (std::uint64_t* slot : slots) {
    std::optional<std::uint64_t> value = parse_u64(take_word(text));
    if (!value) return false;
    *slot = *value;
  }
  return true;
}

std::optional<double> parse_double(std::string_view text) {
  // from_chars takes a '-', strtod no sign after the '+'.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_decimal_fraction(std::string_view text) {
  std::size_t dot = text.find('.');
  auto digits = [](std::string_view part) {
    if (part.empty()) return false;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  if (!digits(text.substr(0, dot))) return std::nullopt;
  if (dot != std::string_view::npos && !digits(text.substr(dot + 1))) return std::nullopt;
  return parse_double(text);
}

std::uint64_t clamp_to_u64(double value) {
  if (!(value > 0)) return 0;                               // negative, zero or NaN
  if (value >= 18446744073709551616.0) return UINT64_MAX;  // 2^64
  return static_cast<std::uint64_t>(value);
}

std::string_view trim_start(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  return text.substr(i);
}

std::string_view trim(std::string_view text) {
  text = trim_start(text);
  std::size_t n = text.size();
  while (n > 0 && is_space(text[n - 1])) --n;
  return text.substr(0, n);
}

namespace {

// True when no byte has its high bit set. Words are folded together without
// a branch per word, which compilers turn into vector code.
bool is_ascii(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  std::uint64_t high = 0;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    high |= word;
  }
  for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
  return (high & 0x8080808080808080ull) == 0;
}

}  // namespace

namespace {

// The UTF-8 sequence at the start of [p, end): its length in bytes and
// whether it is a whole, well-formed character. A broken sequence's length
// is that of its maximal subpart (the lead byte and the continuation bytes
// that could still have belonged to it; at least 1), the unit that Unicode
// replaces by one U+FFFD.
struct Sequence {
  std::size_t length;
  bool valid;
};

Sequence sequence_at(const unsigned char* p, const unsigned char* end) {
  unsigned char c = *p;
  if (c < 0x80) return {1, true};
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;       // overlong
    else if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;       // overlong
    else if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (p + i == end) return {i, false};
    bool fits = i == 1 ? p[i] >= lo && p[i] <= hi : (p[i] & 0xC0) == 0x80;
    if (!fits) return {i, false};
  }
  return {len, true};
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  // Kernel files are nearly always plain ASCII.
  if (is_ascii(text)) return true;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    Sequence s = sequence_at(p, end);
    if (!s.valid) return false;
    p += s.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* p = begin;
  const auto* end = p + text.size();
  const auto* copied = p;  // the start of the valid run not yet copied
  while (p < end) {
    Sequence s = sequence_at(p, end);
    if (!s.valid) {
      out.append(text.data() + (copied - begin), static_cast<std::size_t>(p - copied));
      out.append("\xEF\xBF\xBD");  // U+FFFD REPLACEMENT CHARACTER
      copied = p + s.length;
    }
    p += s.length;
  }
  out.append(text.data() + (copied - begin), static_cast<std::size_t>(end - copied));
  return out;
}

}  // namespace platform
