// /proc/vmstat: each line kept is a piece of the input, its name its first
// word and its value the digits of its second, and the text is whole
// exactly when every line holding more than blanks is two such words.
#include <string>

#include "fuzz.h"
#include "kernel_words.h"
#include "platform/vmstat.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::VmstatLine> lines;
  bool whole = platform::parse_vmstat(input, lines);
  bool expected_whole = true;
  std::size_t expected = 0;
  for (std::string_view line : all_lines(input)) {
    std::vector<std::string_view> words = all_words(line);
    if (words.empty()) continue;
    if (words.size() != 2 || !digits_of(words[1])) {
      expected_whole = false;
      continue;
    }
    check(expected < lines.size());
    check(lines[expected].name.data() == words[0].data() && lines[expected].name == words[0]);
    check(lines[expected].value == *digits_of(words[1]));
    ++expected;
  }
  check(lines.size() == expected);
  check(whole == expected_whole);
}
