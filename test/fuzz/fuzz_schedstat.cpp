// /proc/schedstat: a processor for each "cpu<N>" line whose nine first
// figures are numbers and for no other line, in order, each figure the
// digits of its word.
#include "fuzz.h"
#include "platform/schedstat.h"
#include "platform/text.h"

void fuzz::one_input(std::string_view input) {
  std::vector<platform::CpuSchedstat> cpus = platform::parse_schedstat(input);
  std::vector<platform::CpuSchedstat> expected;
  std::string_view rest = input;
  while (!rest.empty()) {
    std::string_view words[10];
    if (words_of(platform::take_line(rest), words) < 10) continue;
    if (!words[0].starts_with("cpu") || words[0].substr(3).starts_with('+')) continue;
    std::optional<std::uint64_t> cpu = digits_of(words[0].substr(3));
    std::optional<std::uint64_t> figures[9];
    bool all = cpu.has_value();
    for (std::size_t i = 0; i < 9; ++i) {
      figures[i] = digits_of(words[1 + i]);
      all = all && figures[i].has_value();
    }
    if (all) expected.push_back({*cpu, *figures[6], *figures[7], *figures[8]});
  }
  check(cpus.size() == expected.size());
  for (std::size_t i = 0; i < cpus.size() && i < expected.size(); ++i) {
    check(cpus[i].cpu == expected[i].cpu && cpus[i].running_ns == expected[i].running_ns &&
          cpus[i].waiting_ns == expected[i].waiting_ns &&
          cpus[i].timeslices == expected[i].timeslices);
  }
}
