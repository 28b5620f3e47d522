/*
 * Adds up the rows of the connection tracking statistics into one ConntrackStat. The parser first
 * maps the header's column names to positions, then adds each row's hex words through that map, so
 * extra or reordered columns do no harm. A wanted column that is missing, or a row that does not
 * fit the header, fails the whole parse, which the reader reports as malformed.
 */
#include "platform/nf_conntrack_stat.h"

#include <array>
#include <cstddef>

#include "platform/hex.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Column {
  std::string_view name;
  std::uint64_t ConntrackStat::*field;
};

// Each name listed here is required: a header without it makes the parse return nothing.
constexpr std::array<Column, 8> kColumns = {{
    {"found", &ConntrackStat::found},
    {"invalid", &ConntrackStat::invalid},
    {"ignore", &ConntrackStat::ignore},
    {"insert", &ConntrackStat::insert},
    {"insert_failed", &ConntrackStat::insert_failed},
    {"drop", &ConntrackStat::drop},
    {"early_drop", &ConntrackStat::early_drop},
    {"search_restart", &ConntrackStat::search_restart},
}};

}  // namespace

std::optional<ConntrackStat> parse_nf_conntrack_stat(std::string_view text) {
  // The position of each wanted column in the header, and the header's width.
  std::array<std::size_t, kColumns.size()> at;
  at.fill(kNone);
  std::string_view header = take_line(text);
  std::size_t width = 0;
  for (std::string_view name = take_word(header); !name.empty(); name = take_word(header), ++width) {
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
      // The first of a repeated name wins. With the header "entries found", found gets position 1
      // and the width ends as 2.
      if (name == kColumns[c].name && at[c] == kNone) at[c] = width;
    }
  }
  for (std::size_t position : at) {
    if (position == kNone) return std::nullopt;
  }
  ConntrackStat sum;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::size_t column = 0;
    for (std::string_view word = take_word(line); !word.empty(); word = take_word(line), ++column) {
      std::optional<std::uint64_t> value = parse_hex_u64(word);
      // A row with more words than the header stops here, before the extra word could be counted.
      if (!value || column >= width) return std::nullopt;
      for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if (at[c] == column) sum.*kColumns[c].field = saturating_add(sum.*kColumns[c].field, *value);
      }
    }
    // A blank line leaves column at 0 and is passed over; a row that is too short is refused.
    if (column != 0 && column != width) return std::nullopt;
  }
  return sum;
}

Source read_nf_conntrack_stat(const Os& os, std::string& text, std::optional<ConntrackStat>& out) {
  if (!os.read_file("proc/net/stat/nf_conntrack", text)) {
    out.reset();
    return Source::unreadable_now();
  }
  out = parse_nf_conntrack_stat(text);
  return out ? Source::read_ok() : Source::malformed_text();
}

}  // namespace platform
