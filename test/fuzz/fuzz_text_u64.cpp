// parse_u64 against a plain digit-by-digit reading of its contract.
#include <cstdint>
#include <optional>

#include "fuzz.h"
#include "platform/text.h"

namespace {

std::optional<std::uint64_t> reference(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  check(platform::parse_u64(input) == reference(input));
}
