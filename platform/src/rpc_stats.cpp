/*
 * Turns lines of a name and unsigned numbers into records, in file order, for lookup by name.
 * Parsing is all or nothing: one bad line empties the output and fails. Text with no records
 * parses, but the reader reports it as malformed.
 */
#include "platform/rpc_stats.h"

#include <optional>

#include "platform/text.h"

namespace platform {

namespace {

bool parse_line(std::string_view line, RpcStatsLine& into) {
  into.name = take_word(line);
  into.values.clear();
  const bool threads = into.name == "th";
  for (std::string_view word = take_word(line); !word.empty(); word = take_word(line)) {
    // Words after the second number of a "th" line are not looked at, so they need not be
    // integers.
    if (threads && into.values.size() == 2) break;
    std::optional<std::uint64_t> value = parse_u64(word);
    if (!value) return false;
    into.values.push_back(*value);
  }
  if (into.values.empty()) return false;
  if (into.name.starts_with("proc")) {
    // The first number must count those after it: "proc4 2 5 7" passes as 2 == 3 - 1 and keeps 5
    // and 7.
    if (into.values.front() != into.values.size() - 1) return false;
    into.values.erase(into.values.begin());
  }
  return true;
}

}  // namespace

bool parse_rpc_stats(std::string_view text, std::vector<RpcStatsLine>& out) {
  out.clear();
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (trim(line).empty()) continue;
    RpcStatsLine parsed;
    if (!parse_line(line, parsed)) {
      out.clear();
      return false;
    }
    out.push_back(std::move(parsed));
  }
  return true;
}

Source read_rpc_stats(const Os& os, const char* path, std::string& text, std::vector<RpcStatsLine>& out) {
  if (!os.read_file(path, text)) {
    Source failed = Source::unreadable_now();
    out.clear();
    return failed;
  }
  return parse_rpc_stats(text, out) && !out.empty() ? Source::read_ok() : Source::malformed_text();
}

// The first match wins; the pointer lasts only until the vector changes.
const RpcStatsLine* find_rpc_line(const std::vector<RpcStatsLine>& lines, std::string_view name) {
  for (const RpcStatsLine& line : lines) {
    if (line.name == name) return &line;
  }
  return nullptr;
}

}  // namespace platform
