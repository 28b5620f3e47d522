// Processors as the kernel reports them: the time counters of /proc/stat,
// the brand lines of /proc/cpuinfo and the current clock of the cpufreq
// files. Usage is measured between two refreshes of one `ProcessorState`.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace platform {

// The counters of one /proc/stat "cpu" line, in clock ticks, in the order
// proc(5) lists them.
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

// Busy share of the processor time between two samples, in percent, in
// single precision: nice, user (guest time taken out, since the kernel
// counts it in both), system + irq + softirq, and steal + guest over the
// growth of the total, capped at 100. When the total did not grow the
// divisor is 1 tick.
float cpu_usage(const CpuTimes& old, const CpuTimes& now);

// What /proc/cpuinfo says about one processor.
struct ProcessorBrand {
  std::string vendor;  // "vendor_id", or the name of the ARM implementer code
  std::string brand;   // "model name", or the name of the ARM design
};

// The brands of processors 0 to count - 1 from the text of /proc/cpuinfo.
// A block starts at a line beginning with "processor\t" whose index (the
// text between the first and second ':') is an unsigned decimal; a block
// whose index does not parse is skipped whole. Inside a block, the lines
// "vendor_id\t", "model name\t", "cpu implementer\t" and "cpu part\t" are
// matched ignoring ASCII case, each value being the text after the last ':'.
// Reading a block stops once it has a vendor and a model name, or both
// codes; with both codes the names come from a table of known designs
// (the model name text when the pair is unknown). A processor without a
// block gets empty texts; the first block of an index counts.
std::vector<ProcessorBrand> parse_brands(std::string_view cpuinfo, std::size_t count);

// The clock in MHz from the first line of /proc/cpuinfo, whatever processor
// it belongs to, that begins (ignoring ASCII case, and being longer than the
// key) with "cpu mhz\t", "bogomips", "clock\t" or "bogomips per cpu". The
// text after its last ':', with every "MHz" removed and trimmed, is read as
// a decimal number without regard to the locale and truncated toward zero
// (negative gives 0, beyond 64 bits the largest value). Nothing when no
// line matches or the first match is not a number.
std::optional<std::uint64_t> parse_cpuinfo_mhz(std::string_view cpuinfo);

// The current clock in MHz of the processor at `position` in /proc/stat
// order: its cpufreq "scaling_cur_freq" (kHz, integer division by 1000),
// else the /proc/cpuinfo line above (`cpuinfo` is that file's text, or
// nothing when it could not be read), else 0.
std::uint64_t read_frequency(const Os& os, std::size_t position,
                             std::optional<std::string_view> cpuinfo);

struct Processor {
  std::string name;  // the line's name in /proc/stat: "cpu0", "cpu1", ...
  std::string vendor;
  std::string brand;
  // MHz; read for the first processor only, the only one reported.
  std::optional<std::uint64_t> frequency;
  // Percent busy between the last two counter readings; 0 until there are two.
  float usage = 0;
};

// The processors of the machine and two successive counter samples.
class ProcessorState {
 public:
  // `cpuinfo` is the text of /proc/cpuinfo, read once by the caller and
  // kept alive for the life of the state, or nothing when it could not be
  // read.
  ProcessorState(const Os& os, std::optional<std::string_view> cpuinfo);

  // Reads /proc/stat. When its first line does not begin with "cpu " the
  // refresh stops and everything stays as it was. The first refresh builds
  // the list from the per-processor lines and attaches brands. With `usage`,
  // the counters are sampled and usage recomputed against the previous
  // sample, unless the previous counter reading started less than 200 ms
  // earlier on the monotonic clock: the kernel's tick-based counters are too
  // coarse for a shorter interval. With `frequency`, the first processor's
  // clock is read.
  void refresh(bool usage, bool frequency);

  // In /proc/stat line order; empty until a refresh has read the file.
  const std::vector<Processor>& processors() const { return processors_; }
  // Machine-wide usage from the aggregate "cpu " line, in percent.
  float usage() const { return usage_; }

 private:
  const Os& os_;
  std::optional<std::string_view> cpuinfo_;
  std::vector<Processor> processors_;
  std::optional<CpuTimes> total_sample_;
  std::vector<std::optional<CpuTimes>> samples_;  // one per processor
  float usage_ = 0;
  std::optional<struct timespec> last_counter_read_;
  std::string stat_;  // reused buffer for /proc/stat
};

}  // namespace platform
