// sys/class/scsi_tape/st<N>/stats: the SCSI tape driver's counters of each
// drive. The class holds eight entries per drive (st0, st0l, st0m, st0a and
// the no-rewind nst0...), all of one drive's counters; only st<N> is read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The files of stats/, in this order.
inline constexpr std::array<std::string_view, 10> kTapeStats = {
    "in_flight", "io_ns",          "other_cnt", "read_byte_cnt", "read_cnt",
    "read_ns",   "resid_cnt",      "write_byte_cnt", "write_cnt", "write_ns",
};

struct TapeDrive {
  std::string name;  // "st0"
  // By the index of the file's name in kTapeStats; absent when the file is
  // missing, cannot be read or is not a count.
  std::array<std::optional<std::uint64_t>, kTapeStats.size()> stats;
};

// A stats file's count: unsigned decimal digits, blanks and the line feed
// around them allowed. Nothing for anything else.
std::optional<std::uint64_t> parse_tape_count(std::string_view text);

// Reads the stats of every st<N> of sys/class/scsi_tape into `out`
// (replaced), ordered by N. None (and read) on a machine without tape
// drives (no such class). Unreadable when the class cannot be listed or a
// file fails for a reason other than its absence, malformed when a file
// holds no count; the other figures are read all the same.
Source read_tape_stats(const Os& os, std::vector<TapeDrive>& out);

}  // namespace platform
