#include "platform/stat.h"

#include <algorithm>
#include <string>

#include "platform/text.h"

namespace platform {
namespace {

// The sums the usage formula is built from. `user` and `nice` have the
// guest time taken out: the kernel counts guest time in user (and guest_nice
// in nice) as well as in its own counters.
struct Sums {
  std::uint64_t user;
  std::uint64_t nice;
  std::uint64_t system;  // system + irq + softirq
  std::uint64_t steal;
  std::uint64_t guest;   // guest + guest_nice
  std::uint64_t total;
};

Sums sums_of(const CpuTimes& t) {
  Sums s;
  s.user = saturating_sub(t.user, t.guest);
  s.nice = saturating_sub(t.nice, t.guest_nice);
  s.system = saturating_add(saturating_add(t.system, t.irq), t.softirq);
  s.steal = t.steal;
  s.guest = saturating_add(t.guest, t.guest_nice);
  std::uint64_t work = saturating_add(saturating_add(s.user, s.nice), s.system);
  s.total = saturating_add(
      saturating_add(saturating_add(saturating_add(work, t.idle), t.iowait), s.guest), s.steal);
  return s;
}

}  // namespace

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

float usage(const CpuTimes& a, const CpuTimes& b) {
  Sums o = sums_of(a);
  Sums n = sums_of(b);
  float ticks = n.total > o.total ? static_cast<float>(n.total - o.total) : 1.0f;
  auto delta = [&](std::uint64_t Sums::*field) { return saturating_sub(n.*field, o.*field); };
  std::uint64_t other = saturating_add(delta(&Sums::steal), delta(&Sums::guest));
  float busy = (static_cast<float>(delta(&Sums::nice)) / ticks +
                static_cast<float>(delta(&Sums::user)) / ticks +
                static_cast<float>(delta(&Sums::system)) / ticks +
                static_cast<float>(other) / ticks) *
               100.0f;
  return std::min(busy, 100.0f);
}

StatFigures parse_stat(std::string_view text) {
  StatFigures figures;
  std::string_view line = take_line(text);
  if (line.starts_with("cpu ")) {
    figures.total = parse_cpu_times(line);
    while (!text.empty()) {
      line = take_line(text);
      if (!line.starts_with("cpu")) break;
      ++figures.processors;
    }
  }
  // The line that ended the processor lines is looked at too.
  for (;;) {
    if (line.starts_with("btime")) {
      take_word(line);  // "btime" itself
      figures.btime = fold_decimal(take_word(line));
      break;
    }
    if (text.empty()) break;
    line = take_line(text);
  }
  return figures;
}

StatFigures read_stat(const Os& os) {
  // One buffer per thread, reused by every call on it; nothing of one
  // call's text is looked at by the next.
  thread_local std::string text;
  if (!os.read_file("proc/stat", text)) return {};
  return parse_stat(text);
}

std::uint64_t boot_time(const Os& os) {
  if (std::optional<std::uint64_t> btime = read_stat(os).btime) return *btime;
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
