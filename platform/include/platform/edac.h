// sys/devices/system/edac/mc/: the memory error counts of each memory
// controller (mc<N>) and of each of its chip-select rows (csrow<N>), as the
// kernel's EDAC drivers count them since the controller's last reset.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct EdacCsrow {
  std::uint64_t index = 0;  // N of csrow<N>
  std::uint64_t correctable = 0;    // ce_count
  std::uint64_t uncorrectable = 0;  // ue_count
};

struct EdacController {
  std::uint64_t index = 0;  // N of mc<N>
  std::uint64_t correctable = 0;    // ce_count
  std::uint64_t uncorrectable = 0;  // ue_count
  // Errors the driver could not place in a row (ce_noinfo_count,
  // ue_noinfo_count).
  std::uint64_t correctable_unplaced = 0;
  std::uint64_t uncorrectable_unplaced = 0;
  std::vector<EdacCsrow> csrows;  // by index
};

// The text of a count file: one unsigned decimal, with the line feed and
// blanks around it; nothing for anything else.
std::optional<std::uint64_t> parse_edac_count(std::string_view text);

// Reads every mc<N> of sys/devices/system/edac/mc and every csrow<N> of
// each into `out` (replaced), by index; other entries (power, ...) are
// not controllers. A machine without EDAC (no such directory) reads as
// no controllers. Unreadable when the directory or a count file cannot be
// read, malformed when a count file holds no number; the controllers read
// before the failure stay in `out`.
Source read_edac(const Os& os, std::vector<EdacController>& out);

}  // namespace platform
