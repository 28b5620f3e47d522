// The one-number /proc/sys files: a value exactly when the text is one word
// of digits, and then its digits.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/sysctl_value.h"

void fuzz::one_input(std::string_view input) {
  std::optional<std::uint64_t> value = platform::parse_sysctl_value(input);
  std::vector<std::string_view> words = all_words(input);
  std::optional<std::uint64_t> expected = words.size() == 1 ? digits_of(words[0]) : std::nullopt;
  check(value == expected);
}
