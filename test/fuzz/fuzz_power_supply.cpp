// sys/class/power_supply figures: a figure exactly when the text, without
// the blanks around it, is one word of an optional '-' and digits within
// 64 signed bits, and the figure is those digits.
#include "fuzz.h"
#include "platform/power_supply.h"

void fuzz::one_input(std::string_view input) {
  std::optional<std::int64_t> value = platform::parse_power_supply_number(input);
  std::string_view words[2];
  std::size_t n = words_of(input, words);
  std::string_view word = n == 1 ? words[0] : std::string_view{};
  bool negative = word.starts_with('-');
  if (negative) word.remove_prefix(1);
  std::optional<std::uint64_t> magnitude =
      n == 1 && !word.starts_with('+') ? digits_of(word) : std::nullopt;
  if (magnitude && (*magnitude <= INT64_MAX || (negative && *magnitude == 1ull + INT64_MAX))) {
    check(value.has_value() &&
          static_cast<std::uint64_t>(*value) == (negative ? 0 - *magnitude : *magnitude));
  } else {
    check(!value.has_value());
  }
}
