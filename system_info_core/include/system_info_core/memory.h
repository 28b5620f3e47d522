// Physical memory and swap space, in mebibytes and percent.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/meminfo.h"
#include "platform/os.h"

namespace system_info_core::memory {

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
  static MemoryInfo from_figures(const platform::MemoryFigures& figures);
};

}  // namespace system_info_core::memory
