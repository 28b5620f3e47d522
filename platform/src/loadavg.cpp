/*
 * Reads the three load averages at the start of proc/loadavg; text that doesn't parse empties the
 * result and is reported as malformed.
 */
#include "platform/loadavg.h"

#include <string>

#include "platform/text.h"

namespace platform {

std::optional<LoadAverage> parse_loadavg(std::string_view text) {
  // take_word consumes `text`, so these statements must stay in order. Words after the third are
  // ignored.
  std::optional<double> load1 = parse_decimal_fraction(take_word(text));
  std::optional<double> load5 = parse_decimal_fraction(take_word(text));
  std::optional<double> load15 = parse_decimal_fraction(take_word(text));
  if (!load1 || !load5 || !load15) return std::nullopt;
  return LoadAverage{*load1, *load5, *load15};
}

Source read_loadavg(const Os& os, std::optional<LoadAverage>& out) {
  std::string text;
  if (!os.read_file("proc/loadavg", text)) {
    out.reset();
    return Source::unreadable_now();
  }
  out = parse_loadavg(text);
  return out ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform
