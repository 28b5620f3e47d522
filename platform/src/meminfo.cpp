#include "platform/meminfo.h"

#include "platform/text.h"

namespace platform {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a line of the kernel's own layout, "Key:<blanks>digits kB" or
// "Key:<blanks>digits", at `at` of `text` in one pass, and moves `at` past
// its line feed; false, with `at` unmoved, for any other line, which the
// general rule then reads. Up to 19 digits, which always fit in 64 bits.
bool take_kernel_line(std::string_view text, std::size_t& at, MeminfoLine& out) {
  const std::size_t n = text.size();
  std::size_t i = at;
  const char* p = text.data();
  while (i < n && p[i] != ':' && p[i] != '\n') ++i;
  if (i == n || p[i] != ':') return false;
  std::size_t colon = i++;
  while (i < n && p[i] == ' ') ++i;
  std::size_t digits = i;
  std::uint64_t value = 0;
  for (; i < n && is_digit(p[i]) && i - digits < 19; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(p[i] - '0');
  }
  if (i == digits) return false;
  bool kib = i + 3 <= n && p[i] == ' ' && p[i + 1] == 'k' && p[i + 2] == 'B';
  if (kib) i += 3;
  if (i < n && p[i] != '\n') return false;
  out = MeminfoLine{text.substr(at, colon - at), value, kib};
  at = i + 1;
  return true;
}

}  // namespace

void parse_meminfo(std::string_view text, std::vector<MeminfoLine>& out) {
  out.clear();
  if (!is_valid_utf8(text)) return;
  std::size_t at = 0;
  MeminfoLine fast;
  while (at < text.size()) {
    if (take_kernel_line(text, at, fast)) {
      out.push_back(fast);
      continue;
    }
    std::string_view rest_of_text = text.substr(at);
    std::string_view line = take_line(rest_of_text);
    at = text.size() - rest_of_text.size();
    std::optional<std::string_view> rest = after_colon(line);
    if (!rest) continue;
    std::string_view field = trim_start(*rest);
    std::size_t space = field.find(' ');
    std::optional<std::uint64_t> value = parse_u64(field.substr(0, space));
    if (!value) continue;
    bool kib = space != std::string_view::npos && trim(field.substr(space)) == "kB";
    out.push_back(MeminfoLine{line.substr(0, line.find(':')), *value, kib});
  }
}

bool read_meminfo(const Os& os, std::string& text, std::vector<MeminfoLine>& out) {
  if (!os.read_file("proc/meminfo", text)) {
    out.clear();
    return false;
  }
  parse_meminfo(text, out);
  return true;
}

std::optional<std::uint64_t> meminfo_value(std::span<const MeminfoLine> lines,
                                           std::string_view key) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->key == key) return it->value;
  }
  return std::nullopt;
}

}  // namespace platform
