#include "platform/sysfs_attribute.h"

#include "platform/text.h"

namespace platform {

std::optional<std::string_view> read_attribute(const Os& os, const Dir& dir, std::string_view name,
                                               std::string& text) {
  if (!os.read_file_at(dir, name, text)) return std::nullopt;
  std::string_view word = trim(text);
  if (word.empty()) return std::nullopt;
  return word;
}

std::optional<std::uint64_t> numbered_name(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  std::string_view digits = name.substr(prefix.size());
  // parse_u64 would take a '+'.
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  return parse_u64(digits);
}

}  // namespace platform
