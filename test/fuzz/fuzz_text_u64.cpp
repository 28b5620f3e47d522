// parse_u64 against a plain digit-by-digit reading of its contract
// (fuzz::digits_of).
#include <cstdint>
#include <optional>

#include "fuzz.h"
#include "platform/text.h"


void fuzz::one_input(std::string_view input) {
  check(platform::parse_u64(input) == digits_of(input));
}
