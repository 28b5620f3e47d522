// sys/fs/xfs/<device>/stats/stats: the counters XFS keeps for each mounted
// file system, one line per kind of work ("extent_alloc", "blk_map", "rw",
// ...), its name and then its unsigned decimal counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct XfsStatsLine {
  std::string name;  // "extent_alloc"
  std::vector<std::uint64_t> values;
};

// Parses the text of a stats file into `out` (replaced), in file order:
// each line a name and one or more unsigned decimals (within 64 bits),
// split at blanks; a blank line is skipped. False when some other line is
// there (a name alone, a word that is no such number); the lines that parse
// are in `out` all the same.
bool parse_xfs_stats(std::string_view text, std::vector<XfsStatsLine>& out);

struct XfsDevice {
  std::string name;  // the directory's name: the block device, "sda1"
  std::vector<XfsStatsLine> lines;
};

// Reads stats/stats of every directory of sys/fs/xfs into `out` (replaced),
// by name; the file of the machine's sums of all of them, sys/fs/xfs/stats,
// is no device. A kernel without XFS (no such directory) reads as no
// devices. Unreadable when the directory or a device's file cannot be read,
// malformed when a file does not parse; the device is then left out, the
// others stay in `out`.
Source read_xfs(const Os& os, std::vector<XfsDevice>& out);

}  // namespace platform
