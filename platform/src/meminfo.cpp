/*
 * Turns the text of proc/meminfo into key, value and unit lines. read_meminfo fills the caller's
 * buffer and hands it to parse_meminfo, which cuts it into lines and drops those that do not
 * parse. The resulting keys are views into that buffer, so it must outlive them and stay
 * unchanged. meminfo_value then looks a key up in the parsed lines.
 */
#include "platform/meminfo.h"

#include <cstring>

#include "platform/text.h"

namespace platform {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A line of the kernel's own layout, "Key:<blanks>digits kB" or
// "Key:<blanks>digits", read in one pass; false for any other, which the
// general rule then reads. Up to 19 digits, which always fit in 64 bits.
bool kernel_line(std::string_view line, MeminfoLine& out) {
  const char* p = line.data();
  const std::size_t n = line.size();
  const void* found = n == 0 ? nullptr : std::memchr(p, ':', n);
  if (found == nullptr) return false;
  std::size_t colon = static_cast<std::size_t>(static_cast<const char*>(found) - p);
  std::size_t i = colon + 1;
  // The kernel aligns the values with runs of blanks: eight at a time.
  while (i + 8 <= n && std::memcmp(p + i, "        ", 8) == 0) i += 8;
  while (i < n && p[i] == ' ') ++i;
  std::size_t digits = i;
  std::uint64_t value = 0;
  // Nineteen nines still fit in 64 bits, so the sum cannot overflow. A twentieth digit stops the
  // loop with text left over, and the line falls through to the general rule.
  for (; i < n && is_digit(p[i]) && i - digits < 19; ++i) {
    value = value * 10 + static_cast<std::uint64_t>(p[i] - '0');
  }
  if (i == digits) return false;
  // The suffix must be exactly the three characters " kB": after "MemFree:  16 kB" has given 16, n
  // - i is 3. Any other remainder fails below.
  bool kib = n - i == 3 && p[i] == ' ' && p[i + 1] == 'k' && p[i + 2] == 'B';
  if (!kib && i != n) return false;
  out = MeminfoLine{line.substr(0, colon), value, kib};
  return true;
}

}  // namespace

bool parse_meminfo_line(std::string_view line, MeminfoLine& out) {
  if (kernel_line(line, out)) return true;
  std::optional<std::string_view> rest = after_colon(line);
  if (!rest) return false;
  std::string_view field = trim_start(*rest);
  // Without a blank this is npos, so the substr below takes the whole field and kib stays false.
  std::size_t space = field.find(' ');
  std::optional<std::uint64_t> value = parse_u64(field.substr(0, space));
  if (!value) return false;
  bool kib = space != std::string_view::npos && trim(field.substr(space)) == "kB";
  out = MeminfoLine{line.substr(0, line.find(':')), *value, kib};
  return true;
}

void parse_meminfo(std::string_view text, std::vector<MeminfoLine>& out) {
  out.clear();
  // Text that is not valid UTF-8 yields no lines at all, which read_meminfo reports as malformed.
  if (!is_valid_utf8(text)) return;
  MeminfoLine line;
  while (!text.empty()) {
    if (parse_meminfo_line(take_line(text), line)) out.push_back(line);
  }
}

bool read_meminfo_text(const Os& os, std::string& text) {
  if (os.read_file("proc/meminfo", text)) return true;
  text.clear();
  return false;
}

Source read_meminfo(const Os& os, std::string& text, std::vector<MeminfoLine>& out) {
  if (!os.read_file("proc/meminfo", text)) {
    Source failed = Source::unreadable_now();
    out.clear();
    return failed;
  }
  parse_meminfo(text, out);
  return out.empty() ? Source::malformed_text() : Source::read_ok();
}

std::optional<std::uint64_t> meminfo_value(std::span<const MeminfoLine> lines,
                                           std::string_view key) {
  // Searching from the back makes the last of several lines with the same key win.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->key == key) return it->value;
  }
  return std::nullopt;
}

}  // namespace platform
