// The output of `lspci -v`: any bytes give models that are valid UTF-8 and
// memory figures that are finite numbers, and adapters only when a block
// mentions one, no more than there are blocks.
#include <cmath>

#include "fuzz.h"
#include "platform/lspci.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::DisplayAdapter> adapters = platform::parse_lspci_adapters(input);
  if (adapters.empty()) return;
  std::size_t blocks = 1;
  for (std::size_t at = input.find("\n\n"); at != std::string_view::npos; at = input.find("\n\n", at + 2)) {
    ++blocks;
  }
  check(adapters.size() <= blocks);
  for (const platform::DisplayAdapter& adapter : adapters) {
    check(platform::is_valid_utf8(adapter.model));
    check(adapter.model.find('\n') == std::string::npos);
    check(!adapter.memory || std::isfinite(*adapter.memory));
  }
  std::string lower(input);
  for (char& c : lower) c = platform::ascii_lower(c);
  check(lower.find("vga") != std::string::npos || lower.find("3d controller") != std::string::npos);
}
