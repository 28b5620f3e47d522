#include "system_info_core/cpu.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/cpu_count.h"
#include "platform/cpufreq.h"
#include "platform/cpuinfo.h"
#include "platform/stat.h"

namespace system_info_core::cpu {
namespace {

// The interval the usage is measured over. The counters tick at the
// kernel's clock rate (usually 100 Hz), so a shorter one gives a coarse
// figure.
constexpr struct timespec kUsageInterval = {0, 200'000'000};

}  // namespace

CpuInfo CpuInfo::default_(const platform::Os& os) {
  // One read of /proc/cpuinfo serves the brand, the clock fallback and the
  // physical core count.
  std::optional<std::string> cpuinfo = platform::read_cpuinfo(os);
  std::optional<std::string_view> cpuinfo_text;
  if (cpuinfo) cpuinfo_text = *cpuinfo;

  // Times, the clock of the first processor, the interval, times again.
  platform::StatFigures before = platform::read_stat(os);
  // The clock is the one read before the sleep, and only when /proc/stat
  // lists a first processor to read it for.
  std::uint64_t mhz = before.processors > 0 ? platform::read_frequency(os, 0, cpuinfo_text) : 0;
  platform::sleep_fully(os, kUsageInterval);
  platform::StatFigures after = platform::read_stat(os);

  CpuInfo info;
  // The brand is that of the first processor /proc/stat lists; without one
  // (an unreadable file) the model stays empty.
  if (cpuinfo && (before.processors > 0 || after.processors > 0)) {
    info.modelName = platform::parse_brand(*cpuinfo, 0);
  }
  info.frequency = static_cast<float>(mhz) / 1000.0f;
  // Both samples are needed for a figure; with one the usage is 0.
  info.usage = before.total && after.total ? std::round(platform::usage(*before.total, *after.total))
                                           : 0.0f;
  info.logicalCores = platform::logical_core_count(os);
  std::uint32_t physical = cpuinfo ? platform::parse_physical_cores(*cpuinfo) : 0;
  info.physicalCores = physical != 0 ? physical : info.logicalCores;
  return info;
}

CpuInfo CpuInfo::default_() { return default_(platform::live_os()); }

}  // namespace system_info_core::cpu
