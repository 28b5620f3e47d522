// /proc/stat: the processor time counters, the kernel's activity counters
// and the boot time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "platform/source.h"

namespace platform {

// The counters of one /proc/stat "cpu" line, in clock ticks (USER_HZ), in
// the order proc(5) lists them.
struct CpuTimes {
  std::uint64_t user = 0;
  std::uint64_t nice = 0;
  std::uint64_t system = 0;
  std::uint64_t idle = 0;
  std::uint64_t iowait = 0;
  std::uint64_t irq = 0;
  std::uint64_t softirq = 0;
  std::uint64_t steal = 0;
  std::uint64_t guest = 0;
  std::uint64_t guest_nice = 0;
};

// Parses one counter line such as "cpu0 4705 356 584 3699 23 23 0 0 0 0".
// Pieces are separated by blanks (runs of them count as one); the first
// piece is the name and is skipped. Each counter is folded digit by digit
// (value * 10 + c - '0', wrapping) without validation, since the kernel
// writes only digits; counters the line lacks (older kernels write four
// to nine) are 0, pieces after the tenth are ignored.
CpuTimes parse_cpu_times(std::string_view line);

// The same counters read strictly, for figures that must be what the text
// says: each piece an unsigned decimal within 64 bits (one leading '+'
// allowed), else absent; a counter the line lacks is absent, not 0.
struct CpuCounts {
  std::optional<std::uint64_t> user, nice, system, idle, iowait, irq, softirq, steal, guest,
      guest_nice;
};

// Parses one counter line as parse_cpu_times splits it, each counter by the
// strict rule above.
CpuCounts parse_cpu_counts(std::string_view line);

// One per-processor line: "cpu" followed by the processor's number. Its
// times are parsed when asked for, since most readers want none of them.
struct ProcessorLine {
  std::uint32_t cpu = 0;
  std::string_view line;  // the whole line, a view into the text parsed
  CpuTimes times() const { return parse_cpu_times(line); }
  CpuCounts counts() const { return parse_cpu_counts(line); }
};

// The counts of the keyed lines of /proc/stat.
struct StatCounts {
  std::optional<std::uint64_t> intr;           // "intr": the total of all interrupts
  std::optional<std::uint64_t> ctxt;           // "ctxt": context switches
  std::optional<std::uint64_t> btime;          // "btime": boot, seconds since the epoch
  std::optional<std::uint64_t> processes;      // "processes": forks since boot
  std::optional<std::uint64_t> procs_running;  // "procs_running": runnable now
  std::optional<std::uint64_t> procs_blocked;  // "procs_blocked": waiting for I/O now
};

// The "softirq" line: the total of the software interrupts serviced since
// boot, then one count per vector, in the kernel's order of vectors.
inline constexpr std::array<std::string_view, 10> kSoftirqVectors = {
    "hi", "timer", "net_tx", "net_rx", "block", "block_iopoll", "tasklet", "sched", "hrtimer", "rcu"};
struct SoftirqCounts {
  std::optional<std::uint64_t> total;
  // By kSoftirqVectors; a vector the line lacks (an older kernel) is absent.
  std::array<std::optional<std::uint64_t>, kSoftirqVectors.size()> vectors;
};

// Parses a "softirq" line, each piece an unsigned decimal within 64 bits
// (one leading '+' allowed), else absent; pieces after the eleventh are
// ignored.
SoftirqCounts parse_softirq_line(std::string_view line);

// What one reading of /proc/stat gives. The counts it inherits are the
// keyed lines folded: each the first blank-separated piece after the key,
// folded as decimal digits (0 when there is none); the first line of each
// key counts, looked for everywhere outside the processor lines; nothing
// without such a line.
struct StatFigures : StatCounts {
  // The aggregate line; nothing unless the text's first line begins with
  // "cpu " (four characters, the last a blank).
  std::optional<CpuTimes> total;
  // The per-processor lines right after the aggregate one, in file order, up
  // to the first line that does not begin with "cpu"; a line among them
  // whose name is not "cpu" and a decimal number is left out. None without
  // an aggregate line. The kernel lists online processors only, so the
  // numbers may have gaps.
  std::vector<ProcessorLine> processors;
  // The same pieces read strictly: an unsigned decimal within 64 bits (one
  // leading '+' allowed), else absent, so that "ctxt -1" or a btime of 25
  // digits gives no figure rather than a wrapped one.
  StatCounts checked;
  // The "softirq" line, a view into the text parsed (nothing without one),
  // parsed when asked for.
  std::optional<std::string_view> softirq;
  SoftirqCounts softirqs() const {
    return softirq ? parse_softirq_line(*softirq) : SoftirqCounts{};
  }
};

// Parses the text of /proc/stat into `out` (replaced, the processors'
// capacity reused); the processor lines are views into `text`. A key is the
// line's first piece, except that any line beginning with "btime" is the
// boot time line.
void parse_stat(std::string_view text, StatFigures& out);
StatFigures parse_stat(std::string_view text);

// Reads /proc/stat through `os` into `text` (replaced, capacity reused), which
// the caller keeps for the processor lines, and parses it into `out`.
// Unreadable, with nothing at all in `out`, when the file cannot be read;
// malformed when its text has no aggregate "cpu " line first (the other
// figures are parsed all the same).
Source read_stat(const Os& os, std::string& text, StatFigures& out);

// Seconds since the Unix epoch at which the machine booted: /proc/stat's
// btime; without it, the wall clock's whole seconds less the whole seconds of
// CLOCK_BOOTTIME. 0 when a clock cannot be read or the boot clock is ahead of
// the wall clock.
std::uint64_t boot_time(const Os& os);

// The clocks' part of boot_time alone: now less the time since boot, in
// whole seconds; nothing when a clock cannot be read or the boot clock is
// ahead of the wall clock.
std::optional<std::uint64_t> boot_time_from_clocks(const Os& os);

}  // namespace platform
