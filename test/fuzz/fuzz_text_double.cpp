// parse_double reads what strtod reads in the C locale (the fuzzer runs in
// it), and clamp_to_u64 truncates into range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz.h"
#include "platform/text.h"

namespace {

using fuzz::check;

bool same(double a, double b) {
  return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

void clamps(double value) {
  std::uint64_t clamped = platform::clamp_to_u64(value);
  if (!(value > 0)) {
    check(clamped == 0);
  } else if (value >= 18446744073709551616.0) {  // 2^64
    check(clamped == UINT64_MAX);
  } else {
    // Truncation toward zero: never above the value, less than 1 below it.
    check(static_cast<double>(clamped) <= value);
    check(value < 9007199254740992.0 ? value - static_cast<double>(clamped) < 1.0 : true);
  }
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  std::optional<double> value = platform::parse_double(input);
  if (value) {
    // The whole text is a number strtod takes, and it reads the same value.
    std::string text(input);
    check(text.find('\0') == std::string::npos);
    char* end = nullptr;
    double expected = std::strtod(text.c_str(), &end);
    check(end == text.c_str() + text.size());
    check(same(*value, expected));
    clamps(*value);
  }
  // Eight bytes of the input as a double, NaN and infinities included.
  if (input.size() >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, input.data(), sizeof raw);
    clamps(raw);
  }
}
