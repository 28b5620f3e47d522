// A Fibre Channel statistics file: a counter exactly when the text, trimmed
// of blanks, is "0x" and hexadecimal digits within 64 bits, and then their
// number.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/fc_host.h"

void fuzz::one_input(std::string_view input) {
  std::optional<std::uint64_t> value = platform::parse_fc_counter(input);
  std::vector<std::string_view> words = all_words(input);
  std::optional<std::uint64_t> expected;
  if (words.size() == 1 && words[0].size() > 2 && words[0].starts_with("0x")) expected = hex_of(words[0].substr(2));
  check(value == expected);
}
