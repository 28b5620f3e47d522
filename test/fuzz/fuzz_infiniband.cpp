// The port attributes of sys/class/infiniband: a state's number is the
// digits before its colon and its name a trimmed view after it; a rate is
// a finite, non-negative number of the word before " Gb/sec"; a counter is
// the digits of the whole trimmed text. Parts: state, rate, counter.
#include <cmath>

#include "fuzz.h"
#include "platform/infiniband.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::string_view state = part(input, 0);
  if (auto s = platform::parse_port_state(state)) {
    std::size_t colon = state.find(':');
    check(colon != std::string_view::npos);
    check(digits_of(platform::trim(state.substr(0, colon))) == s->first);
    check(!s->second.empty() && inside(s->second, state));
    check(s->second == platform::trim(state.substr(colon + 1)));
  }
  std::string_view rate = part(input, 1);
  if (auto r = platform::parse_port_rate(rate)) {
    check(std::isfinite(*r) && *r >= 0);
    check(rate.find("Gb/sec") != std::string_view::npos);
  }
  std::string_view counter = part(input, 2);
  check(platform::parse_infiniband_counter(counter) == digits_of(platform::trim(counter)));
}
