#include "system_info_core/memory.h"

#include "platform/text.h"

namespace system_info_core::memory {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

constexpr std::uint64_t mib(std::uint64_t bytes) { return bytes >> 20; }

// Share of `whole` taken by `part`, in single precision, division first,
// as free(1)-style tools print it.
float percent(std::uint64_t part, std::uint64_t whole) {
  return static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
}

}  // namespace

MemoryInfo MemoryInfo::from_figures(const platform::MemoryFigures& f) {
  MemoryInfo info;
  info.total = mib(f.total);
  // The difference is taken in bytes and then shifted, so `free` may exceed
  // the MiB of the available bytes by one. The kernel never reports more
  // available than total, but some container file systems do: that is
  // nothing in use rather than a wrapped difference.
  info.used = mib(platform::saturating_sub(f.total, f.available));
  info.free = info.total - info.used;
  info.usage = f.total < kMiB ? 0.0f : percent(info.used, info.total);

  if (f.swap_total >= kMiB) {
    std::uint64_t total = mib(f.swap_total);
    std::uint64_t used = mib(platform::saturating_sub(f.swap_total, f.swap_free));
    info.swapTotal = total;
    info.swapUsed = used;
    info.swapFree = total - used;
    info.swapUsage = percent(used, total);
  }
  return info;
}

MemoryInfo MemoryInfo::default_(const platform::Os& os) {
  return from_figures(platform::read_memory(os));
}

MemoryInfo MemoryInfo::default_() { return default_(platform::live_os()); }

}  // namespace system_info_core::memory
