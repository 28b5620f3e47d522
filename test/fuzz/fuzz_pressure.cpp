// Pressure files: each line kept is the last "some" or "full" line, its
// total the digits after "total=" and its averages finite and not negative;
// nothing when such a line is not five words in the order of the format.
#include <cmath>

#include "fuzz.h"
#include "kernel_words.h"
#include "platform/pressure.h"

namespace {

bool decimal(std::string_view word) {
  std::size_t dot = word.find('.');
  auto digits = [](std::string_view part) {
    if (part.empty()) return false;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  return digits(word.substr(0, dot)) && (dot == std::string_view::npos || digits(word.substr(dot + 1)));
}

}  // namespace

void fuzz::one_input(std::string_view input) {
  std::optional<platform::Pressure> p = platform::parse_pressure(input);
  std::optional<std::uint64_t> some, full;
  bool ok = true;
  for (std::string_view line : fuzz::all_lines(input)) {
    std::vector<std::string_view> words = fuzz::all_words(line);
    if (words.empty() || (words[0] != "some" && words[0] != "full")) continue;
    const std::string_view keys[] = {"avg10=", "avg60=", "avg300=", "total="};
    ok = words.size() == 5;
    for (std::size_t k = 0; ok && k < 4; ++k) {
      std::string_view w = words[k + 1];
      ok = w.size() > keys[k].size() && w.substr(0, keys[k].size()) == keys[k];
      // Long runs of digits overflow a double or 64 bits: the parser may refuse them.
      if (ok && w.size() > 300) return;
      ok = ok && (k == 3 ? fuzz::digits_of(w.substr(keys[k].size())).has_value() : decimal(w.substr(keys[k].size())));
    }
    if (!ok) break;
    (words[0] == "some" ? some : full) = fuzz::digits_of(words[4].substr(6));
  }
  if (ok && !some && !full) ok = false;
  fuzz::check(p.has_value() == ok);
  if (!p) return;
  fuzz::check((p->some ? std::optional<std::uint64_t>(p->some->total_us) : std::nullopt) == some);
  fuzz::check((p->full ? std::optional<std::uint64_t>(p->full->total_us) : std::nullopt) == full);
  for (const auto* l : {&p->some, &p->full}) {
    if (!*l) continue;
    for (double v : {(*l)->avg10, (*l)->avg60, (*l)->avg300}) fuzz::check(std::isfinite(v) && v >= 0);
  }
}
