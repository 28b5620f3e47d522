// A Btrfs number attribute: a number exactly when the text, stripped of
// blanks around it, is one word of digits, and then that word's value.
#include "fuzz.h"
#include "kernel_words.h"
#include "platform/btrfs.h"

void fuzz::one_input(std::string_view input) {
  std::optional<std::uint64_t> got = platform::parse_btrfs_number(input);
  std::vector<std::string_view> words = all_words(input);
  std::optional<std::uint64_t> expected = words.size() == 1 ? digits_of(words[0]) : std::nullopt;
  check(got == expected);
}
