// bcache's figures: a value is read only from one word; a word of digits
// alone is its number; a figure is negative exactly when its word starts
// with '-'; and with a unit it is the figure without it times that unit's
// power of 1024. writeback_rate_debug's reading takes any text.
#include <cmath>
#include <string>

#include "fuzz.h"
#include "kernel_words.h"
#include "platform/bcache.h"

void fuzz::one_input(std::string_view input) {
  std::optional<double> got = platform::parse_bcache_value(input);
  std::vector<std::string_view> words = all_words(input);
  if (got) {
    check(words.size() == 1);
    check(std::isfinite(*got));
    check((words[0].front() == '-') == std::signbit(*got) || *got == 0);
    if (words[0].size() > 1 && words[0].back() == 'k') {
      std::string bare(words[0].substr(0, words[0].size() - 1));
      std::optional<double> unitless = platform::parse_bcache_value(bare);
      check(unitless && *unitless * 1024 == *got);
    }
  }
  if (words.size() == 1) {
    if (std::optional<std::uint64_t> digits = digits_of(words[0]); digits && words[0].front() != '+') {
      check(got && *got == static_cast<double>(*digits));
    }
  }
  platform::BcacheBacking backing;
  (void)platform::parse_writeback_rate_debug(input, backing);
  for (const std::optional<double>* v : {&backing.rate, &backing.target, &backing.proportional, &backing.integral,
                                         &backing.change}) {
    check(!*v || std::isfinite(**v));
  }
}
