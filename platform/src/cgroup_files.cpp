/*
 * Parsers for the text of cgroup control files, turning it into plain numbers or a Limit that may
 * be unlimited. Files with a single value go through only_word, so a second word makes them fail.
 */
#include "platform/cgroup_files.h"

#include "platform/text.h"

namespace platform {
namespace {

// Version 1 has no word for "no limit" and shows a huge number instead, 9223372036854771712 with 4
// KiB pages, well above this floor.
constexpr std::uint64_t kV1NoLimitFloor = std::uint64_t{1} << 62;

// The only word of `text`: nothing when there is none or a second one.
std::optional<std::string_view> only_word(std::string_view text) {
  std::string_view word = take_word(text);
  if (word.empty() || !trim(text).empty()) return std::nullopt;
  return word;
}

}  // namespace

std::optional<std::uint64_t> parse_cgroup_value(std::string_view text) {
  std::optional<std::string_view> word = only_word(text);
  if (!word) return std::nullopt;
  return parse_u64(*word);
}

// The key must equal the whole first word, so "file" does not match a "file_mapped" line. The
// first matching line decides, even when its value does not parse.
std::optional<std::uint64_t> parse_keyed_value(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    std::string_view line = take_line(text);
    if (take_word(line) != key) continue;
    return parse_u64(take_word(line));
  }
  return std::nullopt;
}

std::optional<Limit> parse_cgroup_limit(std::string_view text) {
  std::optional<std::string_view> word = only_word(text);
  if (!word) return std::nullopt;
  return parse_limit(*word, "max");
}

// Each take_word moves text forward, so the quota must be taken before the period. Anything after
// the second word is ignored.
std::optional<CpuMax> parse_cpu_max(std::string_view text) {
  std::optional<Limit> quota = parse_limit(take_word(text), "max");
  std::optional<std::uint64_t> period = parse_u64(take_word(text));
  if (!quota || !period) return std::nullopt;
  return CpuMax{*quota, *period};
}

std::optional<Limit> parse_cfs_quota(std::string_view text) {
  std::optional<std::string_view> word = only_word(text);
  if (!word) return std::nullopt;
  // only_word never returns an empty word, so front() is valid. Any negative number means no
  // limit, while "-x" gives nothing.
  if (word->front() == '-') {
    if (!parse_u64(word->substr(1))) return std::nullopt;
    return Limit::none();
  }
  std::optional<std::uint64_t> value = parse_u64(*word);
  if (!value) return std::nullopt;
  return Limit::of(*value);
}

std::optional<Limit> parse_v1_memory_limit(std::string_view text) {
  std::optional<std::uint64_t> value = parse_cgroup_value(text);
  if (!value) return std::nullopt;
  return v1_memory_limit(*value);
}

Limit v1_memory_limit(std::uint64_t value) {
  return value >= kV1NoLimitFloor ? Limit::none() : Limit::of(value);
}

}  // namespace platform
