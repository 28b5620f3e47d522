// cpufreq frequency files: a figure exactly when the text, without the
// blanks around it, is one word of digits (one leading '+' allowed) within
// 64 bits, and the figure is those digits.
#include "fuzz.h"
#include "platform/cpufreq.h"

void fuzz::one_input(std::string_view input) {
  std::optional<std::uint64_t> khz = platform::parse_frequency_khz(input);
  std::string_view words[2];
  std::size_t n = words_of(input, words);
  std::optional<std::uint64_t> expected = n == 1 ? digits_of(words[0]) : std::nullopt;
  check(khz == expected);
}
