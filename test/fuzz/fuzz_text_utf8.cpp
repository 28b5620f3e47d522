// UTF-8 validation against a decoder written from the table of well-formed
// byte sequences, and the repair: its output is valid, valid text comes back
// unchanged, and repairing twice changes nothing more.
#include <string>

#include "fuzz.h"
#include "platform/text.h"

namespace {

// The length of the well-formed sequence at `at`, or 0.
std::size_t well_formed(std::string_view s, std::size_t at) {
  auto b = [&](std::size_t i) { return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0x100u; };
  auto in = [](unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
  unsigned c = b(0);
  if (c <= 0x7F) return 1;
  if (in(c, 0xC2, 0xDF)) return in(b(1), 0x80, 0xBF) ? 2 : 0;
  if (c == 0xE0) return in(b(1), 0xA0, 0xBF) && in(b(2), 0x80, 0xBF) ? 3 : 0;
  if (in(c, 0xE1, 0xEC) || in(c, 0xEE, 0xEF)) return in(b(1), 0x80, 0xBF) && in(b(2), 0x80, 0xBF) ? 3 : 0;
  if (c == 0xED) return in(b(1), 0x80, 0x9F) && in(b(2), 0x80, 0xBF) ? 3 : 0;
  auto tail = [&] { return in(b(2), 0x80, 0xBF) && in(b(3), 0x80, 0xBF); };
  if (c == 0xF0) return in(b(1), 0x90, 0xBF) && tail() ? 4 : 0;
  if (in(c, 0xF1, 0xF3)) return in(b(1), 0x80, 0xBF) && tail() ? 4 : 0;
  if (c == 0xF4) return in(b(1), 0x80, 0x8F) && tail() ? 4 : 0;
  return 0;
}

bool reference_valid(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    std::size_t n = well_formed(s, at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  bool valid = platform::is_valid_utf8(input);
  check(valid == reference_valid(input));
  std::string repaired = platform::to_valid_utf8(input);
  check(platform::is_valid_utf8(repaired));
  check(valid == (repaired == input));
  check(platform::to_valid_utf8(repaired) == repaired);
  // Each replacement stands for at least one byte and is three bytes long.
  check(repaired.size() <= input.size() * 3);
}
