// The `status` file of a process or thread, /proc/<id>/status.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The thread-group identifier, the process a thread belongs to, from the
// line "Tgid:" followed by blanks and an unsigned decimal. Nothing when
// there is no such line or its value is not a 32-bit number.
std::optional<std::uint32_t> parse_tgid(std::string_view text);

}  // namespace platform
