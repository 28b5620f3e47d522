// The first graphics adapter: its model, memory and utilization.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/lspci.h"
#include "platform/nvml.h"
#include "platform/os.h"

namespace system_info_core::gpu {

struct GpuInfo {
  std::string model;  // adapter name, UTF-8; may be empty
  // MiB with two decimals from NVML; from the PCI listing the number of
  // its memory word as written, and only that.
  std::optional<float> memoryTotal;
  std::optional<float> memoryUsed;  // MiB; NVML only
  std::optional<float> memoryFree;  // MiB; NVML only
  // Percent, 0 to 100; NVML only, when the device reports it.
  std::optional<std::uint8_t> usage;

  // NVML's device 0 when it can be described, else the first display
  // adapter of `lspci -v`, else nothing. Loads and unloads NVML, or runs
  // and waits for `lspci` (without a time limit), on every call.
  static std::optional<GpuInfo> new_();
  static std::optional<GpuInfo> new_(const platform::Os& os);
  // The record for what NVML reported, or for a listed adapter.
  static GpuInfo from_nvml(platform::NvmlDevice device);
  static GpuInfo from_listing(platform::DisplayAdapter adapter);
};

}  // namespace system_info_core::gpu
