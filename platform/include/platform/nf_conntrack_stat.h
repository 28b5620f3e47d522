// /proc/net/stat/nf_conntrack: the connection tracker's statistics, a
// header line of column names, then one line of hexadecimal words per
// processor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The columns of every processor added up (saturating at 2^64 - 1).
struct ConntrackStat {
  std::uint64_t found = 0;
  std::uint64_t invalid = 0;
  std::uint64_t ignore = 0;
  std::uint64_t insert = 0;
  std::uint64_t insert_failed = 0;
  std::uint64_t drop = 0;
  std::uint64_t early_drop = 0;
  std::uint64_t search_restart = 0;
};

// Parses the text of /proc/net/stat/nf_conntrack. The columns are found by
// their names in the first line (kernels have renamed others: "searched"
// became "clashres", "delete_list" "chainlength"); every later line holds
// as many words as the header, each hexadecimal digits. Blank lines are
// skipped. Nothing when a name is missing from the header, a line has
// another number of words, or a word is not hexadecimal; a header alone
// gives zeros.
std::optional<ConntrackStat> parse_nf_conntrack_stat(std::string_view text);

// Reads and parses proc/net/stat/nf_conntrack into `out`, through `text`
// (replaced, capacity reused): nothing, and the source unreadable (ENOENT
// without the tracker) or malformed, when it cannot be read or does not
// parse.
Source read_nf_conntrack_stat(const Os& os, std::string& text, std::optional<ConntrackStat>& out);

}  // namespace platform
