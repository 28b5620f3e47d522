/*
 * Looks up single values in the "key: value" lines of a process's status text. The parsers share
 * one search, which starts from the top on each call, so they can be called in any order.
 */
#include "platform/pid_status.h"

#include "platform/text.h"

namespace platform {

namespace {

// What follows "<key>:" on the first line of `key`, trimmed; nothing when
// no line has it.
std::optional<std::string_view> value_of(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    std::string_view line = take_line(text);
    // The size test comes first to keep the index in range. The colon test stops the key Rss from
    // matching RssAnon.
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ':') continue;
    return trim(line.substr(key.size() + 1));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> parse_tgid(std::string_view text) {
  std::optional<std::string_view> value = value_of(text, "Tgid");
  if (!value) return std::nullopt;
  std::optional<std::uint64_t> tgid = parse_u64(*value);
  // Refused rather than cut: 4294967296 would become 0.
  if (!tgid || *tgid > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*tgid);
}

std::optional<std::uint64_t> parse_status_kb(std::string_view text, std::string_view key) {
  std::optional<std::string_view> value = value_of(text, key);
  if (!value || !value->ends_with(" kB")) return std::nullopt;
  // Takes off three characters, without the NUL that sizeof counts; "1234 kB" gives 1234, still in
  // kB.
  value->remove_suffix(sizeof " kB" - 1);
  return parse_u64(trim(*value));
}

std::optional<std::uint64_t> parse_status_count(std::string_view text, std::string_view key) {
  std::optional<std::string_view> value = value_of(text, key);
  if (!value) return std::nullopt;
  return parse_u64(*value);
}

}  // namespace platform
