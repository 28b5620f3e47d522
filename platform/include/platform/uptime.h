// /proc/uptime: the seconds since boot.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The whole seconds of /proc/uptime: the text before the first '.' as an
// unsigned decimal (one leading '+' allowed). Nothing when that is not a
// number.
std::optional<std::uint64_t> parse_uptime(std::string_view text);

// The first word of /proc/uptime as seconds with their fraction. Nothing when
// it is not a decimal fraction as the kernel writes one (parse_decimal_fraction).
std::optional<double> parse_uptime_seconds(std::string_view text);

// Whole seconds since boot: /proc/uptime, else the uptime of sysinfo, else 0
// (the call fails or its value is not positive).
std::uint64_t uptime(const Os& os);

}  // namespace platform
