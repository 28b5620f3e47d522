// /proc/diskstats: a device per line at most, each named by a word of its
// line, the newer counters taken in order without a gap.
#include "fuzz.h"
#include "platform/diskstats.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::DiskStats> disks = platform::parse_diskstats(input);
  std::size_t lines = 1;
  for (char c : input) lines += c == '\n';
  check(disks.size() <= lines);
  for (const platform::DiskStats& d : disks) {
    check(!d.device.empty() && input.find(d.device) != std::string_view::npos);
    const std::optional<std::uint64_t>* newer[] = {&d.discards_completed, &d.discards_merged,
                                                   &d.sectors_discarded, &d.discard_ms,
                                                   &d.flushes_completed, &d.flush_ms};
    for (std::size_t i = 1; i < std::size(newer); ++i) check(!newer[i]->has_value() || newer[i - 1]->has_value());
  }
}
