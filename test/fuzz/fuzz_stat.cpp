// /proc/stat: the aggregate line only at the very start, no more processor
// lines than lines, and a boot time only from a "btime" line.
#include "fuzz.h"
#include "platform/stat.h"

void fuzz::one_input(std::string_view input) {
  platform::StatFigures s = platform::parse_stat(input);
  check(s.total.has_value() == input.starts_with("cpu "));
  std::size_t lines = 0;
  for (char c : input) lines += c == '\n';
  check(s.processors <= lines);
  check(!s.btime || input.find("btime") != std::string_view::npos);
}
