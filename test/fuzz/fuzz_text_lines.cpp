// The splitting helpers: every piece is a view of the input where the one
// before it ended, the pieces and their separators make up the whole input,
// and no piece holds what it was split at.
#include "fuzz.h"
#include "platform/text.h"

namespace {

using fuzz::check;

template <class Take>
void splits(std::string_view input, char separator, Take take) {
  std::size_t offset = 0;
  for (std::string_view rest = input; !rest.empty();) {
    std::string_view piece = take(rest);
    check(piece.data() == input.data() + offset);
    check(piece.find(separator) == std::string_view::npos);
    offset += piece.size();
    if (offset < input.size()) {
      check(input[offset] == separator);
      ++offset;
    }
    check(rest.size() == input.size() - offset);
  }
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  check(platform::find_newline(input) == input.find('\n'));
  splits(input, '\n', [](std::string_view& rest) { return platform::take_line(rest); });
  splits(input, ',', [](std::string_view& rest) { return platform::take_until(rest, ','); });

  std::string_view rest = input;
  for (std::string_view word = platform::take_word(rest); !word.empty();
       word = platform::take_word(rest)) {
    check(inside(word, input));
    for (char c : word) check(!platform::is_space(c));
  }
  for (char c : rest) check(platform::is_space(c));

  std::string_view trimmed = platform::trim(input);
  check(inside(trimmed, input));
  check(trimmed.empty() ||
        (!platform::is_space(trimmed.front()) && !platform::is_space(trimmed.back())));
  check(platform::trim_start(input).size() >= trimmed.size());

  if (std::optional<std::string_view> value = platform::after_colon(input)) {
    check(inside(*value, input) && value->find(':') == std::string_view::npos);
  } else {
    check(input.find(':') == std::string_view::npos);
  }
  std::string_view last = platform::after_last_colon(input);
  check(inside(last, input) && last.find(':') == std::string_view::npos);
}
