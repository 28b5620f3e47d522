/*
 * Parses /proc/vmstat into name and value lines, reporting malformed text when a line is bad or
 * none is found.
 */
#include "platform/vmstat.h"

#include <optional>

#include "platform/text.h"

namespace platform {

bool parse_vmstat(std::string_view text, std::vector<VmstatLine>& out) {
  out.clear();
  bool whole = true;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::string_view name = take_word(line);
    if (name.empty()) continue;
    std::optional<std::uint64_t> value = parse_u64(take_word(line));
    // A bad number or a third word drops this line only, so the good lines still reach `out`
    // although the result is false.
    if (!value || !take_word(line).empty()) {
      whole = false;
      continue;
    }
    out.push_back(VmstatLine{name, *value});
  }
  return whole;
}

Source read_vmstat(const Os& os, std::string& text, std::vector<VmstatLine>& out) {
  if (!os.read_file("proc/vmstat", text)) {
    Source failed = Source::unreadable_now();
    out.clear();
    return failed;
  }
  bool whole = parse_vmstat(text, out);
  return whole && !out.empty() ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform
