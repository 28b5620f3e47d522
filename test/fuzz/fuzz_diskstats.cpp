// /proc/diskstats: a device per line at most, each named by a word of its
// line, the newer counters taken in order without a gap, and every counter
// the digits of its word.
#include "fuzz.h"
#include "platform/diskstats.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::DiskStats> disks = platform::parse_diskstats(input);
  std::size_t lines = 1;
  for (char c : input) lines += c == '\n';
  check(disks.size() <= lines);
  std::string_view rest = input;
  for (const platform::DiskStats& d : disks) {
    check(!d.device.empty() && input.find(d.device) != std::string_view::npos);
    // Its line: the next one (lines that were left out come between) whose
    // first fourteen words are exactly its numbers, name and counters.
    const std::uint64_t required[] = {d.reads_completed, d.reads_merged,    d.sectors_read,
                                      d.read_ms,         d.writes_completed, d.writes_merged,
                                      d.sectors_written, d.write_ms,        d.in_progress,
                                      d.io_ms,           d.weighted_io_ms};
    std::string_view words[20];
    std::size_t n = 0;
    auto says = [&](std::string_view line) {
      n = words_of(line, words);
      if (n < 14 || words[2] != d.device || digits_of(words[0]) != d.major ||
          digits_of(words[1]) != d.minor) {
        return false;
      }
      for (std::size_t i = 0; i < std::size(required); ++i) {
        if (digits_of(words[3 + i]) != required[i]) return false;
      }
      return true;
    };
    bool found = false;
    while (!found && !rest.empty()) found = says(platform::take_line(rest));
    check(found);
    const std::optional<std::uint64_t>* newer[] = {&d.discards_completed, &d.discards_merged,
                                                   &d.sectors_discarded, &d.discard_ms,
                                                   &d.flushes_completed, &d.flush_ms};
    for (std::size_t i = 1; i < std::size(newer); ++i) check(!newer[i]->has_value() || newer[i - 1]->has_value());
    for (std::size_t i = 0; i < std::size(newer); ++i) {
      if (*newer[i]) check(14 + i < n && digits_of(words[14 + i]) == *newer[i]);
    }
  }
}
