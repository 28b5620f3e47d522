// The resource limits of a process, /proc/<pid>/limits.
#pragma once

#include <optional>
#include <string_view>

#include "platform/limit.h"

namespace platform {

// The soft limit of the line whose name is `name` ("Max open files"): the
// table's columns are the name, padded to 26 characters, then the soft and
// hard limits and the unit, each a word ("unlimited" for none). Nothing when
// there is no such line or its soft limit is neither a number nor
// "unlimited".
std::optional<Limit> parse_soft_limit(std::string_view text, std::string_view name);

}  // namespace platform
