// The sys/class/net attributes: a word is a trimmed piece of the input, a
// carrier only from "0" or "1", a speed only from digits.
#include "fuzz.h"
#include "platform/net_class.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  if (std::optional<std::string_view> word = platform::parse_attribute_word(input)) {
    check(inside(*word, input) && !word->empty() && platform::trim(*word) == *word);
  }
  if (std::optional<bool> carrier = platform::parse_carrier(input)) {
    check(platform::trim(input) == (*carrier ? "1" : "0"));
  }
  if (platform::parse_speed(input)) check(platform::trim(input).find('-') == std::string_view::npos);
}
