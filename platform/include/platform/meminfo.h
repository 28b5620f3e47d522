// /proc/meminfo: the kernel's memory counters, line by line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/text.h"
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

// One line of /proc/meminfo (no line feed) read by the rule of
// parse_meminfo into `out`; false for a line that rule leaves out.
bool parse_meminfo_line(std::string_view line, MeminfoLine& out);

// The lines of the text of /proc/meminfo that parse_meminfo gives, for a
// reader that needs a few keys only: `select(key)`, given the text before a
// line's first ':', returns an engaged std::optional for a wanted key, and
// `visit(*selected, line)` is then called with the line, in file order. The
// value of a line whose key is not wanted is not read, and no list is built.
// Text that is not valid UTF-8 gives no lines.
template <class Select, class Visit>
void scan_meminfo(std::string_view text, Select&& select, Visit&& visit) {
  if (!is_valid_utf8(text)) return;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    auto selected = select(line.substr(0, colon));
    if (!selected) continue;
    MeminfoLine parsed;
    if (parse_meminfo_line(line, parsed)) visit(*selected, parsed);
  }
}

// Reads /proc/meminfo through `os` into `text` (replaced, capacity reused);
// false, with `text` empty, when the file cannot be read.
bool read_meminfo_text(const Os& os, std::string& text);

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
