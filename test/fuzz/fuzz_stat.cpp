// /proc/stat: the aggregate line only at the very start, no more processor
// lines than lines, each a "cpu" line of the text, and each counter only
// from a line that names it.
#include "fuzz.h"
#include "platform/stat.h"

void fuzz::one_input(std::string_view input) {
  platform::StatFigures s = platform::parse_stat(input);
  check(s.total.has_value() == input.starts_with("cpu "));
  check(s.total || s.processors.empty());
  std::size_t lines = 0;
  for (char c : input) lines += c == '\n';
  check(s.processors.size() <= lines);
  for (const platform::ProcessorLine& p : s.processors) {
    check(p.line.starts_with("cpu") && inside(p.line, input));
    p.times();
  }
  auto named = [&](const auto& counter, std::string_view key) {
    return !counter || input.find(key) != std::string_view::npos;
  };
  check(named(s.btime, "btime") && named(s.intr, "intr") && named(s.ctxt, "ctxt") &&
        named(s.processes, "processes") && named(s.procs_running, "procs_running") &&
        named(s.procs_blocked, "procs_blocked"));
}
