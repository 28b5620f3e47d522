// An interface's byte counter file: the leading digits among the first 30
// bytes, folded with wrap-around.
#include <cstdint>

#include "fuzz.h"
#include "platform/interfaces.h"

void fuzz::one_input(std::string_view input) {
  std::uint64_t expected = 0;
  for (std::size_t i = 0; i < input.size() && i < 30 && input[i] >= '0' && input[i] <= '9'; ++i) {
    expected = expected * 10 + static_cast<std::uint64_t>(input[i] - '0');
  }
  check(platform::parse_counter(input) == expected);
}
