// A DMI attribute's value: a view into the text, the text less the blanks
// around it, with no blank at either end.
#include "fuzz.h"
#include "platform/dmi.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::string_view value = platform::parse_dmi_value(input);
  check(value.empty() || inside(value, input));
  check(value == platform::trim(input));
  check(platform::trim(value) == value);
}
