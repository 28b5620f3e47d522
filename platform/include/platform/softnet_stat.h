// /proc/net/softnet_stat: the network receive path's counters, one line of
// hexadecimal words per online processor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The first three columns of a processor's line.
struct SoftnetStat {
  std::uint64_t processed = 0;       // packets taken from the backlog
  std::uint64_t dropped = 0;         // dropped for a full backlog
  std::uint64_t time_squeezed = 0;   // receive runs cut short by the budget
};

// Parses the text of /proc/net/softnet_stat into `out` (replaced, capacity
// reused), one entry per line in file order (lines are written only for
// online processors, so an entry's index is its line's, not a processor
// number). Every word of a line must be hexadecimal digits and a line needs
// at least three; blank lines are skipped. False, `out` empty, for any other
// line.
bool parse_softnet_stat(std::string_view text, std::vector<SoftnetStat>& out);

// Reads and parses proc/net/softnet_stat into `out`, through `text`
// (replaced, capacity reused). Unreadable, `out` empty, when the file cannot
// be read; malformed when it does not parse or has no line.
Source read_softnet_stat(const Os& os, std::string& text, std::vector<SoftnetStat>& out);

}  // namespace platform
