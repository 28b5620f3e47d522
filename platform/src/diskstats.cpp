/*
 * Turns /proc/diskstats into one record per line, reading the columns strictly from left to right:
 * device numbers, name, eleven counters that must be present, then up to six that newer kernels
 * add. Lines that do not fit are skipped one by one, and the source counts as malformed only when
 * there was text and no line fitted.
 */
#include "platform/diskstats.h"

#include <array>

#include "platform/text.h"

namespace platform {
namespace {

constexpr std::size_t kRequired = 11;

std::optional<std::uint32_t> parse_u32(std::string_view word) {
  std::optional<std::uint64_t> value = parse_u64(word);
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<DiskStats> parse_line(std::string_view line) {
  std::optional<std::uint32_t> major = parse_u32(take_word(line));
  std::optional<std::uint32_t> minor = parse_u32(take_word(line));
  std::string_view name = take_word(line);
  if (!major || !minor || name.empty()) return std::nullopt;
  DiskStats d;
  d.major = *major;
  d.minor = *minor;
  // The order here is that of the columns, since the slots are filled by position.
  std::array<std::uint64_t*, kRequired> required = {
      &d.reads_completed, &d.reads_merged,    &d.sectors_read, &d.read_ms,
      &d.writes_completed, &d.writes_merged,  &d.sectors_written, &d.write_ms,
      &d.in_progress,     &d.io_ms,           &d.weighted_io_ms,
  };
  if (!take_u64_words(line, required)) return std::nullopt;
  std::array<std::optional<std::uint64_t>*, 6> newer = {
      &d.discards_completed, &d.discards_merged,   &d.sectors_discarded,
      &d.discard_ms,         &d.flushes_completed, &d.flush_ms,
  };
  for (std::optional<std::uint64_t>* slot : newer) {
    *slot = parse_u64(take_word(line));
    // Stops at the first absent column and leaves the rest empty: with 15 counters the four
    // discard fields are set and the two flush fields are empty.
    if (!*slot) break;
  }
  d.device = std::string(name);
  return d;
}

}  // namespace

std::vector<DiskStats> parse_diskstats(std::string_view text) {
  std::vector<DiskStats> disks;
  while (!text.empty()) {
    if (std::optional<DiskStats> d = parse_line(take_line(text))) disks.push_back(std::move(*d));
  }
  return disks;
}

Source read_diskstats(const Os& os, std::vector<DiskStats>& out) {
  std::string text;
  if (!os.read_file("proc/diskstats", text)) {
    Source failed = Source::unreadable_now();
    out.clear();
    return failed;
  }
  out = parse_diskstats(text);
  return out.empty() && !trim(text).empty() ? Source::malformed_text() : Source::read_ok();
}

}  // namespace platform
