// The sys/class/net attributes: a word is a trimmed piece of the input, a
// carrier only from "0" or "1", a speed only from digits (and one '-' for
// the signed speed), a number the digits of its word in decimal or, after
// "0x", in hexadecimal.
#include "fuzz.h"
#include "platform/net_class.h"
#include "platform/text.h"

namespace {

// The hexadecimal digits of `word` read one by one; nothing for an empty
// word, another character or more than 64 bits.
std::optional<std::uint64_t> hex_digits_of(std::string_view word) {
  if (word.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : word) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0 || value > (UINT64_MAX >> 4)) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  std::string_view trimmed = platform::trim(input);
  if (std::optional<std::string_view> word = platform::parse_attribute_word(input)) {
    check(inside(*word, input) && !word->empty() && platform::trim(*word) == *word);
  }
  if (std::optional<bool> carrier = platform::parse_carrier(input)) {
    check(trimmed == (*carrier ? "1" : "0"));
  }
  if (platform::parse_speed(input)) check(trimmed.find('-') == std::string_view::npos);

  bool hex = trimmed.starts_with("0x") || trimmed.starts_with("0X");
  std::optional<std::uint64_t> expected = hex ? hex_digits_of(trimmed.substr(2)) : digits_of(trimmed);
  check(platform::parse_attribute_number(input) == expected);

  if (std::optional<std::int64_t> speed = platform::parse_signed_speed(input)) {
    bool negative = trimmed.starts_with('-');
    std::optional<std::uint64_t> magnitude = digits_of(negative ? trimmed.substr(1) : trimmed);
    check(magnitude.has_value() && !trimmed.starts_with('+') && !trimmed.starts_with("-+"));
    std::uint64_t got = negative ? 0 - static_cast<std::uint64_t>(*speed)
                                 : static_cast<std::uint64_t>(*speed);
    check(got == *magnitude && (negative ? *speed <= 0 : *speed >= 0));
  }
}
