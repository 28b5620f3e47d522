// sys/class/powercap: the RAPL zones of the processor's energy counters
// (intel-rapl:0 a package, intel-rapl:0:0 a domain of it; AMD processors
// give the same), each a directory with `name` and `energy_uj`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct RaplZone {
  std::string zone;  // the directory, "intel-rapl:0:1"
  std::string name;  // its `name`: "package-0", "core", "uncore", "dram", "psys"
  // Microjoules since the counter last wrapped; absent when energy_uj may
  // be read by root only (the kernel's default since 5.10) or is missing.
  std::optional<std::uint64_t> energy_microjoules;
};

// An energy_uj file's count: unsigned decimal digits, blanks and the line
// feed around them allowed. Nothing for anything else.
std::optional<std::uint64_t> parse_energy_uj(std::string_view text);

// Reads every zone of sys/class/powercap (the entries whose name holds a
// ':'; "intel-rapl" itself is the control type) into `out` (replaced), by
// directory name. None (and read) on a machine without powercap. A zone
// without a `name` is left out. Unreadable when the class cannot be listed
// or a file fails for a reason other than its absence or its mode (EACCES,
// EPERM: no failure), malformed when energy_uj holds no count.
Source read_rapl_zones(const Os& os, std::vector<RaplZone>& out);

}  // namespace platform
