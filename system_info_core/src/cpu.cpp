#include "system_info_core/cpu.h"

#include <cmath>
#include <string_view>

#include "platform/cpu_count.h"
#include "platform/processors.h"

namespace system_info_core::cpu {
namespace {

// The counters tick at the kernel's clock rate (usually 100 Hz), so a
// shorter interval gives a coarse figure; the processor state refuses to
// sample again sooner than this.
constexpr struct timespec kUsageInterval = {0, 200'000'000};

}  // namespace

CpuInfo CpuInfo::default_(const platform::Os& os) {
  // One read of /proc/cpuinfo serves the brands, the clock fallback and the
  // physical core count.
  std::string cpuinfo_text;
  std::optional<std::string_view> cpuinfo;
  if (os.read_file("proc/cpuinfo", cpuinfo_text)) cpuinfo = cpuinfo_text;

  platform::ProcessorState state(os, cpuinfo);
  state.refresh(/*usage=*/true, /*frequency=*/true);
  platform::sleep_fully(os, kUsageInterval);
  // The clock is the one read before the sleep.
  state.refresh(/*usage=*/true, /*frequency=*/false);

  CpuInfo info;
  // Without a readable /proc/stat there is no processor list, hence no
  // first processor: the model stays empty and the clock 0.
  if (!state.processors().empty()) {
    const platform::Processor& first = state.processors().front();
    info.modelName = first.brand;
    info.frequency = static_cast<float>(first.frequency.value_or(0)) / 1000.0f;
  }
  info.usage = std::round(state.usage());
  info.logicalCores = platform::logical_core_count(os);
  std::uint32_t physical = cpuinfo ? platform::parse_physical_cores(*cpuinfo) : 0;
  info.physicalCores = physical != 0 ? physical : info.logicalCores;
  return info;
}

CpuInfo CpuInfo::default_() { return default_(platform::live_os()); }

}  // namespace system_info_core::cpu
