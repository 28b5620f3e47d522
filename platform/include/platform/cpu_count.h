// How many processors this process may use: the affinity mask under the
// control group's CPU quota.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"

namespace platform {

// The number of logical processors the process may use, at least 1: the
// processors of the calling thread's affinity mask (the online processors
// when the mask cannot be read), or, when the control group sets a CPU
// quota, the quota in processors rounded up if that is smaller. The quota is
// looked up once per seam and kept in its `memos().cpu_limit`: for the live
// seam, once per process.
std::uint32_t logical_core_count(const Os& os);

}  // namespace platform
