// A tape drive's stats file: the count is the digits of the trimmed text,
// and nothing where a sign leads them.
#include "fuzz.h"
#include "platform/tape.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::string_view word = platform::trim(input);
  std::optional<std::uint64_t> expected = word.starts_with('+') ? std::nullopt : digits_of(word);
  check(platform::parse_tape_count(input) == expected);
}
