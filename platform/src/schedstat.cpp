/*
 * Collects the seventh, eighth and ninth numbers of each processor line. Lines that do not fit are
 * skipped rather than failing the whole text, so the reader reports malformed text only when no
 * line fits.
 */
#include "platform/schedstat.h"

#include <string>

#include "platform/text.h"

namespace platform {

std::vector<CpuSchedstat> parse_schedstat(std::string_view text) {
  std::vector<CpuSchedstat> out;
  while (!text.empty()) {
    std::string_view line = take_line(text);
    std::string_view name = take_word(line);
    if (!name.starts_with("cpu")) continue;
    std::optional<std::uint64_t> cpu = parse_u64(name.substr(3));
    // With no digits after "cpu" the parse fails first, so name[3] is read only when it exists.
    if (!cpu || name[3] == '+') continue;
    std::uint64_t fields[9];
    std::uint64_t* const slots[9] = {&fields[0], &fields[1], &fields[2], &fields[3], &fields[4],
                                     &fields[5], &fields[6], &fields[7], &fields[8]};
    if (!take_u64_words(line, slots)) continue;
    out.push_back(CpuSchedstat{*cpu, fields[6], fields[7], fields[8]});
  }
  return out;
}

Source read_schedstat(const Os& os, std::vector<CpuSchedstat>& out) {
  std::string text;
  if (!os.read_file("proc/schedstat", text)) {
    out.clear();
    return Source::unreadable_now();
  }
  out = parse_schedstat(text);
  return out.empty() ? Source::malformed_text() : Source::read_ok();
}

}  // namespace platform
