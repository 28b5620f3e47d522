// /proc/vmstat: the kernel's virtual-memory counters, one "name value" line
// each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

struct VmstatLine {
  std::string_view name;  // a view into the text parsed
  std::uint64_t value = 0;
};

// Parses the text of /proc/vmstat into `out` (replaced, capacity reused),
// in file order: each line a name and an unsigned decimal (one leading '+'
// allowed, within 64 bits), split at blanks. A blank line is skipped. False
// when some other line is there (a third word, a value that is not such a
// number, a name alone); the lines that parse are in `out` all the same.
bool parse_vmstat(std::string_view text, std::vector<VmstatLine>& out);

// Reads proc/vmstat through `os` into `text` (replaced, capacity reused) and
// parses it into `out`, whose names are views into `text`. Unreadable, both
// empty, when the file cannot be read (errno ENOENT: the machine has none);
// malformed when a line does not parse or none is there.
Source read_vmstat(const Os& os, std::string& text, std::vector<VmstatLine>& out);

}  // namespace platform
