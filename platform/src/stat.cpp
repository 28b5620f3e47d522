#include "platform/stat.h"

#include <string>

#include "platform/text.h"

namespace platform {

CpuTimes parse_cpu_times(std::string_view line) {
  // Pieces 1 to 10 of the line, in proc(5) order; piece 0 is the name.
  static constexpr std::uint64_t CpuTimes::*kCounters[] = {
      &CpuTimes::user,    &CpuTimes::nice,  &CpuTimes::system,  &CpuTimes::idle,
      &CpuTimes::iowait,  &CpuTimes::irq,   &CpuTimes::softirq, &CpuTimes::steal,
      &CpuTimes::guest,   &CpuTimes::guest_nice};
  CpuTimes t;
  take_word(line);  // the name
  for (auto counter : kCounters) {
    std::string_view piece = take_word(line);
    if (piece.empty()) break;
    t.*counter = fold_decimal(piece);
  }
  return t;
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

// The counter that `line`'s key names, or nullptr.
std::optional<std::uint64_t>* counter_of(StatFigures& f, std::string_view line) {
  // The boot time has always been found by the line's beginning alone.
  if (line.starts_with("btime")) return &f.btime;
  std::string_view key = take_word(line);
  if (key == "intr") return &f.intr;
  if (key == "ctxt") return &f.ctxt;
  if (key == "processes") return &f.processes;
  if (key == "procs_running") return &f.procs_running;
  if (key == "procs_blocked") return &f.procs_blocked;
  return nullptr;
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
    if (std::optional<std::uint64_t>* counter = counter_of(figures, line); counter && !*counter) {
      take_word(line);  // the key itself
      *counter = fold_decimal(take_word(line));
    }
    if (text.empty()) break;
    line = take_line(text);
  }
}

StatFigures parse_stat(std::string_view text) {
  StatFigures figures;
  parse_stat(text, figures);
  return figures;
}

bool read_stat(const Os& os, std::string& text, StatFigures& out) {
  if (!os.read_file("proc/stat", text)) {
    parse_stat({}, out);
    return false;
  }
  parse_stat(text, out);
  return true;
}

std::uint64_t boot_time(const Os& os) {
  // One text and one record per thread, reused by every call on it.
  thread_local std::string text;
  thread_local StatFigures figures;
  read_stat(os, text, figures);
  if (figures.btime) return *figures.btime;
  // Without btime, the boot instant is now less the time since boot.
  // CLOCK_BOOTTIME, unlike CLOCK_MONOTONIC, keeps counting while the machine
  // is suspended, so the difference stays the boot instant after a resume.
  struct timespec now {}, since_boot {};
  if (os.clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  if (os.clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0) return 0;
  if (now.tv_sec <= since_boot.tv_sec) return 0;
  // Both are signed and now is the larger, so the difference fits unsigned.
  return static_cast<std::uint64_t>(now.tv_sec) - static_cast<std::uint64_t>(since_boot.tv_sec);
}

}  // namespace platform
