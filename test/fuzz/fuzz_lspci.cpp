// The output of `lspci -v`: any bytes give a model that is valid UTF-8 and
// a memory figure that is a finite number, and an adapter only from a block
// that mentions one.
#include <cmath>

#include "fuzz.h"
#include "platform/lspci.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::optional<platform::DisplayAdapter> adapter = platform::parse_lspci_adapter(input);
  if (!adapter) return;
  check(platform::is_valid_utf8(adapter->model));
  check(adapter->model.find('\n') == std::string::npos);
  check(!adapter->memory || std::isfinite(*adapter->memory));
  std::string lower(input);
  for (char& c : lower) c = platform::ascii_lower(c);
  check(lower.find("vga") != std::string::npos || lower.find("3d controller") != std::string::npos);
}
