/*
 * Parses a kstat table: a header line, a line of column names, then rows whose integer values are
 * stored as doubles.
 */
#include "platform/zfs.h"

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace platform {

bool parse_kstat(std::string_view text, std::vector<KstatLine>& out) {
  out.clear();
  std::string_view header = take_line(text);
  std::string_view columns = take_line(text);
  if (trim(header).empty() || take_word(columns) != "name" || take_word(columns) != "type" ||
      take_word(columns) != "data") {
    return false;
  }
  bool whole = true;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::string_view name = take_word(line);
    if (name.empty()) continue;
    std::string_view type = take_word(line);
    // Rows of other types are skipped without making the result false.
    if (type != "3" && type != "4") continue;
    std::string_view word = take_word(line);
    bool negative = type == "3" && word.starts_with('-');
    if (negative) word.remove_prefix(1);
    // The plus is tested after the minus is removed, so "-+5" is rejected too.
    std::optional<std::uint64_t> n = word.starts_with('+') ? std::nullopt : parse_u64(word);
    // Type 3 is signed 64-bit, so the magnitude may reach 2^63 with a minus but only 2^63 - 1
    // without.
    if (!n || !take_word(line).empty() || (type == "3" && *n > (negative ? 1ull << 63 : INT64_MAX))) {
      whole = false;
      continue;
    }
    double value = static_cast<double>(*n);
    out.push_back(KstatLine{name, negative ? -value : value});
  }
  return whole;
}

}  // namespace platform
