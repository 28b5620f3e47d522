/*
 * Gives the seconds since boot from /proc/uptime, falling back to sysinfo, and 0 when neither
 * gives a usable figure.
 */
#include "platform/uptime.h"

#include <string>

#include "platform/text.h"

namespace platform {

std::optional<std::uint64_t> parse_uptime(std::string_view text) {
  // The fraction is cut off, not rounded; text without a dot is parsed whole.
  return parse_u64(text.substr(0, text.find('.')));
}

std::optional<double> parse_uptime_seconds(std::string_view text) {
  return parse_decimal_fraction(take_word(text));
}

std::uint64_t uptime(const Os& os) {
  std::string text;
  if (os.read_file("proc/uptime", text)) {
    if (auto seconds = parse_uptime(text)) return *seconds;
  }
  struct sysinfo info {};
  if (os.sysinfo(&info) != 0 || info.uptime <= 0) return 0;
  return static_cast<std::uint64_t>(info.uptime);
}

}  // namespace platform
