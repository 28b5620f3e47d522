// The processor: model, core counts, clock and usage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/os.h"
#include "platform/stat.h"

namespace system_info_core::cpu {

struct CpuInfo {
  std::string modelName;  // brand of the first processor; empty when none is found
  std::uint32_t physicalCores = 0;
  std::uint32_t logicalCores = 0;  // processors this process may use
  float frequency = 0;             // GHz, the first processor's MHz / 1000
  // Percent of processor time the whole machine was busy over 200 ms,
  // a whole number from 0 to 100. Always filled by `default_`.
  std::optional<float> usage;

  // Reads the live machine. Blocks the calling thread for at least 200 ms,
  // the interval the usage is measured over.
  static CpuInfo default_();
  static CpuInfo default_(const platform::Os& os);
};

// Busy share of the processor time between the samples `a` and `b` (taken
// later), in percent, in single precision: nice, user (guest time taken
// out, since the kernel counts it in both), system + irq + softirq, and
// steal + guest over the growth of the total, capped at 100. Each growth is
// floored at 0; when the total did not grow the divisor is 1 tick.
float usage(const platform::CpuTimes& a, const platform::CpuTimes& b);

}  // namespace system_info_core::cpu
