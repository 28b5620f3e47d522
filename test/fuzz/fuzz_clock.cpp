// The clock source names are the input's words, each a view into it; a
// device number is the digits after "clocksource".
#include <string>

#include "fuzz.h"
#include "platform/clock.h"

void fuzz::one_input(std::string_view input) {
  std::vector<std::string_view> names;
  platform::parse_clocksource_names(input, names);
  std::string_view words[64];
  std::size_t n = words_of(input, words);
  if (n < std::size(words)) check(names.size() == n);
  for (std::size_t i = 0; i < names.size() && i < n; ++i) {
    check(inside(names[i], input) && names[i] == words[i]);
  }
  if (std::optional<std::uint32_t> device = platform::parse_clocksource_device(input)) {
    check(input.starts_with("clocksource") && input.size() > 11 && input[11] != '+');
    check(digits_of(input.substr(11)) == std::optional<std::uint64_t>(*device));
  }
}
