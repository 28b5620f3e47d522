#include "platform/meminfo.h"

#include "platform/text.h"

namespace platform {

std::vector<MeminfoLine> parse_meminfo(std::string_view text) {
  std::vector<MeminfoLine> lines;
  if (!is_valid_utf8(text)) return lines;
  // A kernel of 2024 writes about 60 lines.
  lines.reserve(64);
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::optional<std::string_view> rest = after_colon(line);
    if (!rest) continue;
    std::string_view field = trim_start(*rest);
    std::size_t space = field.find(' ');
    std::optional<std::uint64_t> value = parse_u64(field.substr(0, space));
    if (!value) continue;
    MeminfoLine& out = lines.emplace_back();
    out.key = line.substr(0, line.find(':'));
    out.value = *value;
    out.kib = space != std::string_view::npos && trim(field.substr(space)) == "kB";
  }
  return lines;
}

std::vector<MeminfoLine> read_meminfo(const Os& os) {
  // One buffer per thread, reused by every call on it: the read then costs
  // no allocation. Nothing of one call's text is looked at by the next.
  thread_local std::string text;
  if (!os.read_file("proc/meminfo", text)) return {};
  return parse_meminfo(text);
}

std::optional<std::uint64_t> meminfo_value(std::span<const MeminfoLine> lines,
                                           std::string_view key) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->key == key) return it->value;
  }
  return std::nullopt;
}

}  // namespace platform
