#include "system_info_core/cpu.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/cpu_count.h"
#include "platform/cpufreq.h"
#include "platform/cpuinfo.h"
#include "platform/stat.h"
#include "platform/text.h"

namespace system_info_core::cpu {
namespace {

// The interval the usage is measured over. The counters tick at the
// kernel's clock rate (usually 100 Hz), so a shorter one gives a coarse
// figure.
constexpr struct timespec kUsageInterval = {0, 200'000'000};

using platform::saturating_add;
using platform::saturating_sub;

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

Sums sums_of(const platform::CpuTimes& t) {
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

float usage(const platform::CpuTimes& a, const platform::CpuTimes& b) {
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

CpuInfo CpuInfo::default_(const platform::Os& os) {
  // One read of /proc/cpuinfo serves the brand, the clock fallback and the
  // physical core count.
  std::optional<std::string> cpuinfo = platform::read_cpuinfo(os);
  std::optional<std::string_view> cpuinfo_text;
  if (cpuinfo) cpuinfo_text = *cpuinfo;

  // Times, the clock of the first processor, the interval, times again.
  std::string before_text, after_text;
  platform::StatFigures before, after;
  platform::read_stat(os, before_text, before);
  // The clock is the one read before the sleep, and only when /proc/stat
  // lists a first processor to read it for.
  std::uint64_t mhz = !before.processors.empty() ? platform::read_frequency(os, 0, cpuinfo_text) : 0;
  platform::sleep_fully(os, kUsageInterval);
  platform::read_stat(os, after_text, after);

  CpuInfo info;
  // The brand is that of the first processor /proc/stat lists; without one
  // (an unreadable file) the model stays empty.
  if (cpuinfo && (!before.processors.empty() || !after.processors.empty())) {
    info.modelName = platform::parse_brand(*cpuinfo, 0);
  }
  info.frequency = static_cast<float>(mhz) / 1000.0f;
  // Both samples are needed for a figure; with one the usage is 0.
  info.usage = before.total && after.total ? std::round(cpu::usage(*before.total, *after.total))
                                           : 0.0f;
  info.logicalCores = platform::logical_core_count(os);
  std::uint32_t physical = cpuinfo ? platform::parse_physical_cores(*cpuinfo) : 0;
  info.physicalCores = physical != 0 ? physical : info.logicalCores;
  return info;
}

CpuInfo CpuInfo::default_() { return default_(platform::live_os()); }

}  // namespace system_info_core::cpu
