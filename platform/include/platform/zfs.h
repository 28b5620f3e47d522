// proc/spl/kstat/zfs/<table>: the ZFS module's kstat tables (arcstats,
// zfetchstats, zil, ...): a header line, a "name type data" line, then one
// line per figure, its name, its kstat data type and its value.
#pragma once

#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct KstatLine {
  std::string_view name;  // a view into the text parsed
  double value = 0;
};

// Parses a kstat table into `out` (replaced): the figures of type 4
// (unsigned 64-bit) and 3 (signed 64-bit); the other types (strings,
// character arrays, ...) are left out. False when the text lacks the
// header and column lines, or a line of type 3 or 4 holds no such number;
// the lines that parse are in `out` all the same.
bool parse_kstat(std::string_view text, std::vector<KstatLine>& out);

}  // namespace platform
