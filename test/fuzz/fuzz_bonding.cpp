// A bonding name list and an EDAC count: the names are the input's words,
// in order, views into it; a count is the digits of the trimmed text.
// Parts: the name list, the count.
#include "fuzz.h"
#include "platform/bonding.h"
#include "platform/edac.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::string_view list = part(input, 0);
  std::vector<std::string_view> names = platform::parse_bonding_names(list);
  std::string_view rest = list;
  for (std::string_view name : names) {
    check(!name.empty() && inside(name, list));
    check(platform::take_word(rest) == name);
  }
  check(platform::take_word(rest).empty());
  std::string_view count = part(input, 1);
  check(platform::parse_edac_count(count) == digits_of(platform::trim(count)));
}
