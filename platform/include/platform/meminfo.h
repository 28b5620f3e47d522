// /proc/meminfo: the kernel's memory counters, line by line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// One line "Key:   value kB" of /proc/meminfo.
struct MeminfoLine {
  std::string_view key;  // the text before the line's first ':', a view into the text parsed
  std::uint64_t value = 0;  // as written: KiB when `kib`, a count otherwise
  bool kib = false;  // the value is followed by the unit "kB"
};

// Parses the text of /proc/meminfo into `out` (replaced, capacity reused),
// its lines in file order, the keys views into `text`. The value is the
// text after the line's first ':' (up to a second ':'), leading white space
// stripped, up to the next blank: an unsigned decimal, one leading '+'
// allowed, within 64 bits; the unit is the rest, trimmed. A line without
// ':' or whose value is not such a number is left out. Text that is not
// valid UTF-8 gives no lines.
void parse_meminfo(std::string_view text, std::vector<MeminfoLine>& out);

// Reads /proc/meminfo through `os` into `text` (replaced, capacity reused)
// and parses it into `out`, whose keys are views into `text`: the caller
// keeps both, so that a read of every call costs no allocation. Unreadable,
// with both empty, when the file cannot be read; malformed when no line of
// it parses.
Source read_meminfo(const Os& os, std::string& text, std::vector<MeminfoLine>& out);

// The value of the last line named `key`, or nothing.
std::optional<std::uint64_t> meminfo_value(std::span<const MeminfoLine> lines,
                                           std::string_view key);

}  // namespace platform
