// An XFS stats file: each line kept is its first word and the digits of
// each of the others, and the text is whole exactly when every line holding
// more than blanks is a word then one or more such numbers.
#include <string>

#include "fuzz.h"
#include "kernel_words.h"
#include "platform/xfs.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::XfsStatsLine> lines;
  bool whole = platform::parse_xfs_stats(input, lines);
  bool expected_whole = true;
  std::size_t expected = 0;
  for (std::string_view line : all_lines(input)) {
    std::vector<std::string_view> words = all_words(line);
    if (words.empty()) continue;
    bool numbers = words.size() > 1;
    for (std::size_t i = 1; i < words.size() && numbers; ++i) numbers = digits_of(words[i]).has_value();
    if (!numbers) {
      expected_whole = false;
      continue;
    }
    check(expected < lines.size());
    check(lines[expected].name == words[0]);
    check(lines[expected].values.size() == words.size() - 1);
    for (std::size_t i = 1; i < words.size(); ++i) check(lines[expected].values[i - 1] == *digits_of(words[i]));
    ++expected;
  }
  check(lines.size() == expected);
  check(whole == expected_whole);
}
