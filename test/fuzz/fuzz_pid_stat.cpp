// A process's `stat` line: the name is the text between the first '(' and
// the last ')', and a parent is never 0.
#include "fuzz.h"
#include "platform/pid_stat.h"

void fuzz::one_input(std::string_view input) {
  std::optional<platform::PidStat> stat = platform::parse_pid_stat(input);
  std::size_t open = input.find('(');
  std::size_t close = input.rfind(')');
  bool line = open != std::string_view::npos && close != std::string_view::npos && open < close;
  check(stat.has_value() == line);
  if (!stat) return;
  check(stat->name.data() == input.data() + open + 1);
  check(stat->name.size() == close - open - 1);
  check(stat->parent != 0u);
}
