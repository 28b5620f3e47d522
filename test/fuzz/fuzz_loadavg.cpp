// /proc/loadavg: three figures or none, and the same for the same text;
// figures only from three words of digits with at most one '.', each a
// finite number that is not negative.
#include <cmath>

#include "fuzz.h"
#include "platform/loadavg.h"

namespace {

bool kernel_decimal(std::string_view word) {
  std::size_t dots = 0;
  for (char c : word) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots <= 1 && !word.empty() && word.front() != '.' && word.back() != '.';
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  std::optional<platform::LoadAverage> a = platform::parse_loadavg(input);
  std::optional<platform::LoadAverage> b = platform::parse_loadavg(std::string(input));
  check(a.has_value() == b.has_value());
  std::string_view words[3];
  std::size_t n = words_of(input, words);
  bool decimals = n == 3 && kernel_decimal(words[0]) && kernel_decimal(words[1]) &&
                  kernel_decimal(words[2]);
  if (a) check(decimals);
  // Short enough to be within a double's range, they must give figures.
  if (decimals && words[0].size() < 300 && words[1].size() < 300 && words[2].size() < 300) check(a.has_value());
  if (a) {
    for (double v : {a->load1, a->load5, a->load15}) check(std::isfinite(v) && v >= 0);
    check(a->load1 == b->load1 && a->load5 == b->load5 && a->load15 == b->load15);
  }
}
