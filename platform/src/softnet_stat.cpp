/*
 * Keeps the first three hexadecimal columns of each line that is not blank, in file order. A bad
 * word in any column, or a line with fewer than three, empties the output and fails the parse.
 */
#include "platform/softnet_stat.h"

#include <optional>

#include "platform/hex.h"
#include "platform/text.h"

namespace platform {

bool parse_softnet_stat(std::string_view text, std::vector<SoftnetStat>& out) {
  out.clear();
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::uint64_t first[3] = {0, 0, 0};
    std::size_t column = 0;
    for (std::string_view word = take_word(line); !word.empty(); word = take_word(line), ++column) {
      std::optional<std::uint64_t> value = parse_hex_u64(word);
      if (!value) {
        out.clear();
        return false;
      }
      // Later columns are still parsed and counted, but their values are dropped.
      if (column < 3) first[column] = *value;
    }
    if (column == 0) continue;
    if (column < 3) {
      out.clear();
      return false;
    }
    out.push_back(SoftnetStat{first[0], first[1], first[2]});
  }
  return true;
}

Source read_softnet_stat(const Os& os, std::string& text, std::vector<SoftnetStat>& out) {
  if (!os.read_file("proc/net/softnet_stat", text)) {
    Source failed = Source::unreadable_now();
    out.clear();
    return failed;
  }
  // Empty text parses without error, hence the separate test for no rows.
  return parse_softnet_stat(text, out) && !out.empty() ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform
