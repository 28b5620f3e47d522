// A kstat table: after the header and "name type data" lines, each figure
// kept is a line of type 3 or 4, its name the line's first word and its
// value the digits of its third (with a '-' for type 3); a line of another
// type is left out.
#include <string>

#include "fuzz.h"
#include "kernel_words.h"
#include "platform/zfs.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::KstatLine> lines;
  bool whole = platform::parse_kstat(input, lines);
  std::vector<std::string_view> all = all_lines(input);
  if (all.size() < 2) {
    check(!whole && lines.empty());
    return;
  }
  std::vector<std::string_view> columns = all_words(all[1]);
  if (all_words(all[0]).empty() || columns.size() < 3 || columns[0] != "name" || columns[1] != "type" ||
      columns[2] != "data") {
    check(!whole && lines.empty());
    return;
  }
  std::size_t expected = 0;
  for (std::size_t i = 2; i < all.size(); ++i) {
    std::vector<std::string_view> words = all_words(all[i]);
    if (words.size() < 2 || (words[1] != "3" && words[1] != "4")) continue;
    if (words.size() != 3) continue;
    std::string_view digits = words[2];
    bool negative = words[1] == "3" && digits.starts_with('-');
    if (negative) digits.remove_prefix(1);
    std::optional<std::uint64_t> n = digits.starts_with('+') ? std::nullopt : digits_of(digits);
    if (!n || (words[1] == "3" && *n > (negative ? 1ull << 63 : INT64_MAX))) continue;
    check(expected < lines.size());
    check(lines[expected].name.data() == words[0].data());
    double value = static_cast<double>(*n);
    check(lines[expected].value == (negative ? -value : value));
    ++expected;
  }
  check(lines.size() == expected);
}
