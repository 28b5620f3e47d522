// Physical memory and swap space, in mebibytes and percent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/meminfo.h"
#include "platform/os.h"

namespace system_info_core::memory {

// The figures the record is computed from, all in bytes; a figure whose
// line is missing is 0.
struct MemoryFigures {
  std::uint64_t total = 0;
  // "MemAvailable", or, on kernels that lack it, the estimate
  // MemFree + Buffers + Cached + SReclaimable - Shmem (0 when Shmem exceeds
  // the sum).
  std::uint64_t available = 0;
  std::uint64_t swap_total = 0;
  std::uint64_t swap_free = 0;
};

// The figures of the lines of /proc/meminfo. Every value counts as KiB
// (the kernel writes these nine with the unit "kB"); those above
// 2^54 - 1 KiB saturate at the largest 64-bit byte count. A key seen twice
// keeps its later value.
MemoryFigures figures_of(std::span<const platform::MeminfoLine> lines);
// The same figures straight from the text of /proc/meminfo, parsing only
// the lines of the nine keys and building no list (the facet's own read).
MemoryFigures figures_of(std::string_view text);

struct MemoryInfo {
  std::uint64_t total = 0;  // MiB
  float usage = 0;          // percent of `total` in use
  std::uint64_t used = 0;   // MiB
  std::uint64_t free = 0;   // MiB, total - used
  // The four swap figures are present together, exactly when the kernel
  // reports at least 1 MiB of swap space.
  std::optional<std::uint64_t> swapTotal;
  std::optional<std::uint64_t> swapUsed;
  std::optional<std::uint64_t> swapFree;
  std::optional<float> swapUsage;

  // Reads the live machine.
  static MemoryInfo default_();
  static MemoryInfo default_(const platform::Os& os);
  // The record for figures already read, in bytes.
  static MemoryInfo from_figures(const MemoryFigures& figures);
};

}  // namespace system_info_core::memory
