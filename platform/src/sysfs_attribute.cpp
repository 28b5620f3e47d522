/*
 * Helpers for walking directories of small attribute files: read one trimmed value, take the
 * number from a name, list names in order.
 */
#include "platform/sysfs_attribute.h"

#include <algorithm>

#include "platform/text.h"

namespace platform {

// The view points into `text`, so it holds only until the caller changes or reuses that buffer.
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
  // The whole rest must be a number: with prefix "st", "st12" gives 12 and "st12a" nothing.
  return parse_u64(digits);
}

std::vector<std::string> sorted_names(const Os& os, const Dir& dir, FirstFailure& failure) {
  std::vector<DirEntry> entries;
  std::vector<std::string> out;
  if (!os.list_dir(dir, entries)) {
    failure.unreadable();
    return out;
  }
  out.reserve(entries.size());
  for (DirEntry& e : entries) out.push_back(std::move(e.name));
  // Order is by bytes, so "cpu10" comes before "cpu2".
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace platform
