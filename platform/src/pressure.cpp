/*
 * Turns the kernel's pressure stall text into averages and totals. read_pressure loads the file
 * into the caller's buffer, parse_pressure picks lines by their first word, and parse_line reads
 * the four figures that follow it.
 */
#include "platform/pressure.h"

#include "platform/text.h"

namespace platform {
namespace {

// The value of the word `key=value`, or nothing for a word of another key.
std::optional<std::string_view> value_of(std::string_view word, std::string_view key) {
  // `key` includes its '='. An empty value, as in "avg10=", is refused too.
  if (word.size() <= key.size() || !word.starts_with(key)) return std::nullopt;
  return word.substr(key.size());
}

// Each take_word moves `rest` on, so the fields must come in this order; a fifth word refuses the
// line.
std::optional<PressureLine> parse_line(std::string_view rest) {
  std::optional<std::string_view> avg10 = value_of(take_word(rest), "avg10=");
  std::optional<std::string_view> avg60 = value_of(take_word(rest), "avg60=");
  std::optional<std::string_view> avg300 = value_of(take_word(rest), "avg300=");
  std::optional<std::string_view> total = value_of(take_word(rest), "total=");
  if (!avg10 || !avg60 || !avg300 || !total || !take_word(rest).empty()) return std::nullopt;
  std::optional<double> a10 = parse_decimal_fraction(*avg10);
  std::optional<double> a60 = parse_decimal_fraction(*avg60);
  std::optional<double> a300 = parse_decimal_fraction(*avg300);
  std::optional<std::uint64_t> t = parse_u64(*total);
  if (!a10 || !a60 || !a300 || !t) return std::nullopt;
  return PressureLine{*a10, *a60, *a300, *t};
}

}  // namespace

std::optional<Pressure> parse_pressure(std::string_view text) {
  Pressure p;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::string_view kind = take_word(line);
    // Lines of other kinds are skipped, but one bad `some` or `full` line refuses the whole text.
    std::optional<PressureLine>* slot = kind == "some" ? &p.some : kind == "full" ? &p.full : nullptr;
    if (slot == nullptr) continue;
    *slot = parse_line(line);
    if (!*slot) return std::nullopt;
  }
  if (!p.some && !p.full) return std::nullopt;
  return p;
}

Source read_pressure(const Os& os, std::string_view path, std::string& text,
                     std::optional<Pressure>& out) {
  if (!os.read_file(path, text)) {
    out.reset();
    return Source::unreadable_now();
  }
  // Malformed text empties `out`, so no older reading survives.
  out = parse_pressure(text);
  return out ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform
