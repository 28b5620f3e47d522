// /proc/uptime: the whole seconds are the digits before the first '.',
// written back the same (but for a '+' and leading zeros).
#include <string>

#include "fuzz.h"
#include "platform/uptime.h"

void fuzz::one_input(std::string_view input) {
  std::optional<std::uint64_t> seconds = platform::parse_uptime(input);
  if (!seconds) return;
  std::string_view digits = input.substr(0, input.find('.'));
  if (digits.starts_with('+')) digits.remove_prefix(1);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  check(std::to_string(*seconds) == digits);
}
