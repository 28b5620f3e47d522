#include "platform/pid_limits.h"

#include "platform/text.h"

namespace platform {

std::optional<Limit> parse_soft_limit(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (!line.starts_with(name)) continue;
    std::string_view rest = line.substr(name.size());
    // "Max processes" must not take the line of "Max processesX".
    if (rest.empty() || rest.front() != ' ') continue;
    return parse_limit(take_word(rest), "unlimited");
  }
  return std::nullopt;
}

}  // namespace platform
