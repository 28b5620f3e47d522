#include "platform/stat.h"

#include <string>

#include "platform/text.h"

namespace platform {

namespace {

// Pieces 1 to 10 of a processor line, in proc(5) order (piece 0 is the
// name), each read by `parse` into the member of `members` in its place,
// up to the first piece missing.
template <class Record, class Member, class Parse>
Record parse_cpu_line(std::string_view line, Member Record::* const (&members)[10], Parse parse) {
  Record r;
  take_word(line);  // the name
  for (Member Record::*member : members) {
    std::string_view piece = take_word(line);
    if (piece.empty()) break;
    r.*member = parse(piece);
  }
  return r;
}

}  // namespace

CpuTimes parse_cpu_times(std::string_view line) {
  static constexpr std::uint64_t CpuTimes::*kCounters[] = {
      &CpuTimes::user,    &CpuTimes::nice,  &CpuTimes::system,  &CpuTimes::idle,
      &CpuTimes::iowait,  &CpuTimes::irq,   &CpuTimes::softirq, &CpuTimes::steal,
      &CpuTimes::guest,   &CpuTimes::guest_nice};
  return parse_cpu_line(line, kCounters, [](std::string_view piece) { return fold_decimal(piece); });
}

CpuCounts parse_cpu_counts(std::string_view line) {
  static constexpr std::optional<std::uint64_t> CpuCounts::*kCounters[] = {
      &CpuCounts::user,    &CpuCounts::nice,  &CpuCounts::system,  &CpuCounts::idle,
      &CpuCounts::iowait,  &CpuCounts::irq,   &CpuCounts::softirq, &CpuCounts::steal,
      &CpuCounts::guest,   &CpuCounts::guest_nice};
  return parse_cpu_line(line, kCounters, [](std::string_view piece) { return parse_u64(piece); });
}

namespace {

// The number of a per-processor line's name ("cpu12" is 12).
std::optional<std::uint32_t> processor_number(std::string_view line) {
  std::string_view name = take_word(line);
  if (name.size() <= 3) return std::nullopt;
  std::optional<std::uint64_t> n = parse_u64(name.substr(3));
  if (!n || name[3] == '+' || *n > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// A keyed line's count, folded and read strictly.
struct Counter {
  std::optional<std::uint64_t> StatFigures::*folded;
  std::optional<std::uint64_t> StatCounts::*checked;
};

// The counter that `line`'s key names, or nothing.
std::optional<Counter> counter_of(std::string_view line) {
  // The boot time has always been found by the line's beginning alone.
  if (line.starts_with("btime")) return Counter{&StatFigures::btime, &StatCounts::btime};
  std::string_view key = take_word(line);
  if (key == "intr") return Counter{&StatFigures::intr, &StatCounts::intr};
  if (key == "ctxt") return Counter{&StatFigures::ctxt, &StatCounts::ctxt};
  if (key == "processes") return Counter{&StatFigures::processes, &StatCounts::processes};
  if (key == "procs_running") {
    return Counter{&StatFigures::procs_running, &StatCounts::procs_running};
  }
  if (key == "procs_blocked") {
    return Counter{&StatFigures::procs_blocked, &StatCounts::procs_blocked};
  }
  return std::nullopt;
}

}  // namespace

void parse_stat(std::string_view text, StatFigures& figures) {
  std::vector<ProcessorLine> processors = std::move(figures.processors);
  processors.clear();
  figures = StatFigures{};
  figures.processors = std::move(processors);
  std::string_view line = take_line(text);
  if (line.starts_with("cpu ")) {
    figures.total = parse_cpu_times(line);
    while (!text.empty()) {
      line = take_line(text);
      if (!line.starts_with("cpu")) break;
      if (std::optional<std::uint32_t> cpu = processor_number(line)) {
        figures.processors.push_back(ProcessorLine{*cpu, line});
      }
    }
  }
  // The line that ended the processor lines is looked at too.
  for (;;) {
    if (!figures.softirq && line.starts_with("softirq") &&
        (line.size() == 7 || is_space(line[7]))) {
      figures.softirq = line;
    }
    if (std::optional<Counter> counter = counter_of(line); counter && !(figures.*counter->folded)) {
      take_word(line);  // the key itself
      std::string_view piece = take_word(line);
      figures.*counter->folded = fold_decimal(piece);
      figures.checked.*counter->checked = parse_u64(piece);
    }
    if (text.empty()) break;
    line = take_line(text);
  }
}

SoftirqCounts parse_softirq_line(std::string_view line) {
  SoftirqCounts counts;
  take_word(line);  // "softirq"
  counts.total = parse_u64(take_word(line));
  for (std::optional<std::uint64_t>& vector : counts.vectors) {
    std::string_view piece = take_word(line);
    if (piece.empty()) break;
    vector = parse_u64(piece);
  }
  return counts;
}

StatFigures parse_stat(std::string_view text) {
  StatFigures figures;
  parse_stat(text, figures);
  return figures;
}

Source read_stat(const Os& os, std::string& text, StatFigures& out) {
  if (!os.read_file("proc/stat", text)) {
    Source failed = Source::unreadable_now();
    parse_stat({}, out);
    return failed;
  }
  parse_stat(text, out);
  return out.total ? Source::read_ok() : Source::malformed_text();
}

std::uint64_t boot_time(const Os& os) {
  // One text and one record per thread, reused by every call on it.
  thread_local std::string text;
  thread_local StatFigures figures;
  read_stat(os, text, figures);
  if (figures.btime) return *figures.btime;
  return boot_time_from_clocks(os).value_or(0);
}

std::optional<std::uint64_t> boot_time_from_clocks(const Os& os) {
  // Without btime, the boot instant is now less the time since boot.
  // CLOCK_BOOTTIME, unlike CLOCK_MONOTONIC, keeps counting while the machine
  // is suspended, so the difference stays the boot instant after a resume.
  struct timespec now {}, since_boot {};
  if (os.clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
  if (os.clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0) return std::nullopt;
  if (now.tv_sec <= since_boot.tv_sec) return std::nullopt;
  // Both are signed and now is the larger, so the difference fits unsigned.
  return static_cast<std::uint64_t>(now.tv_sec) - static_cast<std::uint64_t>(since_boot.tv_sec);
}

}  // namespace platform
