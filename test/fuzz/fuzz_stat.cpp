// /proc/stat: the aggregate line only at the very start, no more processor
// lines than lines, each a "cpu" line of the text, and each counter only
// from a line that names it. The strict counts are the digits of their
// words, or absent: no parsed number differs from what the text holds. The
// softirq line is a line of the text named "softirq", its counts the
// digits of its words.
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
    std::string_view words[11];
    std::size_t n = words_of(p.line, words);
    platform::CpuCounts c = p.counts();
    const std::optional<std::uint64_t> counts[] = {c.user,    c.nice,  c.system, c.idle,  c.iowait,
                                                   c.irq,     c.softirq, c.steal, c.guest, c.guest_nice};
    for (std::size_t i = 0; i < std::size(counts); ++i) {
      check(counts[i] == (i + 1 < n ? digits_of(words[i + 1]) : std::nullopt));
    }
  }
  // A strict count comes with the folded one, and some line of its key
  // holds it as its second word.
  auto said = [&](const std::optional<std::uint64_t>& strict, const std::optional<std::uint64_t>& folded,
                  std::string_view key) {
    if (!strict) return true;
    if (!folded) return false;
    std::string_view rest = input;
    while (!rest.empty()) {
      std::size_t eol = rest.find('\n');
      std::string_view line = rest.substr(0, eol);
      rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
      std::string_view words[2];
      if (words_of(line, words) == 2 && (words[0] == key || (key == "btime" && line.starts_with("btime"))) &&
          digits_of(words[1]) == strict) {
        return true;
      }
    }
    return false;
  };
  const platform::StatCounts& k = s.checked;
  check(said(k.btime, s.btime, "btime") && said(k.intr, s.intr, "intr") && said(k.ctxt, s.ctxt, "ctxt") &&
        said(k.processes, s.processes, "processes") &&
        said(k.procs_running, s.procs_running, "procs_running") &&
        said(k.procs_blocked, s.procs_blocked, "procs_blocked"));
  auto named = [&](const auto& counter, std::string_view key) {
    return !counter || input.find(key) != std::string_view::npos;
  };
  check(named(s.btime, "btime") && named(s.intr, "intr") && named(s.ctxt, "ctxt") &&
        named(s.processes, "processes") && named(s.procs_running, "procs_running") &&
        named(s.procs_blocked, "procs_blocked"));
  if (s.softirq) {
    check(inside(*s.softirq, input) && s.softirq->starts_with("softirq"));
    check(s.softirq->find('\n') == std::string_view::npos);
    std::string_view words[12];
    std::size_t n = words_of(*s.softirq, words);
    check(words[0] == "softirq");
    platform::SoftirqCounts c = s.softirqs();
    check(c.total == (n > 1 ? digits_of(words[1]) : std::nullopt));
    for (std::size_t i = 0; i < c.vectors.size(); ++i) {
      check(c.vectors[i] == (i + 2 < n ? digits_of(words[i + 2]) : std::nullopt));
    }
  } else {
    check(!input.starts_with("softirq ") && input.find("\nsoftirq ") == std::string_view::npos);
  }
}
