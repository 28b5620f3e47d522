#include "platform/pid_status.h"

#include "platform/text.h"

namespace platform {

std::optional<std::uint32_t> parse_tgid(std::string_view text) {
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (!line.starts_with("Tgid:")) continue;
    line.remove_prefix(sizeof "Tgid:" - 1);
    std::optional<std::uint64_t> tgid = parse_u64(trim(line));
    if (!tgid || *tgid > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(*tgid);
  }
  return std::nullopt;
}

}  // namespace platform
