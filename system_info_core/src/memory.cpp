#include "system_info_core/memory.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "system_info_core/units.h"

namespace system_info_core::memory {
namespace {

using units::kMiB;
using units::whole_mib;

enum Key { kMemTotal, kMemFree, kMemAvailable, kBuffers, kCached, kSReclaimable,
           kShmem, kSwapTotal, kSwapFree, kKeyCount };

// The nine keys the figures use. Every key begins with one of four letters,
// so most lines are passed over by their first letter.
std::optional<Key> key_of(std::string_view key) {
  if (key.empty()) return std::nullopt;
  switch (key.front()) {
    case 'M':
      if (key == "MemTotal") return kMemTotal;
      if (key == "MemFree") return kMemFree;
      if (key == "MemAvailable") return kMemAvailable;
      return std::nullopt;
    case 'B':
      if (key == "Buffers") return kBuffers;
      return std::nullopt;
    case 'C':
      if (key == "Cached") return kCached;
      return std::nullopt;
    case 'S':
      if (key == "SwapTotal") return kSwapTotal;
      if (key == "SwapFree") return kSwapFree;
      if (key == "Shmem") return kShmem;
      if (key == "SReclaimable") return kSReclaimable;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Share of `whole` taken by `part`, in single precision, division first,
// as free(1)-style tools print it.
float percent(std::uint64_t part, std::uint64_t whole) {
  return static_cast<float>(part) / static_cast<float>(whole) * 100.0f;
}

// The figures from the values of the nine keys, in bytes, each absent when
// no line gave it.
using Seen = std::optional<std::uint64_t>[kKeyCount];

MemoryFigures figures_from(const Seen& seen) {
  auto bytes = [&](Key k) { return seen[k].value_or(0); };
  MemoryFigures figures;
  figures.total = bytes(kMemTotal);
  figures.swap_total = bytes(kSwapTotal);
  figures.swap_free = bytes(kSwapFree);
  if (seen[kMemAvailable]) {
    figures.available = *seen[kMemAvailable];
  } else {
    // Kernels before 3.14 have no MemAvailable line; this is the estimate
    // free(1) used before it.
    std::uint64_t sum = platform::saturating_add(
        platform::saturating_add(platform::saturating_add(bytes(kMemFree), bytes(kBuffers)),
                                 bytes(kCached)),
        bytes(kSReclaimable));
    figures.available = platform::saturating_sub(sum, bytes(kShmem));
  }
  return figures;
}

}  // namespace

MemoryFigures figures_of(std::span<const platform::MeminfoLine> lines) {
  Seen seen;
  for (const platform::MeminfoLine& line : lines) {
    if (std::optional<Key> key = key_of(line.key)) seen[*key] = units::kib_to_bytes(line.value);
  }
  return figures_from(seen);
}

MemoryInfo MemoryInfo::from_figures(const MemoryFigures& f) {
  MemoryInfo info;
  info.total = whole_mib(f.total);
  // The difference is taken in bytes and then shifted, so `free` may exceed
  // the MiB of the available bytes by one. The kernel never reports more
  // available than total, but some container file systems do: that is
  // nothing in use rather than a wrapped difference.
  info.used = whole_mib(platform::saturating_sub(f.total, f.available));
  info.free = info.total - info.used;
  info.usage = f.total < kMiB ? 0.0f : percent(info.used, info.total);

  if (f.swap_total >= kMiB) {
    std::uint64_t total = whole_mib(f.swap_total);
    std::uint64_t used = whole_mib(platform::saturating_sub(f.swap_total, f.swap_free));
    info.swapTotal = total;
    info.swapUsed = used;
    info.swapFree = total - used;
    info.swapUsage = percent(used, total);
  }
  return info;
}

MemoryFigures figures_of(std::string_view text) {
  Seen seen;
  platform::scan_meminfo(text, key_of, [&](Key key, const platform::MeminfoLine& line) {
    seen[key] = units::kib_to_bytes(line.value);
  });
  return figures_from(seen);
}

MemoryInfo MemoryInfo::default_(const platform::Os& os) {
  // One text per thread, reused by every call on it: the read then costs no
  // allocation. Only the lines of the nine keys are parsed, straight into
  // their figures, with no list of every line (the counters keep that).
  thread_local std::string text;
  platform::read_meminfo_text(os, text);
  return from_figures(figures_of(std::string_view(text)));
}

MemoryInfo MemoryInfo::default_() { return default_(platform::live_os()); }

}  // namespace system_info_core::memory
