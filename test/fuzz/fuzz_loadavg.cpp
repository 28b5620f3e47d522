// /proc/loadavg: three figures or none, and the same for the same text.
#include "fuzz.h"
#include "platform/loadavg.h"

void fuzz::one_input(std::string_view input) {
  std::optional<platform::LoadAverage> a = platform::parse_loadavg(input);
  std::optional<platform::LoadAverage> b = platform::parse_loadavg(std::string(input));
  check(a.has_value() == b.has_value());
  if (a && a->load1 == a->load1) check(a->load1 == b->load1);
}
